#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

enum class ToastKind { success, fail, info };
Q_DECLARE_METATYPE(ToastKind)

// What the state holders and the root view's reactions ask of the overlay
// layers, which the window implements: a toast with the text of a message
// key, and closing the topmost layer (the loading layer when one shows, else
// the topmost dialog).
class AppNotices : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    void toast(ToastKind kind, const QString& messageKey)
    {
        Q_EMIT toastRequested(kind, messageKey);
    }
    void dismissTopmost() { Q_EMIT dismissRequested(); }

  signals:
    void toastRequested(ToastKind kind, const QString& messageKey);
    void dismissRequested();
};
