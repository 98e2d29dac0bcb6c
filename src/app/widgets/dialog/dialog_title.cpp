/*
 * Sizes a heading from its font metrics and paints it in the current theme's colours; setTitle()
 * refreshes the size hint that layouts and paintEvent() both rely on, while a theme change needs
 * only a repaint.
 */
#include "app/widgets/dialog/dialog_title.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/widgets/theme/current_theme.h"

#include <QPainter>

DialogTitle::DialogTitle(const QString& title, QWidget* parent) : QWidget(parent)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("dialogTitle"));
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    setFont(f);
    setTitle(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void DialogTitle::setTitle(const QString& title)
{
    _title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize DialogTitle::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(_title) + 2, fm.height());
}

void DialogTitle::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    const QRect box(QPoint(0, 0), sizeHint().boundedTo(size()));
    // Adding 0.5 before the cut rounds to the nearest pixel: a height of 20 gives 5.7, so 5 rows,
    // 15 to 19. The band is filled before the text, which it would otherwise cover.
    const int band = int(box.height() * 0.26 + 0.5);
    painter.fillRect(QRect(box.left(), box.bottom() - band + 1, box.width(), band), t.accent);
    painter.setPen(t.text);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, _title);
}
