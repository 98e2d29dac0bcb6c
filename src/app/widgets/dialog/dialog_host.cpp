#include "app/widgets/dialog/dialog_host.h"

#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/loading_layer.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/toast_layer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

QPointer<DialogHost>& currentHost()
{
    static QPointer<DialogHost> host;
    return host;
}

bool isInside(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

QList<QWidget*> focusables(QWidget* layer)
{
    QList<QWidget*> result;
    for (QWidget* w : layer->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(layer))
            result.append(w);
    }
    // The order of the focus chain, which follows creation and setTabOrder.
    QList<QWidget*> ordered;
    QWidget* start = layer;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (result.contains(w) && !ordered.contains(w))
            ordered.append(w);
    }
    return ordered.isEmpty() ? result : ordered;
}

bool takesTab(const QWidget* receiver)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(receiver))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(receiver))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

// Return and Enter press the button that has the focus. A QPushButton does
// that only as the "auto default" button of a QDialog, and our layers are no
// QDialogs; other buttons (painted ones, tool buttons) never do. A
// check box or a radio button keeps Qt's own way: Space toggles it, Return
// goes on to the form around it.
QAbstractButton* pressedByEnter(QWidget* receiver, const QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button || !button->hasFocus() || qobject_cast<QCheckBox*>(button) ||
        qobject_cast<QRadioButton*>(button))
        return nullptr;
    return button;
}

} // namespace

DialogHost::DialogHost(QWidget* window) : QObject(window), _window(window)
{
    currentHost() = this;
    _loadingBuilder = [](const QString& message) { return new StyledLoading(message); };
    _toasts = new ToastLayer(window);
    _toasts->hide();
    connect(_toasts, &ToastLayer::shown, this, &DialogHost::toastShown);
    window->installEventFilter(this);
    qApp->installEventFilter(this);
}

DialogHost::~DialogHost()
{
    if (currentHost() == this)
        currentHost() = nullptr;
}

DialogHost* DialogHost::instance()
{
    return currentHost();
}

DialogLayer* DialogHost::showDialog(QWidget* view, const DialogOptions& options)
{
    return push(new DialogLayer(_window, view, options, DialogLayer::Kind::dialog, _route));
}

DialogLayer* DialogHost::attach(QWidget* view, QWidget* anchor, int animationMs)
{
    DialogOptions options;
    options.animationMs = animationMs;
    options.maskColor = Qt::transparent;
    auto* layer = new DialogLayer(_window, view, options, DialogLayer::Kind::attached, _route);
    layer->setAnchor(anchor);
    return push(layer);
}

DialogLayer* DialogHost::push(DialogLayer* layer)
{
    layer->setFocusToRestore(QApplication::focusWidget());
    _stack.append(layer);
    connect(layer, &DialogLayer::shadeClicked, this, [this] {
        // The shade that takes a click is always the topmost one's.
        dismiss();
    });
    connect(layer, &DialogLayer::closed, this, [this, layer] {
        _stack.removeAll(layer);
        // A layer opened from this one (a menu entry's dialog, a dialog put in
        // place of this one) gives the focus back where this one would have.
        for (DialogLayer* other : std::as_const(_stack))
            if (other->focusToRestore() && isInside(other->focusToRestore(), layer))
                other->setFocusToRestore(layer->focusToRestore());
        if (QWidget* restore = layer->focusToRestore();
            restore && restore->isVisible() &&
            (layer->focusWasInside() || !QApplication::focusWidget() ||
             isInside(QApplication::focusWidget(), layer)))
            restore->setFocus(Qt::OtherFocusReason);
        else if (DialogLayer* top = topLayer();
                 top && !isInside(QApplication::focusWidget(), top))
            // A layer beneath that closes late (a panel sliding away under
            // the dialog it opened) leaves the keys where the top one put them.
            focusInto(top);
    });
    restack();
    layer->open();
    if (!isInside(QApplication::focusWidget(), layer))
        focusInto(layer);
    emit layersChanged();
    return layer;
}

