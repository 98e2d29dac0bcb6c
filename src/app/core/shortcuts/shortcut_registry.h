#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

// Every key sequence of the program is bound here, once. Qt runs neither of
// two shortcuts with the same sequence in reach (it reports them ambiguous),
// so a second binding of a sequence that is still bound is refused and
// logged instead of silently disabling both. A binding ends with its context
// widget (a screen's shortcuts go with the screen) or when released.
//
//     registry.bind(QKeySequence("Ctrl+Alt+L"), window, [&] { theme.toggle(); });
//     registry.bind(QKeySequence("Ctrl+Alt+N"), editorArea, newPage,
//                   Qt::WidgetWithChildrenShortcut);
class ShortcutRegistry : public QObject {
    Q_OBJECT
  public:
    explicit ShortcutRegistry(QObject* parent = nullptr);

    // nullptr when the sequence is already bound.
    QShortcut* bind(const QKeySequence& sequence, QWidget* context, std::function<void()> action,
                    Qt::ShortcutContext scope = Qt::WindowShortcut);
    void release(const QKeySequence& sequence);
    bool isBound(const QKeySequence& sequence) const;
    QList<QKeySequence> sequences() const;

    // The registry of the main window, or nullptr before there is one.
    static ShortcutRegistry* instance();
    static void setInstance(ShortcutRegistry* registry);

  protected:
    // A window-wide binding with Ctrl or Alt wins over a text field that
    // would take the keys for itself (a line edit claims Ctrl+Alt+letter,
    // which types a character on some layouts): the global shortcuts act
    // wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QHash<QKeySequence, QPointer<QShortcut>> _bound;
};
