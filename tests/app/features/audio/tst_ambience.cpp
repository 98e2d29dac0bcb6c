// The ambience over a start-up with fake players and the stand-in service:
// what the state holder publishes and when, the typing sounds, the downloads
// of the recordings, and the dialog with its white-noise chips.
#include "app/features/audio/audio_cubit.h"
#include "app/features/audio/widgets/sound_effect_dialog.h"
#include "app/features/audio/widgets/white_noise_field.h"
#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/host_window.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "support/app/app_fixture.h"
#include "support/app/critical_lines.h"
#include "support/stand_in_service.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

// The player's name as the fake audio logs it. It starts the log lines that are counted and
// compared, and names the player that is made to fail.
const QString kWhiteNoise = QStringLiteral("white_noise_player");

// Reads a recording from the source tree, found through an environment variable, for a
// byte-by-byte comparison with the downloaded file. A file that cannot be opened gives an empty
// array, which does not match a real download.
QByteArray servedRecording(const QString& name)
{
    QFile file(qEnvironmentVariable("PENMOOR_SOURCE_DIR") +
               QStringLiteral("/testing/service/content/sound/") + name + QStringLiteral(".mp3"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a file where the cubit looks for a recording, without going through a download. The few
// bytes are enough for it to count as there, since the fake player needs no real sound. The folder
// is made first because opening a QFile does not create it.
void putRecording(const QString& name)
{
    const QString path = AudioCubit::whiteNoisePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ID3 made up");
}

// The files of the recordings' folder, whatever their names.
QStringList recordingFiles()
{
    // Hidden files are listed too, so that a leftover part of a download shows under a dotted name
    // as well. A folder that does not exist gives an empty list.
    return QDir(Global::applicationDocumentPath + QStringLiteral("/white_noises"))
        .entryList(QDir::Files | QDir::Hidden);
}

// Finds a button by its object name, which does not change with the language as its label does;
// null when the dialog has none.
QPushButton* buttonIn(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// The service runs for the whole class, while the app and its window are built anew for each test,
// so tests may change the audio state freely. What the user would see is gathered in _seen, what
// the players were told in log(), and what went over the network in contentRequests(); the tests
// compare these three with the published state.
class TestAmbience : public QObject {
    Q_OBJECT

    StandInService _service;
    std::unique_ptr<AppFixture> _app;
    std::unique_ptr<HostWindow> _window;
    // Loading card and notices in the order they appeared. Joined with blanks, a successful
    // download reads "[ ] success:downloadSuccess", so one comparison covers both the outcome and
    // the card closing before the notice.
    QStringList _seen;

    AudioCubit& audio() { return _app->get<AudioCubit>(); }
    // A reference to the fake's own list, so a test can clear it midway and compare just what
    // follows. It is valid until cleanup() drops the app.
    QStringList& log() { return _app->audio.log(); }

    // Opens the dialog the way the writing screen does and waits for its chips.
    WhiteNoiseField* openDialog()
    {
        // Null stands for three failures: the dialog did not open, it holds no field, or its chips
        // were still being built when the wait ran out. Callers verify the pointer before using
        // it.
        if (!SoundEffectDialog::open())
            return nullptr;
        auto* field = _window->window->findChild<WhiteNoiseField*>();
        if (!field || !QTest::qWaitFor([field] { return !field->isBuilding(); }))
            return nullptr;
        return field;
    }
    // Searches the present chips by name and gives null when there is none. Tests look a chip up
    // again after a download or a tap instead of keeping a pointer across a rebuild of the field.
    static WhiteNoiseChip* chip(WhiteNoiseField* field, const QString& name)
    {
        for (WhiteNoiseChip* chip : field->chips())
            if (chip->name() == name)
                return chip;
        return nullptr;
    }
    // Null while no confirmation is shown, so the same call is polled both for its appearing and
    // for its closing.
    ConfirmDialog* confirmation() const { return _window->window->findChild<ConfirmDialog*>(); }
    // The paths asked of the content server, in order and with repeats. Repeats matter: they tell
    // a second fetch from a recording that was found on disk.
    QStringList contentRequests() const
    {
        QStringList paths;
        for (const QJsonValue& request : _service.requests(QStringLiteral("content")))
            paths << request.toObject().value(QStringLiteral("path")).toString();
        return paths;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        // Points the app's settings at the running service, so it has to follow a successful
        // start.
        _service.applyToAppSettings();
    }

    void init()
    {
        // Tests compare the requests with exact lists and inject failures by count, so the service
        // must not carry either over from the test before.
        QVERIFY(_service.reset());
        _app = std::make_unique<AppFixture>();
        _app->start();
        // A process-wide flag that offline rows switch off; it is set here again so that the next
        // test starts online.
        Global::isConnected = true;
        _window = std::make_unique<HostWindow>();
        _seen.clear();
        // The notices arrive as translated text. The table turns the known ones back into keys,
        // which keeps the expected strings free of wording.
        const UxLocalizations l10n;
        // Notices by their message key, and the loading card as "[" and "]".
        const QHash<QString, QString> keys{{l10n.deviceOffline(), "deviceOffline"},
                                           {l10n.storagePermission(), "storagePermission"},
                                           {l10n.downloadError(), "downloadError"},
                                           {l10n.downloadSuccess(), "downloadSuccess"}};
        connect(_window->host, &DialogHost::toastShown, this,
                [this, keys](const QString& message, ToastType type) {
                    // The part before the first dot of the type's text is dropped, leaving for
                    // example "success" or "fail". A message that is not in the table is kept in
                    // full, so an unexpected notice shows up readably in a failed comparison.
                    _seen << toString(type).section(u'.', 1) + u':' + keys.value(message, message);
                });
        connect(_window->host, &DialogHost::loadingShownChanged, this,
                [this](bool shown) { _seen << QString::fromLatin1(shown ? "[" : "]"); });
    }

    void cleanup()
    {
        // The window goes first, since its dialogs show the state of a cubit that belongs to the
        // app. The settings are applied again because some rows append "/elsewhere" to the content
        // server's address.
        _window.reset();
        _app.reset();
        _service.applyToAppSettings();
    }

    // A fresh start: "rain" is current, nothing plays, the typing sounds are
    // off; switching the white noise on with nothing downloaded plays
    // nothing, the switch falls back to "off" and the writer is asked
    // whether to download the recording (here: not now).
    void aFreshStartPlaysNothingUntilARecordingIsThere()
    {
        // The default state is the reference here: an app that has just started must equal an
        // AudioState built from nothing.
        QCOMPARE(audio().state(), AudioState{});
        QCOMPARE(audio().state().whiteNoise, QStringLiteral("rain"));
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QStringList names;
        for (WhiteNoiseChip* chip : field->chips()) {
            names << chip->name();
            QVERIFY2(!chip->isAvailable(), qPrintable(chip->name()));
            QCOMPARE(chip->isChecked(), chip->name() == u"rain");
        }
        // The order is checked along with the names, so moving a recording in the list means
        // changing it here too.
        QCOMPARE(names, QStringList({"rain", "stream", "ocean", "waves", "stream2", "train",
                                     "underwater", "fan", "dryer", "whitenoise", "thunderstorm",
                                     "bird", "bird2", "restaurant", "office", "rain2"}));
        QCOMPARE(chip(field, "whitenoise")->text(), UxLocalizations().pureWhiteNoise());
        QVERIFY(!field->toggle()->isOn());

        // Watching starts before the click, so a count of zero at the end also rules out a brief
        // "playing" that was taken back, which comparing the final state would miss.
        QSignalSpy changes(&audio(), &StateHolder::changed);
        QTest::mouseClick(field->toggle(), Qt::LeftButton);
        QTRY_VERIFY(!field->toggle()->isOn());
        QTRY_VERIFY(confirmation());
        QCOMPARE(confirmation()->accessibleName(), UxLocalizations().whiteNoiseNotDownloaded());
        QTest::mouseClick(buttonIn(confirmation(), "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(!confirmation());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(_app->audio.count(kWhiteNoise + " play"), 0);
        QCOMPARE(audio().state().status, AudioStatus::stopped);
        QVERIFY(!field->toggle()->isOn());
        QVERIFY(contentRequests().isEmpty());
    }

    // The switch of a recording not yet downloaded says so and offers its
    // download, through the steps of a chip's download; once it is there it
    // plays and the switch stands on "on".
    void theSwitchOffersTheCurrentRecordingsDownload_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("plays");
        QTest::newRow("downloaded") << true << true << "[ ] success:downloadSuccess" << true;
        // The address with "/elsewhere" added leads nowhere on the service, so the download starts
        // and fails: the card opens and closes, then the notice follows.
        QTest::newRow("not on the server") << true << false << "[ ] fail:downloadError" << false;
        // Being offline is noticed before the loading card opens, hence no brackets in the
        // expected text.
        QTest::newRow("offline") << false << true << "info:deviceOffline" << false;
    }
    void theSwitchOffersTheCurrentRecordingsDownload()
    {
        QFETCH(bool, online);
        QFETCH(bool, served);
        QFETCH(QString, expected);
        QFETCH(bool, plays);
        Global::isConnected = online;
        if (!served) {
            AppSettings settings = AppSettings::current();
            settings.contentServer += QStringLiteral("/elsewhere");
            AppSettings::setCurrent(settings);
        }
        putRecording("ocean"); // another recording there changes nothing
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QTest::mouseClick(field->toggle(), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        // The question is still open and nothing has been downloaded, so the switch must already
        // have gone back to "off".
        QVERIFY(!field->toggle()->isOn());
        QStringList texts;
        for (QLabel* label : confirmation()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(UxLocalizations().whiteNoiseNotDownloaded()));
        QTest::mouseClick(buttonIn(confirmation(), "confirmButton"), Qt::LeftButton);
        // The notice is awaited first, then the card's closing and the rebuilding of the chips.
        // Reading the chips earlier could meet them in their old state.
        QTRY_COMPARE(_seen.join(u' '), expected);
        QTRY_VERIFY(!_window->host->isLoadingShown());
        QTRY_VERIFY(!field->isBuilding());
        QCOMPARE(audio().checkWhiteNoise("rain"), plays);
        QCOMPARE(audio().state().whiteNoise, QStringLiteral("rain"));
        QCOMPARE(audio().state().status, plays ? AudioStatus::playing : AudioStatus::stopped);
        // The published state is compared directly above, while the switch is given time to catch
        // up with it.
        QTRY_COMPARE(field->toggle()->isOn(), plays);
        QCOMPARE(chip(field, "rain")->isAvailable(), plays);
        QCOMPARE(_app->audio.count(kWhiteNoise + " play"), plays ? 1 : 0);
        if (plays)
            QCOMPARE(log().last(), kWhiteNoise + " play " + AudioCubit::whiteNoisePath("rain"));
    }

    // "playing" comes once the player has the recording loaded; a stop or
    // another start while it loads wins over it.
    void playingIsPublishedOnlyOnceTheRecordingLoaded()
    {
        putRecording("ocean");
        putRecording("rain");
        // While held, the fake player takes the play call but does not report the recording as
        // loaded until release(), which keeps the loading phase open for as long as the checks
        // need.
        _app->audio.setHold(true);
        // Not awaited, because the call cannot end while the player is held; waiting for it here
        // would block the release below.
        fireAndForget(audio().playWhiteNoise("ocean"));
        QTRY_COMPARE(log(),
                     QStringList({kWhiteNoise + " stop", kWhiteNoise + " loop",
                                  kWhiteNoise + " play " + AudioCubit::whiteNoisePath("ocean")}));
        // The log already has the play call, so this shows that asking the player to play is not
        // what publishes "playing".
        QCOMPARE(audio().state().status, AudioStatus::stopped);
        _app->audio.release();
        QTRY_COMPARE(audio().state().status, AudioStatus::playing);
        QCOMPARE(audio().state().whiteNoise, QStringLiteral("ocean"));

        // Switched off while "rain" still loads: it stays off, on "ocean".
        fireAndForget(audio().playWhiteNoise("rain"));
        // The second play call proves that "rain" has reached the player, so the stop below falls
        // into its loading and not before it.
        QTRY_COMPARE(_app->audio.count(kWhiteNoise + " play"), 2);
        audio().stop();
        QCOMPARE(log().last(), kWhiteNoise + " stop");
        _app->audio.setHold(false);
        _app->audio.release();
        // Waits until the late load of "rain" has been let through as well. Without this the
        // checks below could pass simply because nothing had arrived yet.
        QTRY_COMPARE(_app->audio.released(), 2);
        QCOMPARE(audio().state().status, AudioStatus::stopped);
        // The name is published together with "playing", so a start that was overtaken by a stop
        // leaves the former recording current.
        QCOMPARE(audio().state().whiteNoise, QStringLiteral("ocean"));
    }

    // The failure stays inside playWhiteNoise(): the awaited call still ends, nothing is
    // published, and the trace it leaves is a critical line in the log.
    void aPlayerThatFailsLeavesTheState()
    {
        putRecording("ocean");
        testsupport::CriticalLines lines;
        _app->audio.failing() << kWhiteNoise;
        QSignalSpy changes(&audio(), &StateHolder::changed);
        testsupport::waitFor(audio().playWhiteNoise("ocean"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(audio().state(), AudioState{});
        QVERIFY(lines.seen().join(u'\n').contains(QStringLiteral("playWhiteNoise error")));
    }

    // A state equal to the current one is not published: playing the
    // recording that plays restarts it without a change, and so on.
    void equalStatesAreNotPublishedAgain()
    {
        putRecording("rain");
        QSignalSpy changes(&audio(), &StateHolder::changed);
        // Without a name the current recording is played, here "rain". The one change is the
        // status going from stopped to playing.
        testsupport::waitFor(audio().playWhiteNoise());
        QCOMPARE(changes.count(), 1);
        testsupport::waitFor(audio().playWhiteNoise("rain"));
        // Two play calls against one change: the player really was started again, although the
        // state stayed equal.
        QCOMPARE(_app->audio.count(kWhiteNoise + " play"), 2);
        QCOMPARE(changes.count(), 1);
        audio().stop();
        audio().stop();
        // The first stop is the second change; the next stop finds the state already stopped and
        // adds none.
        QCOMPARE(changes.count(), 2);
        audio().toggleSoundEffect(true);
        audio().toggleSoundEffect(true);
        QCOMPARE(changes.count(), 3);
        // Without an argument the typing sounds are flipped, here from on to off.
        audio().toggleSoundEffect();
        QCOMPARE(audio().state().isSoundEffectOn, false);
        // An empty name with an empty current name does nothing at all.
        QCOMPARE(audio().checkWhiteNoise(QString()), true);
    }

    // Each typing sound stops and starts its own player; one that cannot
    // play is reported once, logged on every key, and typing goes on.
    void typingSoundsRestartTheirOwnPlayer()
    {
        testsupport::waitFor(audio().playKeydown());
        testsupport::waitFor(audio().playSpace());
        testsupport::waitFor(audio().playEnter());
        QCOMPARE(log(),
                 QStringList({"key_down_player stop", "key_down_player play sounds/keydown.wav",
                              "space_player stop", "space_player play sounds/space.wav",
                              "enter_player stop", "enter_player play sounds/enter.wav"}));
        // The players are given the paths without a prefix; the files themselves are compiled in
        // as resources, where ":/" finds them. A renamed sound would otherwise go unnoticed, as
        // the fake player opens no file.
        for (const QString& asset :
             {AudioCubit::keydownAsset, AudioCubit::spaceAsset, AudioCubit::enterAsset})
            QVERIFY2(QFile::exists(QStringLiteral(":/") + asset), qPrintable(asset));

        int reports = 0;
        // The reporter writes to a local counter by reference, so it is replaced by an empty one
        // at the end of the test, before the counter goes away.
        Logger::setReporter([&reports](const QString&, const QString&,
                                       const std::optional<QString>&) { ++reports; });
        testsupport::CriticalLines lines;
        _app->audio.failing() << QStringLiteral("key_down_player");
        for (int i = 0; i < 3; ++i)
            testsupport::waitFor(audio().playKeydown());
        testsupport::waitFor(audio().playSpace());
        // Three failed keys give three log lines but one report, so a broken player cannot flood
        // the reports while someone types.
        QCOMPARE(lines.seen().filter(QStringLiteral("playKeydown error")).size(), 3);
        QCOMPARE(reports, 1);
        _app->audio.failing().clear();
        // A sound that plays again ends the silence: the failure after it counts as a new one and
        // brings the reports from one to two.
        testsupport::waitFor(audio().playKeydown());
        _app->audio.failing() << QStringLiteral("key_down_player");
        testsupport::waitFor(audio().playKeydown());
        QCOMPARE(reports, 2);
        Logger::setReporter({});
    }

    // A recording counts only when the whole file came with a success: a
    // 404 or a cut transfer leaves nothing, not even a part.
    void aRecordingIsLoadedOnlyWhenItCameWhole()
    {
        QVERIFY(!audio().checkWhiteNoise("rain"));
        QVERIFY(testsupport::waitFor(audio().loadWhiteNoise("rain")));
        QFile file(AudioCubit::whiteNoisePath("rain"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), servedRecording("rain"));
        QVERIFY(audio().checkWhiteNoise("rain"));
        QCOMPARE(AudioCubit::whiteNoisePath("rain"),
                 _app->dataFolder() + QStringLiteral("/white_noises/rain.mp3"));
        // Already there: no second request.
        QVERIFY(testsupport::waitFor(audio().loadWhiteNoise("rain")));
        QCOMPARE(contentRequests(), QStringList({"/sound/rain.mp3"}));

        // A name the service does not have: the answer is a 404, and load reports false without
        // leaving a file.
        QVERIFY(!testsupport::waitFor(audio().loadWhiteNoise("nosuch")));
        // The transfer is cut on every try, so a repeated attempt could not quietly succeed and
        // hide the check.
        QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry,
                                       "/sound/stream.mp3",
                                       QStringLiteral("content")));
        QVERIFY(!testsupport::waitFor(audio().loadWhiteNoise("stream")));
        // The list holds the one good recording, so neither the 404 nor the cut transfer left a
        // file behind, be it whole or in part.
        QCOMPARE(recordingFiles(), QStringList({"rain.mp3"}));
        // A name that would leave the folder reaches neither disk nor network.
        QVERIFY(!audio().checkWhiteNoise("../rain"));
        QVERIFY(!testsupport::waitFor(audio().loadWhiteNoise("../../escape")));
        for (const QString& path : contentRequests())
            QVERIFY2(!path.contains(u"escape"), qPrintable(path));
    }

    // A success status alone does not make a recording: a body that does not
    // play, or one past the download cap, leaves no file (nor a part of one),
    // and the next attempt fetches it again; the chip says that it failed.
    void aDownloadThatIsNoRecordingLeavesNothing_data()
    {
        QTest::addColumn<QString>("served");
        // Sent with a success status and an audio type, so nothing but the body itself tells that
        // it is no recording.
        QTest::newRow("a web page") << "page";
        QTest::newRow("past the cap, announced") << "oversized";
        QTest::newRow("past the cap, unannounced") << "chunked";
    }
    void aDownloadThatIsNoRecordingLeavesNothing()
    {
        QFETCH(QString, served);
        const QString path = QStringLiteral("/sound/ocean.mp3");
        // The bad page stays in place for both attempts below. The oversized answers are injected
        // for exactly two requests: one for the direct load and one for the download through the
        // chip.
        if (served == u"page")
            QVERIFY(_service.putContent(path, "<!doctype html><html>moved</html>", "audio/mpeg"));
        else
            QVERIFY(_service.injectFailure(served == u"oversized"
                                               ? StandInService::Failure::Oversized
                                               : StandInService::Failure::OversizedStream,
                                           2, path, QStringLiteral("content")));
        QVERIFY(!testsupport::waitFor(audio().loadWhiteNoise("ocean")));
        QVERIFY(!audio().checkWhiteNoise("ocean"));
        QCOMPARE(recordingFiles(), QStringList());

        // The second attempt goes through the dialog, to show that the failure reaches the user
        // and that the chip stays unavailable.
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QTest::mouseClick(chip(field, "ocean"), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        QTest::mouseClick(buttonIn(confirmation(), "confirmButton"), Qt::LeftButton);
        QTRY_COMPARE(_seen.join(u' '), QStringLiteral("[ ] fail:downloadError"));
        QTRY_VERIFY(!field->isBuilding());
        QVERIFY(!chip(field, "ocean")->isAvailable());
        QCOMPARE(recordingFiles(), QStringList());
        // Two attempts, two requests: the first failure was not remembered as a recording that is
        // there, and neither attempt asked more than once.
        QCOMPARE(contentRequests(), QStringList({path, path}));
        QCOMPARE(audio().state().status, AudioStatus::stopped);
    }

    // A chip of a recording not yet downloaded: the download sequence with
    // its outcome, what the chip then shows and whether the recording plays.
    void aChipDownloadsItsRecording_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("grants");
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("confirmed online")
            << true << true << true << true << "[ ] success:downloadSuccess" << true;
        QTest::newRow("not on the server (404)")
            << true << true << false << true << "[ ] fail:downloadError" << false;
        QTest::newRow("offline") << false << true << true << true << "info:deviceOffline" << false;
        // Permission is asked before the loading card opens, so a refusal shows a notice and no
        // brackets.
        QTest::newRow("permission refused")
            << true << false << true << true << "info:storagePermission" << false;
        QTest::newRow("cancelled") << true << true << true << false << "" << false;
    }
    void aChipDownloadsItsRecording()
    {
        QFETCH(bool, online);
        QFETCH(bool, grants);
        QFETCH(bool, served);
        QFETCH(bool, confirm);
        QFETCH(QString, expected);
        QFETCH(bool, downloaded);
        Global::isConnected = online;
        // The fake permission answers with this value and counts how often it was asked, which is
        // compared at the end.
        _app->storagePermission->grants = grants;
        if (!served) {
            AppSettings settings = AppSettings::current();
            settings.contentServer += QStringLiteral("/elsewhere");
            AppSettings::setCurrent(settings);
        }
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QTest::mouseClick(chip(field, "ocean"), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        QStringList texts;
        for (QLabel* label : confirmation()->findChildren<QLabel*>())
            texts << label->text();
        // A tapped chip asks with a text of its own, other than the one shown when the switch
        // finds its recording missing.
        QVERIFY(texts.contains(UxLocalizations().whiteNoiseDownloadConfirm()));
        QTest::mouseClick(buttonIn(confirmation(), confirm ? "confirmButton" : "cancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY(!confirmation());
        // A cancelled download has no notice to wait for; the closing of the confirmation is its
        // last visible step.
        if (!expected.isEmpty())
            QTRY_COMPARE(_seen.join(u' '), expected);
        QTRY_VERIFY(!_window->host->isLoadingShown());
        QTRY_VERIFY(!field->isBuilding());
        QCOMPARE(audio().checkWhiteNoise("ocean"), downloaded);
        QCOMPARE(chip(field, "ocean")->isAvailable(), downloaded);
        QCOMPARE(chip(field, "ocean")->isChecked(), downloaded);
        // The tapped recording becomes current only with a finished download; in the other rows
        // "rain" stays current and "ocean" unchecked.
        QCOMPARE(audio().state().whiteNoise, downloaded ? "ocean" : "rain");
        QCOMPARE(audio().state().status, downloaded ? AudioStatus::playing : AudioStatus::stopped);
        QCOMPARE(field->toggle()->isOn(), downloaded);
        QCOMPARE(_app->audio.count(kWhiteNoise + " play"), downloaded ? 1 : 0);
        QCOMPARE(recordingFiles(), downloaded ? QStringList({"ocean.mp3"}) : QStringList());
        // The steps run in the order confirm, connection, permission, request, and each one that
        // fails ends the rest. Offline gives no question and no request, a refused permission one
        // question and no request, and a 404 one of both.
        const bool asked = online && confirm;
        QCOMPARE(_app->storagePermission->asked, asked ? 1 : 0);
        QCOMPARE(contentRequests().size(), asked && grants ? 1 : 0);
    }

    // The dialog that asked for a download has closed when it ends: the
    // recording is there and the notice shows, but nothing starts playing.
    void aDownloadEndingAfterItsDialogClosedPlaysNothing()
    {
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QTest::mouseClick(chip(field, "waves"), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        QTest::mouseClick(buttonIn(confirmation(), "confirmButton"), Qt::LeftButton);
        // Becomes null when the field is destroyed, so its end can be awaited without touching a
        // deleted widget.
        QPointer<WhiteNoiseField> watched(field);
        // Dismissed straight after the confirming click, with no return to the event loop in the
        // test itself, so that the dialog goes while its download is still under way.
        StyledDialog::dismiss();
        QTRY_VERIFY(!watched);
        // The card and the notice belong to the window's host and not to the dialog, so they still
        // appear after it has closed.
        QTRY_COMPARE(_seen.join(u' '), QStringLiteral("[ ] success:downloadSuccess"));
        QVERIFY(audio().checkWhiteNoise("waves"));
        QCOMPARE(_app->audio.count(kWhiteNoise + " play"), 0);
        QCOMPARE(audio().state(), AudioState{});
    }

    // Tapping a downloaded chip plays it, from the start again when it is the
    // one playing; the white noise plays on with the dialog closed, and the
    // dialog opened again shows it.
    void tappingAChipPlaysItsRecording()
    {
        putRecording("rain");
        putRecording("train");
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        QVERIFY(chip(field, "rain")->isAvailable());
        QTest::mouseClick(chip(field, "rain"), Qt::LeftButton);
        QTRY_COMPARE(audio().state().status, AudioStatus::playing);
        QVERIFY(field->toggle()->isOn());
        // The spy and the emptied log begin after the first start, so what they hold comes from
        // the second tap alone.
        QSignalSpy changes(&audio(), &StateHolder::changed);
        log().clear();
        QTest::mouseClick(chip(field, "rain"), Qt::LeftButton);
        QTRY_COMPARE(log(),
                     QStringList({kWhiteNoise + " stop", kWhiteNoise + " loop",
                                  kWhiteNoise + " play " + AudioCubit::whiteNoisePath("rain")}));
        QCOMPARE(changes.count(), 0);
        QVERIFY(chip(field, "rain")->isChecked());

        QTest::mouseClick(chip(field, "train"), Qt::LeftButton);
        QTRY_COMPARE(audio().state().whiteNoise, QStringLiteral("train"));
        // The chip is looked up on each poll and tested for null before use, so a moment without
        // that chip means another try and not a crash.
        QTRY_VERIFY(chip(field, "train") && chip(field, "train")->isChecked());
        QVERIFY(!chip(field, "rain")->isChecked());

        StyledDialog::dismiss();
        // The first field must be gone before the dialog is opened again, or the search by type
        // could find the old one.
        QTRY_VERIFY(!_window->window->findChild<WhiteNoiseField*>());
        QCOMPARE(audio().state().status, AudioStatus::playing);
        field = openDialog();
        QVERIFY(field);
        QVERIFY(field->toggle()->isOn());
        QVERIFY(chip(field, "train")->isChecked());
        // Off and on again: the same recording.
        QTest::mouseClick(field->toggle(), Qt::LeftButton);
        QTRY_COMPARE(audio().state().status, AudioStatus::stopped);
        QTest::mouseClick(field->toggle(), Qt::LeftButton);
        QTRY_COMPARE(audio().state().status, AudioStatus::playing);
        // Switching back on plays the recording chosen last, "train", and not the default "rain".
        QCOMPARE(log().last(), kWhiteNoise + " play " + AudioCubit::whiteNoisePath("train"));
    }

    // The typing-sound switch sets the state and follows it; every control
    // has a name and a role for a screen reader.
    void theDialogsControlsAreNamedAndFollowTheState()
    {
        WhiteNoiseField* field = openDialog();
        QVERIFY(field);
        auto* dialog = _window->window->findChild<SoundEffectDialog*>();
        QVERIFY(dialog);
        AnimatedSwitch* typing = dialog->soundEffectField()->control();
        QTest::mouseClick(typing, Qt::LeftButton);
        // Checked without waiting: the click sets the state at once, and the change made in code
        // two lines on must reach the switch just as directly.
        QVERIFY(audio().state().isSoundEffectOn);
        audio().toggleSoundEffect(false);
        QVERIFY(!typing->isOn());

        const UxLocalizations l10n;
        QAccessibleInterface* typingAccess = QAccessible::queryAccessibleInterface(typing);
        QCOMPARE(typingAccess->text(QAccessible::Name), l10n.keyboadSoundEffect());
        QAccessibleInterface* toggleAccess = QAccessible::queryAccessibleInterface(field->toggle());
        QCOMPARE(toggleAccess->text(QAccessible::Name), l10n.whiteNoise());
        // Both switches must present themselves alike to a screen reader, whatever the shared role
        // is.
        QCOMPARE(toggleAccess->role(), typingAccess->role());
        for (WhiteNoiseChip* chip : field->chips()) {
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(chip);
            QVERIFY(access);
            QCOMPARE(access->text(QAccessible::Name), chip->text());
            QVERIFY(access->role() == QAccessible::CheckBox ||
                    access->role() == QAccessible::Button ||
                    access->role() == QAccessible::PushButton);
            QVERIFY(access->state().checkable);
            // The accessible state's flags are bit-fields, to which QCOMPARE cannot bind a
            // reference; the conversion gives it a plain bool of the same type as isChecked().
            QCOMPARE(bool(access->state().checked), chip->isChecked());
        }
    }
};

QTEST_MAIN(TestAmbience)
#include "tst_ambience.moc"
