#pragma once

#include <QWidget>

#include <functional>

class DialogTitle;
class LoadingTextButton;

// A small form with "cancel" and a busy-capable "confirm". The caller's submit
// action gets the confirm button: it validates and saves the form, shows the
// button busy while it works, and closes the dialog itself when done.
// Confirm is the default button: Enter in a field that leaves the key unused
// (a one-line field) presses it, as in any desktop dialog; Escape cancels
// through the dialog host.
class FormDialog : public QWidget {
    Q_OBJECT

  public:
    using Submit = std::function<void(LoadingTextButton* confirm)>;

    // An empty title shows no heading at all.
    FormDialog(const QString& title, QWidget* form, int width, Submit onSubmit,
               QWidget* parent = nullptr);

    LoadingTextButton* confirmButton() const { return _confirm; }
    DialogTitle* heading() const { return _title; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    DialogTitle* _title = nullptr;
    LoadingTextButton* _confirm;
    class TextButton* _cancel;
};
