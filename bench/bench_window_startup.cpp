// The program's start under X (scripts/bench runs it under Xvfb): from the
// process start to the first screen painted and the event loop idle, for a
// signed-in profile with 10,000 pages (offline, so no request), against a
// bare Qt Widgets program that shows one window of the same size. Each run is
// a fresh process; the two kinds take turns. Also the peak memory of each,
// and the CPU time per second that the sign-in screen uses while it sits idle.

#include "app/app/bootstrap.h"
#include "app/app/desktop_app.h"
#include "app/app/main_window.h"
#include "app/core/desktop/browser.h"
#include "app/core/desktop/system_appearance.h"
#include "app/core/network/connectivity.h"
#include "app/features/font/font_registry.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "platform/dialogs/open_file_dialog.h"
#include "platform/dialogs/save_file_dialog.h"
#include "platform/secrets/secret_store.h"

#include "bench_machine.h"
#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace benchmachine;

// The bench machine's credential store: a file beside the data, so that the
// run of one process finds the token that the preparing one stored. A bench
// fixture only; the program never keeps secrets in a file.
class FileSecretStore final : public SecretStore {
  public:
    explicit FileSecretStore(QString path) : _path(std::move(path)) {}
    QCoro::Task<QString> read(QString name) override { co_return load().value(name).toString(); }
    QCoro::Task<void> write(QString name, QString secret) override
    {
        QJsonObject all = load();
        all.insert(name, secret);
        store(all);
        co_return;
    }
    QCoro::Task<void> remove(QString name) override
    {
        QJsonObject all = load();
        all.remove(name);
        store(all);
        co_return;
    }
    bool isPersistent() const override { return true; }

  private:
    QJsonObject load() const
    {
        QFile file(_path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }
    void store(const QJsonObject& all) const
    {
        QFile file(_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(all).toJson());
    }
    QString _path;
};

BootstrapPlatform platformIn(const QString& dir)
{
    return platformWith(std::make_shared<FileSecretStore>(dir + QStringLiteral("/secrets.json")));
}

void prepareSignedIn(const QString& dir)
{
    FileSecretStore secrets(dir + QStringLiteral("/secrets.json"));
    writeSignedIn(dir + QStringLiteral("/data"), secrets);
}

long peakKiB()
{
    return long(benchsupport::procNumber("/proc/self/status", "VmHWM:"));
}

using benchsupport::cpuMs;

// Waits for the first paint inside a window, then for the event loop to run
// dry once, and reports: the peak memory, and with `idleSeconds` the CPU
// time per second spent while the window then sits untouched.
class ReadyProbe : public QObject {
  public:
    ReadyProbe(QWidget* window, int idleSeconds) : _window(window), _idleSeconds(idleSeconds)
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == _window) {
            _painted = true;
            // A zero timer runs once the events queued before it are handled.
            QTimer::singleShot(0, this, [this] { ready(); });
        }
        return false;
    }

  private:
    void ready()
    {
        std::printf("ready %ld\n", peakKiB());
        std::fflush(stdout);
        if (_idleSeconds <= 0)
            return QApplication::exit(0);
        // Once the screen's entrance (the card fading in) is over.
        QTimer::singleShot(2000, this, [this] {
            const double start = cpuMs();
            QTimer::singleShot(_idleSeconds * 1000, this, [this, start] {
                std::printf("idle %.2f\n", (cpuMs() - start) / _idleSeconds);
                std::fflush(stdout);
                QApplication::exit(0);
            });
        });
    }
    QWidget* _window;
    int _idleSeconds;
    bool _painted = false;
};

int runApp(int argc, char** argv, const QString& dir, int idleSeconds)
{
    QApplication app(argc, argv);
    QDir::setCurrent(dir);
    Bootstrap bootstrap(platformIn(dir));
    std::unique_ptr<DesktopApp> root;
    std::unique_ptr<ReadyProbe> probe;
    auto start = [&]() -> QCoro::Task<void> {
        co_await bootstrap.init();
        root = std::make_unique<DesktopApp>();
        probe = std::make_unique<ReadyProbe>(root->window(), idleSeconds);
    };
    QTimer::singleShot(0, &app, [&] { (void)start(); });
    const int code = app.exec();
    root.reset();
    return code;
}

int runBare(int argc, char** argv, int idleSeconds)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(MainWindow::startSize);
    ReadyProbe probe(&window, idleSeconds);
    window.show();
    return app.exec();
}

struct ChildResult {
    double ms = 0;
    long peakKiB = 0;
    double idleCpuMsPerS = -1;
};

ChildResult runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildResult result;
    QByteArray out;
    while (child.waitForReadyRead(30000)) {
        out += child.readAll();
        if (result.ms == 0 && out.contains("ready ")) {
            result.ms = timer.nsecsElapsed() / 1e6;
            if (!arguments.contains(QStringLiteral("--idle")))
                break;
        }
        if (out.contains("idle "))
            break;
    }
    child.waitForFinished(30000);
    out += child.readAll();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("ready "))
            result.peakKiB = line.mid(6).toLong();
        else if (line.startsWith("idle "))
            result.idleCpuMsPerS = line.mid(5).toDouble();
    }
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv, QString::fromLocal8Bit(argv[2]),
                      argc >= 4 && qstrcmp(argv[3], "--idle") == 0 ? 3 : 0);
    if (argc >= 2 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv, argc >= 3 && qstrcmp(argv[2], "--idle") == 0 ? 3 : 0);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run it under Xvfb (scripts/bench does)\n");
        return 1;
    }
    QTemporaryDir signedIn;
    QTemporaryDir firstRun;
    prepareSignedIn(signedIn.path());

    constexpr int runs = 11;
    std::vector<double> ours, bare, oursPeak, barePeak;
    for (int i = 0; i < runs; ++i) {
        const ChildResult a = runChild({QStringLiteral("--app"), signedIn.path()});
        const ChildResult b = runChild({QStringLiteral("--bare")});
        ours.push_back(a.ms);
        bare.push_back(b.ms);
        oursPeak.push_back(a.peakKiB / 1024.0);
        barePeak.push_back(b.peakKiB / 1024.0);
    }
    const double oursMs = median(ours), bareMs = median(bare);
    benchsupport::printRatio("window start, signed in, 10k pages", oursMs * 1e3, bareMs * 1e3);
    std::printf("%-32s median %10.1f MiB, baseline %10.1f MiB, ratio %.2f\n", "peak memory",
                median(oursPeak), median(barePeak), median(oursPeak) / median(barePeak));
    // The sign-in screen left alone (its animated background running) beside
    // a bare window of the same size, taking turns.
    std::vector<double> idle, bareIdle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(
            runChild({QStringLiteral("--app"), firstRun.path(), QStringLiteral("--idle")})
                .idleCpuMsPerS);
        bareIdle.push_back(
            runChild({QStringLiteral("--bare"), QStringLiteral("--idle")}).idleCpuMsPerS);
    }
    std::sort(idle.begin(), idle.end());
    std::sort(bareIdle.begin(), bareIdle.end());
    std::printf("%-32s ms CPU per s, min/median/max %.1f / %.1f / %.1f, baseline %.1f / %.1f / "
                "%.1f (aim: under 20)\n",
                "idle on the sign-in screen", idle.front(), idle[1], idle.back(), bareIdle.front(),
                bareIdle[1], bareIdle.back());
    return 0;
}
