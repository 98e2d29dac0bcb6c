/*
 * Plays looping white noise and short typing sounds, and fetches white-noise recordings that are
 * not on disk yet. White noise is played from a file under the documents folder, so
 * loadWhiteNoise() has to succeed before playWhiteNoise() can start a recording that is missing.
 * Playing, stopping and the sound-effect switch publish their outcome through the cubit's state.
 * Each typing sound has its own player and failure flag, and all three share one routine. The
 * coroutines may outlive the cubit, so they hold a guarded pointer to it across their waits.
 */
#include "app/features/audio/audio_cubit.h"

#include "app/core/global/global.h"
#include "core/app_settings.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Names become file names and address paths: letters, digits and "_" only.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

} // namespace

AudioCubit::AudioCubit(DownloadUseCase& download, const AudioPlayerFactory& makePlayer)
    : Cubit(AudioState{}), _download(download), _whiteNoisePlayer(makePlayer(whiteNoisePlayerId)),
      _whiteNoiseCheck(makePlayer(whiteNoiseCheckId)),
      _keydown{makePlayer(keyDownPlayerId), keydownAsset, QStringLiteral("playKeydown error")},
      _space{makePlayer(spacePlayerId), spaceAsset, QStringLiteral("playSpace error")},
      _enter{makePlayer(enterPlayerId), enterAsset, QStringLiteral("playEnter error")}
{
}

AudioCubit::~AudioCubit() = default;

const QList<AudioCubit::Recording>& AudioCubit::catalogue()
{
    // The two strings of an entry are equal except for "whitenoise", so one cannot stand in for
    // the other.
    static const QList<Recording> recordings{
        {QStringLiteral("rain"), QStringLiteral("rain")},
        {QStringLiteral("stream"), QStringLiteral("stream")},
        {QStringLiteral("ocean"), QStringLiteral("ocean")},
        {QStringLiteral("waves"), QStringLiteral("waves")},
        {QStringLiteral("stream2"), QStringLiteral("stream2")},
        {QStringLiteral("train"), QStringLiteral("train")},
        {QStringLiteral("underwater"), QStringLiteral("underwater")},
        {QStringLiteral("fan"), QStringLiteral("fan")},
        {QStringLiteral("dryer"), QStringLiteral("dryer")},
        {QStringLiteral("whitenoise"), QStringLiteral("pureWhiteNoise")},
        {QStringLiteral("thunderstorm"), QStringLiteral("thunderstorm")},
        {QStringLiteral("bird"), QStringLiteral("bird")},
        {QStringLiteral("bird2"), QStringLiteral("bird2")},
        {QStringLiteral("restaurant"), QStringLiteral("restaurant")},
        {QStringLiteral("office"), QStringLiteral("office")},
        {QStringLiteral("rain2"), QStringLiteral("rain2")},
    };
    return recordings;
}

QString AudioCubit::whiteNoisePath(const QString& name)
{
    // An empty path means that the name was refused, as "" and "../x" are; callers test for it
    // before they touch the disk.
    if (!isPlainName(name))
        return {};
    return Global::applicationDocumentPath + QStringLiteral("/white_noises/") + name +
           QStringLiteral(".mp3");
}

QString AudioCubit::downloadUrl(const QString& name)
{
    return AppSettings::current().contentServer + QStringLiteral("/sound/") + name +
           QStringLiteral(".mp3");
}

