/*
 * Carries a Unix signal over to the event loop as one byte through a socket pair, where _read()
 * emits it as received().
 */
#include "platform/process/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void onQuitSignal(int number)
{
    // Only async-signal-safe calls here.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    // The interrupted code may be about to test errno, which write() can change.
    errno = saved;
}

} // namespace

QuitSignals* QuitSignals::install()
{
    static QuitSignals* instance = new QuitSignals;
    return instance;
}

QuitSignals::QuitSignals() : QObject(QCoreApplication::instance())
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    // The notifier is ready before the handlers go in, so a signal caught at once already has a
    // reader. Without a socket pair no handler is installed and the signals keep their earlier
    // effect.
    _notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &QuitSignals::_read);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
}

void QuitSignals::_read()
{
    char byte = 0;
    if (::read(pipeEnds[1], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}
