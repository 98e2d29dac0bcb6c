/*
 * Swaps a button's caption for a spinner between loading() and finish(). A click hands the button
 * itself to the caller's handler, and _loading decides whether a further click gets through; it is
 * not cleared when the handler returns or throws, only by finish(). _text holds the caption to put
 * back, because the visible text is emptied meanwhile.
 */
#include "app/widgets/buttons/loading_text_button.h"

#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/theme/current_theme.h"

LoadingTextButton::LoadingTextButton(const QString& text,
                                     std::function<void(LoadingTextButton*)> onPressed,
                                     QWidget* parent)
    : TextButton(text, CurrentTheme::tokens().accent, parent), _onPressed(std::move(onPressed)),
      _text(text), _spinner(new CircularSpinner(20, 2, CurrentTheme::tokens().accent, this))
{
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
    // Lifts the floor that loading() set, so the button can shrink again to fit a shorter caption.
    setMinimumSize(0, 0);
    setAccessibleDescription(QString());
}

void LoadingTextButton::setCaption(const QString& text)
{
    _text = text;
    if (!_loading)
        setText(text);
}
