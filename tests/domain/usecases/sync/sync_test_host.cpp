// A machine of its own for the tests that end the program abruptly: the real
// sync stack over the data folder of the first argument, against the service
// of PENMOOR_API_BASE, driven by one command a line on stdin. Each command is
// answered with one line; every status of the schedule is written as
// "status <name>" when it happens.
//
//   signin                   signs the demo account in        -> ok | fail
//   firstsync                runs a first sync to its end     -> ok | fail
//   start                    starts the schedule              -> ok | fail
//   tick                     one tick of the schedule         -> ok
//   edit <id> <base64 text>  saves the page's text            -> ok | fail
//   page <id>                the stored page                  -> page <sync status> <base64 text>
#include "domain/usecases/sync/live_sync_stack.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray yes(bool ok)
{
    return ok ? QByteArrayLiteral("ok") : QByteArrayLiteral("fail");
}

QByteArray run(testsupport::LiveSyncStack& s, const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& command = words.value(0);
    if (command == "signin")
        return yes(s.signIn(QStringLiteral("demo"), QStringLiteral("penmoor-demo")));
    if (command == "firstsync")
        return yes(s.runFirstSync());
    if (command == "start")
        return yes(s.startSchedule());
    if (command == "tick") {
        s.scheduler.tick();
        return "ok";
    }
    if (command == "told") {
        // The pages whose replaced unsent text waits for the writer to be told.
        const DataResponse<QList<ReplacedPage>> untold =
            testsupport::waitFor(s.pages.getUntoldReplacements(s.userId));
        return "told " + QByteArray::number(untold.data ? untold.data->size() : -1);
    }
    const QString id = QString::fromLatin1(words.value(1));
    if (command == "edit")
        return yes(s.edit(id, QString::fromUtf8(QByteArray::fromBase64(words.value(2)))));
    if (command == "page") {
        const std::optional<Page> page = s.page(id);
        if (!page)
            return "fail";
        return "page " + enumName(page->syncStatus).toLatin1() + ' ' +
               page->content.toUtf8().toBase64() + ' ' + QByteArray::number(page->status);
    }
    if (command == "delete")
        return yes(testsupport::waitFor(s.pages.delete_(id, true)).success);
    if (command == "restore")
        return yes(testsupport::waitFor(s.pages.restore(id)).success);
    return "fail";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    testsupport::LiveSyncStack stack(QString::fromLocal8Bit(argv[1]), AppSettings::current());
    stack.schedule.status().listen(
        [](const SyncEvent& e) { say("status " + enumName(e.status).toLatin1()); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                say(run(stack, line));
        }
    });
    return app.exec();
}
