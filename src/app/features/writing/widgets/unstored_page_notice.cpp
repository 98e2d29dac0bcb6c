/*
 * Shows why a page's saves are in trouble, and hides when there is nothing to report. The trouble
 * signal and a language change both lead to _follow, which turns the current trouble into a
 * message key and the key into text, while a theme change leads to _paint.
 */
#include "app/features/writing/widgets/unstored_page_notice.h"

#include "app/l10n/message_text.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>

UnstoredPageNotice::UnstoredPageNotice(PendingPageSave& saves, QWidget* parent)
    : QLabel(parent), _saves(saves)
{
    setObjectName(QStringLiteral("unstoredPageNotice"));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    _paint();
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, &UnstoredPageNotice::_paint);
    connect(&_saves, &PendingPageSave::troubleChanged, this, &UnstoredPageNotice::_follow);
    _follow();
}

void UnstoredPageNotice::_follow()
{
    // An empty key means no trouble: the text and the accessible name are cleared as well as the
    // label hidden.
    const QString key = unstoredMessageKey(_saves.trouble());
    setText(key.isEmpty() ? QString() : messageText(key));
    setAccessibleName(text());
    setVisible(!key.isEmpty());
}

void UnstoredPageNotice::_paint()
{
    const QString error = PaintUtil::css(CurrentTheme::tokens().error);
    setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 4px;"
                                 " padding: 6px 10px; margin: 6px 12px 0 12px; }")
                      .arg(error));
}

bool UnstoredPageNotice::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _follow();
    return QLabel::event(event);
}
