/*
 * Draws a settings row by hand on top of QAbstractButton, which supplies clicks, keyboard
 * activation and the stored text. The caption lives in the button's text and is read back in
 * paintEvent. Colours are taken from the theme at every paint, so a theme change needs no more
 * than an update, whereas the divider keeps its colour in a style sheet that has to be built
 * again.
 */
#include "app/features/setting/widgets/setting_entry.h"

#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QPainter>

SettingEntry::SettingEntry(Icons::Glyph glyph, const QString& caption,
                           std::optional<Icons::Glyph> trailing, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph), _trailing(trailing)
{
    setCaption(caption);
    setCursor(Qt::PointingHandCursor);
    // Drawn again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void SettingEntry::setCaption(const QString& caption)
{
    setText(caption);
    setAccessibleName(caption);
    update();
}

void SettingEntry::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and focus share the filled ground, but only focus adds the accent outline.
    if (underMouse() || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(t.accent, 1) : Qt::NoPen);
        painter.setBrush(t.hover);
        // Moved in by half a pixel so that the 1-pixel outline is not cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.cornerRadius,
                                t.cornerRadius);
    }
    const QColor colour = underMouse() ? t.accent : t.text;
    const int side = 16;
    const qreal dpr = devicePixelRatioF();
    painter.drawPixmap(QPoint(12, (height() - side) / 2), Icons::pixmap(_glyph, colour, side, dpr));
    QFont f = font();
    f.setPixelSize(12);
    painter.setFont(f);
    painter.setPen(colour);
    // With a trailing icon in a row 200 wide, the text starts at 38 and gets 200 - 16 - 22 - 34 =
    // 128, ending at 166, 8 before the icon at 174.
    const int right = _trailing ? 12 + 14 + 8 : 12;
    painter.drawText(QRect(12 + side + 10, 0, width() - side - 22 - right, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (_trailing)
        painter.drawPixmap(QPoint(width() - 12 - 14, (height() - 14) / 2),
                           Icons::pixmap(*_trailing, t.secondaryText, 14, dpr));
}

QWidget* settingDivider(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setObjectName(QStringLiteral("settingDivider"));
    rule->setFixedHeight(1);
    auto paint = [rule] {
        rule->setStyleSheet(QStringLiteral("background: %1;")
                                .arg(PaintUtil::css(CurrentTheme::tokens().divider)));
    };
    paint();
    // The rule is the connection's context, so the captured pointer is not used after the rule is
    // deleted.
    QObject::connect(CurrentTheme::instance(), &CurrentTheme::changed, rule, paint);
    return rule;
}
