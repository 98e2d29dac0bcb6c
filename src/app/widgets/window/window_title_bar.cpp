#include "app/widgets/window/window_title_bar.h"

#include "app/widgets/window/move_bar.h"
#include "app/widgets/window/window_buttons.h"

#include <QHBoxLayout>

bool WindowTitleBar::appendsWindowButtons(bool showWindowButtons)
{
// macOS keeps its own round buttons in the side menu; every other system
// gets the caption buttons, since a frameless window offers no other way to
// close, minimise or maximise it without a window manager's shortcut.
#ifdef Q_OS_MACOS
    Q_UNUSED(showWindowButtons);
    return false;
#else
    return showWindowButtons;
#endif
}

WindowTitleBar::WindowTitleBar(QList<QWidget*> actions, bool showWindowButtons, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("windowTitleBar"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (actions.isEmpty())
        actions.append(new MoveBar);
    for (QWidget* action : actions)
        row->addWidget(action);
    if (appendsWindowButtons(showWindowButtons))
        row->addWidget(new WindowButtons);
}
