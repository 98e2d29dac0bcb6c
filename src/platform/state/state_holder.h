#pragma once

#include <QObject>

#include <exception>
#include <functional>

// The non-template base of every state holder: views connect to `changed()`
// and read the holder's current state.
class StateHolder : public QObject {
    Q_OBJECT
  public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit StateHolder(QObject* parent = nullptr) : QObject(parent) {}

    // Where an exception that escapes an event handler goes. Start-up points
    // it at the logger (log line and crash report); until then it is printed.
    static void setUncaughtErrorHandler(ErrorHandler handler);
    static void reportUncaught(std::exception_ptr error);

  signals:
    void changed();
};
