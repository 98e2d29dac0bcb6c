#pragma once

#include "app/widgets/buttons/text_button.h"

#include <functional>

class CircularSpinner;

// A text button that shows a spinner in place of its text while its caller's
// work runs. Presses while it is busy are ignored, so that a double submit
// cannot start the work twice.
class LoadingTextButton : public TextButton {
    Q_OBJECT

  public:
    LoadingTextButton(const QString& text, std::function<void(LoadingTextButton*)> onPressed,
                      QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    void loading();
    void finish();
    // The text shown at rest, also while busy for when it ends.
    void setCaption(const QString& text);

  private:
    std::function<void(LoadingTextButton*)> _onPressed;
    QString _text;
    CircularSpinner* _spinner;
    bool _loading = false;
};