bool AudioCubit::checkWhiteNoise(const QString& name) const
{
    // No name means no file to miss, so it passes here, while loadWhiteNoise() returns false for
    // it.
    if (name.isEmpty())
        return true;
    const QString path = whiteNoisePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QCoro::Task<void> AudioCubit::playWhiteNoise(QString whiteNoise)
{
    // An empty argument falls back on the recording held in the state; if that is empty too,
    // nothing happens.
    const QString name = whiteNoise.isEmpty() ? state().whiteNoise : whiteNoise;
    if (name.isEmpty())
        co_return;
    QPointer<AudioCubit> self(this);
    try {
        if (!checkWhiteNoise(name))
            co_return;
        // Each call takes a number and gives up after a wait if a newer one was taken. If rain
        // takes 1 and ocean takes 2 while rain still waits, rain finds 1 against 2 and returns
        // without emitting a state.
        const int turn = ++_whiteNoiseTurn;
        auto stopped = _whiteNoisePlayer->stop();
        co_await stopped;
        if (!self || turn != _whiteNoiseTurn)
            co_return;
        auto looping = _whiteNoisePlayer->setLooping(true);
        co_await looping;
        if (!self || turn != _whiteNoiseTurn)
            co_return;
        auto started = _whiteNoisePlayer->play(AudioSource::file(whiteNoisePath(name)));
        co_await started;
        // Stopped or switched over while it loaded: the later call decides.
        if (!self || turn != _whiteNoiseTurn)
            co_return;
        emitState(state().copyWith(std::nullopt, AudioStatus::playing, name));
    } catch (...) {
        Logger::error(QStringLiteral("playWhiteNoise error"), std::current_exception());
    }
}

void AudioCubit::stop()
{
    // Makes a playWhiteNoise() that is still waiting give up; otherwise it could emit playing
    // after the stopped below.
    ++_whiteNoiseTurn;
    // Not waited for: the state says stopped at once.
    fireAndForget(_whiteNoisePlayer->stop(), QStringLiteral("stop error"));
    emitState(state().copyWith(std::nullopt, AudioStatus::stopped));
}

QCoro::Task<bool> AudioCubit::loadWhiteNoise(QString name)
{
    const QString path = whiteNoisePath(name);
    if (path.isEmpty())
        co_return false;
    // A file already in place is accepted as it is; the trial load below runs only after a
    // download.
    if (QFileInfo(path).isFile())
        co_return true;
    QPointer<AudioCubit> self(this);
    try {
        DownloadParams params{.url = downloadUrl(name), .savePath = path};
        auto downloading = _download.call(params);
        co_await downloading;
    } catch (...) {
        Logger::error(QStringLiteral("loadWhiteNoise error"), std::current_exception());
        co_return false;
    }
    // The download writes beside the file and puts it in place only once the
    // whole body has come with a success status.
    if (!self || !QFileInfo(path).isFile())
        co_return false;
    // A success status says nothing of the body (a web page, a cut file):
    // kept, it would count as downloaded for good and never play.
    try {
        // A player of its own does the trial, so the recording now playing is not disturbed.
        auto loading = _whiteNoiseCheck->load(AudioSource::file(path));
        // Only locals are used after this wait, which is why self is not tested again. An
        // exception other than AudioPlayerError goes on to the caller and leaves the file in
        // place.
        co_await loading;
    } catch (const AudioPlayerError& error) {
        Logger::info(QStringLiteral("the downloaded recording %1 does not play (%2); it is removed")
                         .arg(name, QString::fromUtf8(error.what())));
        QFile::remove(path);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> AudioCubit::playKeydown()
{
    return _playTypingSound(_keydown);
}

QCoro::Task<void> AudioCubit::playSpace()
{
    return _playTypingSound(_space);
}

QCoro::Task<void> AudioCubit::playEnter()
{
    return _playTypingSound(_enter);
}

QCoro::Task<void> AudioCubit::_playTypingSound(TypingSound& sound)
{
    // The sound is a member of the cubit, so the reference dies with it: self is tested after each
    // wait before the sound is touched, in the handler too.
    QPointer<AudioCubit> self(this);
    try {
        auto stopped = sound.player->stop();
        co_await stopped;
        if (!self)
            co_return;
        auto started = sound.player->play(AudioSource::asset(sound.asset));
        co_await started;
        if (self)
            sound.failing = false;
    } catch (...) {
        if (!self)
            co_return;
        // A broken sound would fail at every key. The first failure is logged with its exception
        // and the following ones through errorWithoutReport(), until a success clears the flag:
        // three failures in a row give one of the former and two of the latter.
        if (std::exchange(sound.failing, true))
            Logger::errorWithoutReport(sound.errorMessage);
        else
            Logger::error(sound.errorMessage, std::current_exception());
    }
}

void AudioCubit::toggleSoundEffect(std::optional<bool> on)
{
    // Without a value the switch flips; with one it is set to that value, whatever it was before.
    emitState(state().copyWith(on.value_or(!state().isSoundEffectOn)));
}
