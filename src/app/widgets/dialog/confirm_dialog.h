#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class TextButton;

// A yes/no question before a destructive or costly action. "confirm" runs the
// action without waiting for work it starts, then closes this dialog, and
// does both once however often it is pressed.
class ConfirmDialog : public QWidget {
    Q_OBJECT

  public:
    ConfirmDialog(const QString& message, std::function<void()> onConfirm,
                  QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void confirm();
    void retranslate();

    TextButton* _cancel;
    TextButton* _confirm;

    std::function<void()> _onConfirm;
    bool _answered = false;
};