void DialogHost::focusInto(QWidget* layer)
{
    // A text input first, so that a dialog with a field takes typing at once.
    const QList<QWidget*> candidates = focusables(layer);
    for (QWidget* w : candidates) {
        if (w->testAttribute(Qt::WA_InputMethodEnabled)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // Otherwise the layer itself: keys stay inside, and no button shows a
    // focus ring before the writer presses Tab.
    layer->setFocus(Qt::PopupFocusReason);
}

QList<DialogLayer*> DialogHost::layers() const
{
    QList<DialogLayer*> open;
    for (const auto& layer : _stack) {
        if (layer && !layer->isClosing())
            open.append(layer);
    }
    return open;
}

DialogLayer* DialogHost::topLayer() const
{
    const QList<DialogLayer*> open = layers();
    return open.isEmpty() ? nullptr : open.back();
}

void DialogHost::closeLayer(DialogLayer* layer)
{
    if (!layer || layer->isClosing())
        return;
    layer->close();
    emit layersChanged();
}

void DialogHost::dismiss()
{
    closeLayer(topLayer());
}

bool DialogHost::dismissLayerOf(const QWidget* inside)
{
    for (const auto& layer : layers()) {
        if (isInside(inside, layer)) {
            closeLayer(layer);
            return true;
        }
    }
    return false;
}

bool DialogHost::isOpen(const QWidget* inside) const
{
    for (const auto* layer : layers()) {
        if (isInside(inside, layer))
            return true;
    }
    return false;
}

void DialogHost::closeTopmost()
{
    if (isLoadingShown() || _loadingWanted)
        dismissLoading();
    else
        dismiss();
}

void DialogHost::routePopped(const QString& route)
{
    while (DialogLayer* top = topLayer()) {
        if (top->route() != route)
            break;
        closeLayer(top);
    }
}

void DialogHost::setLoadingBuilder(std::function<QWidget*(const QString&)> builder)
{
    _loadingBuilder = std::move(builder);
}

void DialogHost::showLoading(const QString& message)
{
    _loadingText = message;
    _loadingWanted = true;
    if (isLoadingShown()) {
        _loading->setMessage(message);
        return;
    }
    // The layer appears on the next turn of the event loop; a dismiss before
    // then is remembered and wins.
    if (!_loadingPending) {
        _loadingPending = true;
        QTimer::singleShot(0, this, &DialogHost::appearLoading);
    }
}

void DialogHost::showLoadingNow(const QString& message)
{
    _loadingText = message;
    _loadingWanted = true;
    if (!_window)
        return;
    if (isLoadingShown()) {
        _loading->setMessage(message);
    } else {
        if (!_loading)
            _loading = new LoadingLayer(_window, _loadingBuilder);
        _loading->appear(message, false);
        restack();
        emit loadingShownChanged(true);
    }
    _window->repaint();
}

void DialogHost::appearLoading()
{
    _loadingPending = false;
    // Shown at once meanwhile.
    if (!_loadingWanted || !_window || isLoadingShown())
        return;
    if (!_loading)
        _loading = new LoadingLayer(_window, _loadingBuilder);
    _loading->appear(_loadingText);
    restack();
    emit loadingShownChanged(true);
}

void DialogHost::dismissLoading()
{
    _loadingWanted = false;
    if (isLoadingShown()) {
        _loading->disappear();
        emit loadingShownChanged(false);
    }
}

bool DialogHost::isLoadingShown() const
{
    return _loading && _loading->isVisible();
}

void DialogHost::showToast(const QString& message, ToastType type, int visibleMs)
{
    _toasts->enqueue(message, type, visibleMs);
    restack();
}

void DialogHost::restack()
{
    for (const auto& layer : _stack) {
        if (layer)
            layer->raise();
    }
    if (_loading)
        _loading->raise();
    _toasts->raise();
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Resize:
            for (const auto& layer : _stack) {
                if (layer)
                    layer->setGeometry(_window->rect());
            }
            if (_loading)
                _loading->setGeometry(_window->rect());
            _toasts->setGeometry(_window->rect());
            break;
        case QEvent::WindowDeactivate:
            // The key's release may go to another window now.
            _pressing = {};
            break;
        case QEvent::ChildAdded:
            // A screen made after a layer would lie above it.
            if (!_restackPending) {
                _restackPending = true;
                QTimer::singleShot(0, this, [this] {
                    _restackPending = false;
                    restack();
                });
            }
            break;
        default:
            break;
        }
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || receiver->window() != _window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type != QEvent::ShortcutOverride && isRepeatOfPressingKey(key)) {
        // Held on after it pressed a button: its repeats go nowhere (the
        // editor that has the focus again would take a line break for each),
        // wherever the focus is by now.
        key->accept();
        return true;
    }
    return handleKey(receiver, key);
}

bool DialogHost::isRepeatOfPressingKey(const QKeyEvent* event)
{
    if (_pressing.key == 0)
        return false;
    if (event->key() != _pressing.key) {
        // Another key: the writer has gone on.
        if (event->type() == QEvent::KeyPress)
            _pressing = {};
        return false;
    }
    if (event->isAutoRepeat())
        return true;
    if (event->type() == QEvent::KeyRelease) {
        _pressing.released = true;
        _pressing.releasedAt = event->timestamp();
        return false;
    }
    // A repeat that is not marked as one: a press while the key was never
    // let go (the window system sends only presses), or at the very time of
    // the release before it (X11 sends each repeat as both, and the mark
    // depends on the press having arrived with its release).
    const bool repeat = !_pressing.released ||
                        (event->timestamp() != 0 && event->timestamp() == _pressing.releasedAt);
    if (repeat) {
        _pressing.released = false;
        return true;
    }
    _pressing = {};
    return false;
}

bool DialogHost::handleKey(QWidget* receiver, QKeyEvent* event)
{
    DialogLayer* top = topLayer();
    if (!top)
        return pressButton(receiver, event);
    const bool plainEscape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape belongs to the top layer while one is open, so no window
        // shortcut on it closes a second layer.
        if (plainEscape) {
            event->accept();
            return true;
        }
        return !isInside(receiver, top);
    }
    if (!isInside(receiver, top)) {
        // Keys never reach what lies under the top layer.
        if (event->type() == QEvent::KeyPress) {
            focusInto(top);
            if (plainEscape)
                dismiss();
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (plainEscape) {
        dismiss();
        return true;
    }
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && takesTab(receiver))
        return false; // a text field that writes its Tab keeps it
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        const bool forward =
            event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        moveFocusWithin(top, forward);
        return true;
    }
    return pressButton(receiver, event);
}

bool DialogHost::pressButton(QWidget* receiver, QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QAbstractButton* button = pressedByEnter(receiver, event);
    if (!button)
        return false;
    event->accept();
    // A held key presses once: its repeats would answer the next dialog too.
    if (button->isEnabled() && !event->isAutoRepeat()) {
        holdKey(event->key());
        button->click();
    }
    return true;
}

void DialogHost::moveFocusWithin(QWidget* layer, bool forward)
{
    const QList<QWidget*> candidates = focusables(layer);
    if (candidates.isEmpty())
        return;
    const qsizetype current = candidates.indexOf(QApplication::focusWidget());
    qsizetype next = 0;
    if (current >= 0)
        next = (current + (forward ? 1 : candidates.size() - 1)) % candidates.size();
    else if (!forward)
        next = candidates.size() - 1;
    candidates[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
