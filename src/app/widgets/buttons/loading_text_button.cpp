#include "app/widgets/buttons/loading_text_button.h"

#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/theme/current_theme.h"

LoadingTextButton::LoadingTextButton(const QString& text,
                                     std::function<void(LoadingTextButton*)> onPressed,
                                     QWidget* parent)
    : QPushButton(text, parent), _onPressed(std::move(onPressed)), _text(text),
      _spinner(new CircularSpinner(20, 2, CurrentTheme::tokens().accent, this))
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    QColor hover = CurrentTheme::tokens().accent;
    hover.setAlpha(30);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                 " padding: 8px 12px; font-size: 14px; border-radius: 4px; }"
                                 " QPushButton:hover, QPushButton:focus { background: %2; }")
                      .arg(CurrentTheme::tokens().accent.name(), hover.name(QColor::HexArgb)));
    _spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (_loading || !_onPressed)
            return;
        runGuarded("LoadingTextButton", [this] { _onPressed(this); });
    });
}

void LoadingTextButton::loading()
{
    if (_loading)
        return;
    _loading = true;
    // Keep the button's size so that the row does not jump.
    setMinimumSize(size());
    setText(QString());
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->show();
    setAccessibleDescription(QStringLiteral("busy"));
}

void LoadingTextButton::finish()
{
    if (!_loading)
        return;
    _loading = false;
    _spinner->hide();
    setText(_text);
    setMinimumSize(0, 0);
    setAccessibleDescription(QString());
}
