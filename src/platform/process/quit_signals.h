#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests to end the program (SIGTERM from a session or
// `kill`, SIGHUP when the terminal goes, SIGINT from Ctrl+C) delivered on
// the event loop, so that the program stores what it holds before it quits
// instead of being ended mid-word. The signal handler only writes the
// signal's number into a socket pair; a notifier reads it on the loop.
class QuitSignals : public QObject {
    Q_OBJECT

  public:
    // Installs the handlers once for the process; later calls return the
    // same object.
    static QuitSignals* install();

  signals:
    void received(int signalNumber);

  private:
    QuitSignals();
    void _read();

    QSocketNotifier* _notifier = nullptr;
};
