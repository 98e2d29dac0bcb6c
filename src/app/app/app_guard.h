#pragma once

#include <QApplication>

// The guard of the whole run: an error that nothing else catches, in an event
// handler, a state holder or a task run without waiting, is logged as
// "zone error" and reported, never lost.
namespace AppGuard {
void install();
void report(std::exception_ptr error);
} // namespace AppGuard

// Catches what escapes an event handler, which Qt would otherwise let end
// the process without a word.
class GuardedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
