/*
 * Creates the program's shortcuts, refuses duplicates and keeps focused widgets from claiming
 * window-wide ones. bind() records each shortcut under its sequence, and the event filter looks
 * pressed keys up in the same table. The entries are guarded pointers, so a shortcut deleted with
 * its context widget counts as unbound even before its entry is removed.
 */
#include "app/core/shortcuts/shortcut_registry.h"

#include "core/utils/logger.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {
QPointer<ShortcutRegistry> current;
}

ShortcutRegistry::ShortcutRegistry(QObject* parent) : QObject(parent)
{
    // On the application object the filter sees the events of widgets in all windows; the
    // QApplication must exist by now.
    qApp->installEventFilter(this);
}

bool ShortcutRegistry::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride to the focused widget before it tries the shortcuts; a widget that
    // accepts it gets the key as ordinary input.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Plain keys and Shift alone stay with the widget, so typing is untouched.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Holds one key combination, so a binding of several strokes, such as "Ctrl+K, Ctrl+S", is not
    // found here.
    const QKeySequence sequence(key->keyCombination());
    const auto found = _bound.find(sequence);
    if (found == _bound.end() || !found.value() || found.value()->context() != Qt::WindowShortcut)
        return false;
    auto* context = qobject_cast<QWidget*>(found.value()->parent());
    QWidget* window = context ? context->window() : nullptr;
    // A binding counts only in its own window; a separate dialog keeps its keys.
    if (!window || static_cast<QWidget*>(watched)->window() != window)
        return false;
    // Not accepted: the shortcut map goes on and runs the binding.
    event->ignore();
    // True ends the delivery, so the widget gets no chance to claim the keys.
    return true;
}

ShortcutRegistry* ShortcutRegistry::instance()
{
    return current;
}

void ShortcutRegistry::setInstance(ShortcutRegistry* registry)
{
    current = registry;
}

QShortcut* ShortcutRegistry::bind(const QKeySequence& sequence, QWidget* context,
                                  std::function<void()> action, Qt::ShortcutContext scope)
{
    if (isBound(sequence)) {
        Logger::info(QStringLiteral("the shortcut %1 is bound already; the second binding is "
                                    "refused")
                         .arg(sequence.toString(QKeySequence::PortableText)));
        return nullptr;
    }
    auto* shortcut = new QShortcut(sequence, context);
    shortcut->setContext(scope);
    // Holding the keys down runs the action once.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, shortcut, [action = std::move(action)] {
        if (action)
            action();
    });
    _bound.insert(sequence, shortcut);
    connect(shortcut, &QObject::destroyed, this, [this, sequence] {
        // The guarded pointer is already null when destroyed() arrives. A live one means the
        // sequence has been bound again meanwhile, and that entry must stay.
        if (auto found = _bound.find(sequence); found != _bound.end() && !found.value())
            _bound.erase(found);
    });
    return shortcut;
}

void ShortcutRegistry::release(const QKeySequence& sequence)
{
    // take() removes the entry before the delete, so the destroyed() handler finds nothing left to
    // do; an unknown sequence gives null and is ignored.
    if (QPointer<QShortcut> shortcut = _bound.take(sequence))
        delete shortcut.data();
}

bool ShortcutRegistry::isBound(const QKeySequence& sequence) const
{
    const auto found = _bound.find(sequence);
    return found != _bound.end() && found.value();
}

QList<QKeySequence> ShortcutRegistry::sequences() const
{
    QList<QKeySequence> list;
    for (auto it = _bound.begin(); it != _bound.end(); ++it)
        if (it.value())
            list.append(it.key());
    return list;
}
