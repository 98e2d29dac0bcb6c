#include "app/core/shortcuts/shortcut_registry.h"

#include "core/utils/logger.h"

#include <QShortcut>
#include <QWidget>

namespace {
QPointer<ShortcutRegistry> current;
}

ShortcutRegistry::ShortcutRegistry(QObject* parent) : QObject(parent) {}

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
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, shortcut, [action = std::move(action)] {
        if (action)
            action();
    });
    _bound.insert(sequence, shortcut);
    connect(shortcut, &QObject::destroyed, this, [this, sequence] {
        if (auto found = _bound.find(sequence); found != _bound.end() && !found.value())
            _bound.erase(found);
    });
    return shortcut;
}

void ShortcutRegistry::release(const QKeySequence& sequence)
{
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
