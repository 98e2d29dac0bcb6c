#pragma once

#include "app/widgets/dialog/dialog_options.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// One layer of the dialog stack: a shade over the whole window and the view
// placed on it. It opens and closes with its animation and tells the host when
// the shade has been clicked; it closes nothing by itself.
class DialogLayer : public QWidget {
    Q_OBJECT

  public:
    enum class Kind { dialog, attached };

    DialogLayer(QWidget* window, QWidget* view, const DialogOptions& options, Kind kind,
                const QString& route);

    QWidget* view() const { return _view; }
    Kind kind() const { return _kind; }
    const QString& route() const { return _route; }
    bool isClosing() const { return _closing; }
    // For an attached layer: the control it hangs below.
    void setAnchor(QWidget* anchor);

    void open();
    // Plays the opening backwards, then emits closed() and deletes itself.
    void close();
    // The focus to give back when this layer closes.
    void setFocusToRestore(QWidget* widget) { _restoreFocus = widget; }
    QWidget* focusToRestore() const { return _restoreFocus; }
    // Whether the focus lay inside the layer when it went.
    bool focusWasInside() const { return _focusWasInside; }

  signals:
    void shadeClicked();
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The layer speaks with its view's name (its title when it has none).
    void nameAfterView();
    void setProgress(qreal progress);
    void place();
    void finishClose();
    bool fades() const;
    bool hitsView(const QPoint& point) const;

    QPointer<QWidget> _view;
    QPointer<QWidget> _anchor;
    QPointer<QWidget> _restoreFocus;
    DialogOptions _options;
    Kind _kind;
    QString _route;
    QVariantAnimation _animation;
    qreal _progress = 0;
    bool _closing = false;
    bool _pressedOnShade = false;
    bool _doubleClickPress = false;
    bool _focusWasInside = false;
};
