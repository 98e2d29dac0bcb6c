#pragma once

#include "app/widgets/dialog/dialog_options.h"

#include <QMargins>
#include <QWidget>

class DialogLayer;
class DialogTitle;
class HoverIconButton;

// The standard modal frame: a heading with a close button over the content,
// as large as its limits allow within the window. The static entry points
// open any view as a dialog layer of the host and close the topmost one.
//
//     StyledDialog::show(new StyledDialog(l10n.history(), list));
//     StyledDialog::show(preview, {.maskColor = QColor(0, 0, 0, 222)});
class StyledDialog : public QWidget {
    Q_OBJECT

  public:
    struct Frame {
        QMargins padding{16, 16, 16, 16};
        int width = 640;  // maximum width
        int height = 480; // maximum height
    };

    StyledDialog(const QString& title, QWidget* child, QWidget* parent = nullptr);
    StyledDialog(const QString& title, QWidget* child, const Frame& frame,
                 QWidget* parent = nullptr);

    // Opens a view (taking it over) above every open dialog. The returned
    // layer emits closed() once the dialog has gone; nullptr without a host.
    static DialogLayer* show(QWidget* view, const DialogOptions& options = {});
    // Closes the topmost layer of the dialog stack; nothing when none is open.
    static void dismiss();
    // Closes the dialog that holds the widget, even when another lies above it.
    static void dismissOwn(const QWidget* inside);

    QWidget* child() const { return _child; }
    // A new heading (a new language), also the dialog's accessible name.
    void setTitle(const QString& title);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    Frame _frame;
    DialogTitle* _title;
    HoverIconButton* _close;
    QWidget* _child;
};
