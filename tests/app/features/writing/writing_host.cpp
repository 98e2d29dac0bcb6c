// The writing screen as the program runs it, for the tests that end the
// process from outside: it opens page A of the workspace's store, types the
// text it is given into the editor, prints "typed <data folder>" and runs
// until it is ended. The end of the run is wired as the program's entry
// point wires it. "held" keeps the typing from being saved by its waits, so
// only the way the process ends can store it; "real" uses the real waits,
// and prints "stored" once they have stored it;
// "full" holds them too, and the disk refuses every write once the page is
// open.
#include "app/app/desktop_app.h"
#include "app/core/timing/delays.h"
#include "app/features/writing/pages/writing_screen.h"
#include "platform/process/quit_signals.h"
#include "support/refusing_vfs.h"
#include "workspace_fixture.h"

#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool full = args.at(1) == QLatin1String("full");
    const bool held = full || args.at(1) == QLatin1String("held");
    const QString text = args.at(2);
    if (full)
        testsupport::RefusingVfs::install();

    testsupport::Workspace w;
    w.f.dir.setAutoRemove(false);
    auto* screen = new WritingScreen(w.writing, w.tree, w.context, {}, w.host.window.get());
    screen->setGeometry(0, 0, 742, 640);
    screen->show();
    if (!w.open(QStringLiteral("A")) || !screen->editor())
        return 3;
    if (held)
        w.writing.pendingSave().setWaits(3'600'000, 3'600'000);
    else
        w.writing.pendingSave().setWaits(Delays::pageSavePauseMs, Delays::pageSaveLongestMs);

    if (full)
        testsupport::RefusingVfs::install().setMode(testsupport::RefusingVfs::Mode::full);

    DesktopApp::setPendingSaveFlusher(w.writing.pendingSaveFlusher());
    DesktopApp::setUnstoredCheck([&w] { return w.writing.unstored(); });
    QObject::connect(QuitSignals::install(), &QuitSignals::received, &app,
                     [] { DesktopApp::flushAndQuit(); });

    QTextEdit* editor = screen->editor()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
    std::printf("typed %s\n", qPrintable(w.f.dir.path()));
    std::fflush(stdout);
    // With the real waits, "stored" once they have stored the text on their
    // own: what a writer who has lifted the hands from the keys has.
    QTimer watch;
    if (!held) {
        QObject::connect(&watch, &QTimer::timeout, &app, [&] {
            if (!w.writing.pendingSave().holdsEverything())
                return;
            watch.stop();
            std::printf("stored\n");
            std::fflush(stdout);
        });
        watch.start(10);
    }

    const int code = app.exec();
    DesktopApp::flushPendingSaveNow();
    return code;
}
