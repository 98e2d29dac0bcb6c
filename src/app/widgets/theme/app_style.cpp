/*
 * Turns the theme's tokens into the look of the whole application. AppStyle::apply() sets the
 * style, the palette, the font and the style sheet in that order; the palette and the sheet are
 * built from the same tokens by the two functions above it. The palette serves whatever is painted
 * from colour roles, while the sheet shapes tooltips, scroll bars, inputs, check boxes and the
 * labels of form fields.
 */
#include "app/widgets/theme/app_style.h"

#include "app/widgets/painting/paint_util.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Fusion with the tooltip wait of the theme and "•" for hidden characters.
class PenmoorStyle : public QProxyStyle {
  public:
    // The proxy takes ownership of the Fusion style it is given. The tooltip wait is fixed here,
    // in milliseconds, for the life of the style.
    explicit PenmoorStyle(int tooltipWaitMs)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
          _tooltipWaitMs(tooltipWaitMs)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return _tooltipWaitMs;
        // A style hint is an int, so the character is returned as its code point.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        // Hints not answered above come from Fusion.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

  private:
    int _tooltipWaitMs;
};

} // namespace

// Fills the active and inactive groups alike, so that a window does not change its colours when it
// loses the focus.
QPalette AppStyle::palette(const ThemeTokens& t)
{
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, t.background);
        p.setColor(group, QPalette::WindowText, t.text);
        p.setColor(group, QPalette::Base, t.background);
        p.setColor(group, QPalette::AlternateBase, t.surface);
        p.setColor(group, QPalette::Text, t.text);
        p.setColor(group, QPalette::PlaceholderText, t.hint);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, t.text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, t.selection);
        p.setColor(group, QPalette::HighlightedText, t.text);
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        p.setColor(group, QPalette::ToolTipBase, t.tooltipBackground);
        p.setColor(group, QPalette::ToolTipText, t.tooltipText);
        p.setColor(group, QPalette::Mid, t.divider);
    }
    // An alpha of 97 out of 255 is about 38 percent. Only the texts fade: the disabled backgrounds
    // below are the same as in the other groups. Disabled roles not named here are left as the new
    // palette has them.
    const QColor disabled = PaintUtil::withAlpha(t.text, 97);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Window, t.background);
    p.setColor(QPalette::Disabled, QPalette::Base, t.background);
    p.setColor(QPalette::Disabled, QPalette::Button, t.surface);
    return p;
}

// Rules with square brackets match a widget's property, such as outlined or role. Qt evaluates
// them when it polishes the widget, so a property changed later has no effect on the look until
// the widget is polished again.
QString AppStyle::styleSheet(const ThemeTokens& t)
{
    // Written with named holes, filled from the tokens below.
    QString sheet = QStringLiteral(R"(
QToolTip { color: @tooltipText@; background: @tooltipBackground@;
           border: 1px solid @tooltipBorder@;
           border-radius: 4px; padding: 4px 8px; }
QScrollBar:vertical { width: @thumb@px; background: transparent; margin: 0; }
QScrollBar:horizontal { height: @thumb@px; background: transparent; margin: 0; }
QScrollBar::handle { background: @thumbColor@; border-radius: @thumbRadius@px;
                     min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: @thumbHover@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QLineEdit { background: transparent; border: none; border-bottom: 1px solid @inputRest@;
            padding: 4px 0; selection-background-color: @selection@; }
QLineEdit:focus { border-bottom: 2px solid @focus@; border-top-left-radius: @radius@px;
                  border-top-right-radius: @radius@px; }
QLineEdit[outlined="true"] { border: 1px solid @inputRest@; border-radius: 6px; padding: 6px 8px; }
QLineEdit[outlined="true"]:focus { border: 1px solid @accent@; }
QTextBrowser, QTextEdit, QPlainTextEdit { background: transparent; border: none;
            selection-background-color: @selection@; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid @secondaryText@;
                       border-radius: @radius@px; }
QCheckBox::indicator:checked { background: @accent@; border-color: @accent@;
                               image: url(:/imgs/check.svg); }
QLabel[role="fieldError"] { color: @error@; font-size: 12px; }
QLabel[role="fieldLabel"] { font-weight: bold; }
)");
    // Each hole's name must match the text between two @ signs in the sheet; a name missing from
    // this table would stay in the sheet as it is. Half the scroll bar's thickness as radius gives
    // the handle round ends: 8 becomes 4. The resting line of an input takes the hint colour in a
    // dark theme and the divider colour in a light one.
    const std::pair<const char*, QString> holes[] = {
        {"tooltipText", PaintUtil::css(t.tooltipText)},
        {"tooltipBackground", PaintUtil::css(t.tooltipBackground)},
        {"tooltipBorder", PaintUtil::css(t.tooltipBorder)},
        {"thumb", QString::number(t.scrollbarThickness)},
        {"thumbRadius", QString::number(t.scrollbarThickness / 2)},
        {"thumbColor", PaintUtil::css(PaintUtil::withAlpha(t.text, 70))},
        {"thumbHover", PaintUtil::css(PaintUtil::withAlpha(t.text, 120))},
        {"divider", PaintUtil::css(t.divider)},
        {"selection", PaintUtil::css(t.selection)},
        {"focus", PaintUtil::css(t.inputFocus)},
        {"radius", QString::number(t.cornerRadius)},
        {"inputRest", PaintUtil::css(t.isDark ? t.hint : t.divider)},
        {"accent", PaintUtil::css(t.accent)},
        {"secondaryText", PaintUtil::css(t.secondaryText)},
        {"error", PaintUtil::css(t.error)},
    };
    // The @ on both sides is part of the search, so "thumb" fills only its own holes and leaves
    // "thumbColor" and "thumbRadius" whole, whatever the order of the table.
    for (const auto& [name, value] : holes)
        sheet.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), value);
    return sheet;
}

void AppStyle::apply(QApplication& app, const ThemeTokens& tokens)
{
    if (!dynamic_cast<PenmoorStyle*>(app.style()))
        app.setStyle(new PenmoorStyle(tokens.tooltipWaitMs));
    // Set after the style, as a change of style can bring its own palette with it.
    app.setPalette(palette(tokens));
    // The body text size goes on the font, not the style sheet, so that a
    // control's own font still wins.
    QFont font = app.font();
    // Starts from the application's present font, so the family and weight stay and only the size
    // changes.
    font.setPixelSize(tokens.textSize);
    app.setFont(font);
    // Setting the sheet makes Qt polish the existing widgets again, so new tokens show without the
    // windows being rebuilt.
    app.setStyleSheet(styleSheet(tokens));
}
