// What the typing sounds cost: the CPU time of the process over a second of
// typing at 10 keys a second, each key restarting the key sound through the
// ambience with Qt Multimedia's real players (every fifth key a space, which
// also plays its own), beside the same second of the same timer with the
// sounds off. Run where a sound server answers (PulseAudio or PipeWire);
// without one the players fail and the numbers say little.

#include "app/features/audio/audio_cubit.h"
#include "app/features/audio/qt_audio_players.h"
#include "core/utils/fire_and_forget.h"
#include "domain/reposities/utility_reposity.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Nothing is downloaded here.
class NoDownloads final : public UtilityReposity {
  public:
    QCoro::Task<DataResponse<QString>> uploadImageQiniu(QString, QString) override
    {
        co_return DataResponse<QString>{};
    }
    QCoro::Task<DataResponse<DownloadReply>> download(QString, QString) override
    {
        co_return DataResponse<DownloadReply>{};
    }
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The CPU milliseconds of one second of keys at 10 a second.
double secondOfTyping(AudioCubit& audio, bool sounds)
{
    const double cpu = benchsupport::cpuMs();
    QEventLoop loop;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(100);
    int typed = 0;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        if (sounds) {
            fireAndForget(audio.playKeydown());
            if (typed % 5 == 4)
                fireAndForget(audio.playSpace());
        }
        if (++typed == 10) {
            pace.stop();
            loop.quit();
        }
    });
    pace.start();
    loop.exec();
    // The last sound's own work, which the key started.
    runFor(100);
    return benchsupport::cpuMs() - cpu;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    NoDownloads utility;
    DownloadUseCase download(utility);
    AudioCubit audio(download, qtAudioPlayers());
    // The first sounds load and decode the sounds and reach the sound server.
    audio.toggleSoundEffect(true);
    secondOfTyping(audio, true);

    const int repeats = 7;
    std::vector<double> ours, baseline;
    for (int r = 0; r < repeats; ++r) {
        ours.push_back(secondOfTyping(audio, true));
        baseline.push_back(secondOfTyping(audio, false));
    }
    const double a = median(ours), b = median(baseline);
    std::printf("CPU of a second of typing at 10 keys/s, ms: with typing sounds median %.2f "
                "(min %.2f, max %.2f) | without median %.2f | difference %.2f ms, ratio %.2f\n",
                a, *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()), b, a - b, b > 0 ? a / b : 0.0);
    return 0;
}
