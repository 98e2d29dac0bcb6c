#pragma once

#include "app/core/timing/delays.h"
#include "app/widgets/dialog/dialog_options.h"
#include "app/widgets/dialog/toast_type.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class DialogLayer;
class LoadingLayer;
class ToastLayer;
class QKeyEvent;
class QWidget;

// Every modal surface, short message and busy card of one window, as child
// widgets laid over it: the dialog stack (dialogs and attached layers, newest
// on top), then the single loading layer, then the toast layer. Children are
// not modal, so the host keeps keys and Tab inside the topmost layer and gives
// the focus back when a layer closes.
//
// The root view makes one host for the main window; the kit's static entry
// points (StyledDialog::show, StyledToast::info, StyledLoading::show, ...)
// reach the host made last.
class DialogHost : public QObject {
    Q_OBJECT

  public:
    explicit DialogHost(QWidget* window);
    ~DialogHost() override;

    // The host made last, or nullptr when none lives.
    static DialogHost* instance();
    QWidget* window() const { return _window; }

    // Opens a view as a new layer on top of the dialog stack and takes
    // ownership of it. The layer emits closed() once, as it goes.
    DialogLayer* showDialog(QWidget* view, const DialogOptions& options = {});
    // An attached layer: the view hangs just below the anchor, over a clear
    // shade that closes it on a click.
    DialogLayer* attach(QWidget* view, QWidget* anchor, int animationMs);
    // Closes the topmost layer of the dialog stack, whatever it is.
    void dismiss();
    // Closes the layer holding the widget; false when it is in none (or closing).
    bool dismissLayerOf(const QWidget* inside);
    // Whether the widget lies in a layer that is open and not closing.
    bool isOpen(const QWidget* inside) const;
    // The loading layer when it shows, else the topmost dialog layer.
    void closeTopmost();
    // Open layers of the dialog stack, bottom to top; closing ones left out.
    QList<DialogLayer*> layers() const;

    void showLoading(const QString& message = {});
    // Shows the loading layer at once, without its fade, and paints the
    // window: for work about to hold the event loop, during which nothing
    // else would draw it.
    void showLoadingNow(const QString& message = {});
    void dismissLoading();
    bool isLoadingShown() const;
    // Turns the loading text into the card shown; the default makes a StyledLoading.
    void setLoadingBuilder(std::function<QWidget*(const QString&)> builder);

    void showToast(const QString& message, ToastType type, int visibleMs = Delays::toastVisibleMs);

    // A key whose press did something that moves the focus (pressed a
    // button, opened a page): while it is held, its repeats go nowhere,
    // wherever the focus is by then, until it is let go.
    void holdKey(int key) { _pressing = {.key = key}; }

    // Navigation: the route current now, and a popped route whose dialogs at
    // the top of the stack close with it.
    void setCurrentRoute(const QString& route) { _route = route; }
    void routePopped(const QString& route);

  signals:
    void layersChanged();
    void toastShown(const QString& message, ToastType type);
    void loadingShownChanged(bool shown);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DialogLayer* push(DialogLayer* layer);
    DialogLayer* topLayer() const;
    void closeLayer(DialogLayer* layer);
    void restack();
    void appearLoading();
    bool handleKey(QWidget* receiver, QKeyEvent* event);
    bool pressButton(QWidget* receiver, QKeyEvent* event);
    void moveFocusWithin(QWidget* layer, bool forward);
    static void focusInto(QWidget* layer);

    QPointer<QWidget> _window;
    QList<QPointer<DialogLayer>> _stack; // includes layers still closing
    LoadingLayer* _loading = nullptr;
    ToastLayer* _toasts = nullptr;
    std::function<QWidget*(const QString&)> _loadingBuilder;
    QString _route;
    QString _loadingText;
    bool _loadingWanted = false;
    bool _loadingPending = false;
    bool _restackPending = false;
    // The key (Return or Enter) that pressed a button, while it may still be
    // held: the repeats of a held key are no presses of whatever takes the
    // focus once the button's layer has gone.
    struct PressingKey {
        int key = 0;
        bool released = false;
        quint64 releasedAt = 0;
    };
    bool isRepeatOfPressingKey(const QKeyEvent* event);

    PressingKey _pressing;
};
