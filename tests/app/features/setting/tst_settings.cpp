// The settings in the program's window over the stand-in service: the
// settings window opened from the title bar's panel and by Ctrl+Alt+K, each
// of its changes stored, sent when it travels with the account, shown by the
// open page and confirmed; the snapshot interval taken on Enter only; the
// background picture imported byte for byte; the language, the system theme
// and the sign-out.
#include "../../shell/shell_fixture.h"

#include "app/core/images/image_check.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/setting/pages/setting_dialog.h"
#include "app/features/setting/setting_changes.h"
#include "app/features/setting/widgets/setting_entry.h"
#include "app/features/setting/widgets/setting_panel.h"
#include "app/features/setting/widgets/styled_editor_background_field.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/pending_page_save.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/messages_all.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/styled_elevated_button.h"
#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/controls/segmented_toggle.h"
#include "app/widgets/controls/side_tab_view.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "app/widgets/fields/styled_toggle_field.h"
#include "domain/usecases/sync/live_sync_stack.h"
#include "support/append_only_folder.h"
#include "support/fake_scheduler.h"
#include "support/image_fixtures.h"
#include "support/refusing_vfs.h"
#include "support/task_wait.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <tuple>

using testsupport::FakeScheduler;
using testsupport::StandInService;

namespace {

// The texts a shown widget of the window still holds that only the table of
// the language left behind has: after a switch nothing may show them.
QStringList textsLeftFrom(const MessageLookup& previous, const MessageLookup& current,
                          QWidget* window)
{
    QSet<QString> english;
    for (const MessageEntry& entry : previous.messages()) {
        if (entry.function || entry.text.empty())
            continue;
        const MessageEntry* now = current.find(entry.key);
        if (!now || now->text != entry.text)
            english.insert(QString::fromUtf16(entry.text.data(), qsizetype(entry.text.size())));
    }
    QStringList left;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A toast already shown keeps its words while it fades.
        if (!widget->isVisible() || widget->objectName() == u"toast")
            continue;
        QStringList shown{widget->toolTip(), widget->accessibleName()};
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown << button->text();
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            shown << line->placeholderText();
        for (const QString& text : shown)
            if (english.contains(text))
                left << QStringLiteral("%1 %2: \"%3\"")
                            .arg(QString::fromLatin1(widget->metaObject()->className()),
                                 widget->objectName(), text);
    }
    return left;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QStringList texts(const QSignalSpy& toasts)
{
    QStringList shown;
    for (const QList<QVariant>& toast : toasts)
        shown << toast.at(0).toString();
    return shown;
}

// The bodies of the desktop-setting updates the stand-in received.
QList<QJsonObject> sentSettings(const StandInService& service)
{
    QList<QJsonObject> bodies;
    const QString path = QStringLiteral("/users/%1/desktop-setting").arg(service.demoUserId());
    for (const QJsonValue& request : service.requests(QStringLiteral("api"), path)) {
        const QJsonObject r = request.toObject();
        if (r.value(QStringLiteral("method")).toString() == u"POST")
            bodies << QJsonDocument::fromJson(r.value(QStringLiteral("body")).toString().toUtf8())
                          .object();
    }
    return bodies;
}

// The desktop setting the stand-in holds for the demo account.
QJsonObject accountSetting(const StandInService& service)
{
    for (const QJsonValue& account : service.state().value(QStringLiteral("accounts")).toArray())
        if (account.toObject().value(QStringLiteral("_id")).toString() == service.demoUserId())
            return account.toObject().value(QStringLiteral("desktopSetting")).toObject();
    return {};
}

// The profile as the store holds it.
Profile storedProfile(ShellFixture& shell)
{
    return testsupport::waitFor(shell.app.get<ProfileCubit>().getProfile());
}

QByteArray jpegBytes()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0xFF70C1B3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    StandInService _service;
    QTemporaryDir _pictures;

    // The writing screen of the signed-in demo, its page in the editor, its
    // sync ticking only when a test says so.
    std::unique_ptr<ShellFixture> openWriting()
    {
        auto shell = std::make_unique<ShellFixture>();
        shell->app.scheduler = std::make_shared<FakeScheduler>();
        if (!shell->openSignedIn(_service))
            return nullptr;
        WritingScreen* screen = writingScreen(*shell);
        if (!screen || !QTest::qWaitFor([&] { return screen->bodyState() == u"editor"; }))
            return nullptr;
        return shell;
    }

    static WritingScreen* writingScreen(ShellFixture& shell)
    {
        return shell.find<WritingScreen>(QStringLiteral("writingScreen"));
    }

    // Stores preferences as if the account had sent them, before the dialog opens.
    static void storeSetting(ShellFixture& shell, const std::optional<DesktopSetting>& setting)
    {
        auto& profiles = shell.app.get<ProfileCubit>();
        Profile profile = profiles.state();
        profile.desktopSetting = setting;
        profiles.updateProfile(ProfileParams{.profile = profile, .syncToServer = false});
        storedProfile(shell);
    }

    static SettingDialog* openDialog(ShellFixture& shell)
    {
        shell.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        SettingDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = shell.find<SettingDialog>(QStringLiteral("settingDialog"));
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
        // Every database opens on a file system that refuses writes on demand.
        testsupport::RefusingVfs::install();
    }

    void init() { QVERIFY(_service.reset()); }
    void cleanup()
    {
        testsupport::RefusingVfs::install().setMode(testsupport::RefusingVfs::Mode::pass);
    }

    // The stored interval in whole minutes, at least one.
    void snapshotIntervalShows_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("90,000 ms") << 90000 << "1";
        QTest::newRow("150,000 ms") << 150000 << "2";
        QTest::newRow("one minute") << 60000 << "1";
        QTest::newRow("below a minute") << 30000 << "1";
        QTest::newRow("an hour") << 3600000 << "60";
        QTest::newRow("no preferences") << -1 << "1";
    }
    void snapshotIntervalShows()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        auto shell = openWriting();
        QVERIFY(shell);
        storeSetting(*shell, stored < 0
                                 ? std::nullopt
                                 : std::optional(DesktopSetting{.snapshotInterval = stored}));
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QCOMPARE(dialog->snapshotIntervalField()->input()->text(), shown);
    }

    // The unit after the count agrees with it, in either language, from the
    // opening on and while a new count is typed.
    void snapshotIntervalUnit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // the unit after the stored one minute
        QTest::addColumn<QString>("unit");   // after the typed count
        QTest::newRow("en 1") << "en_US"
                              << "1"
                              << "minute"
                              << "minute";
        QTest::newRow("en 2") << "en_US"
                              << "2"
                              << "minute"
                              << "minutes";
        QTest::newRow("en 10") << "en_US"
                               << "10"
                               << "minute"
                               << "minutes";
        QTest::newRow("en empty") << "en_US"
                                  << ""
                                  << "minute"
                                  << "minutes";
        QTest::newRow("zh 1") << "zh_CN"
                              << "1"
                              << "分钟"
                              << "分钟";
        QTest::newRow("zh 2") << "zh_CN"
                              << "2"
                              << "分钟"
                              << "分钟";
    }
    void snapshotIntervalUnit()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, unit);
        auto shell = openWriting();
        QVERIFY(shell);
        shell->app.get<LocaleCubit>().changeLocale(locale);
        QTRY_COMPARE(UxLocalizations().setting(),
                     locale == u"zh_CN" ? QStringLiteral("设置") : QStringLiteral("Settings"));
        storeSetting(*shell, DesktopSetting{.snapshotInterval = 60000});
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        auto* suffix = dialog->snapshotIntervalField()->findChild<QLabel*>("suffixText");
        QVERIFY(suffix);
        QCOMPARE(dialog->snapshotIntervalField()->input()->text(), u"1"_qs);
        QCOMPARE(suffix->text(), opened);
        QLineEdit* input = dialog->snapshotIntervalField()->input();
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, typed);
        QCOMPARE(suffix->text(), unit);
    }

    // Enter takes the interval: stored, sent and confirmed; typing alone
    // changes nothing; a bad value shows why and stores nothing.
    void snapshotIntervalOnEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("error");
        const UxLocalizations l10n;
        QTest::newRow("3 and Enter") << "3" << true << 180000 << QString();
        QTest::newRow("5 without Enter") << "5" << false << 60000 << QString();
        QTest::newRow("0") << "0" << true << 60000 << l10n.minValueOne();
        QTest::newRow("empty") << "" << true << 60000 << l10n.requiredField();
        // The last minutes whose milliseconds fit 32 bits, and the first past them.
        QTest::newRow("35,791 minutes") << "35791" << true << 2147460000 << QString();
        // Numbers past that are told the range, not that they are no number.
        QTest::newRow("35,792 minutes")
            << "35792" << true << 60000 << l10n.snapshotIntervalRange(35791);
        QTest::newRow("twenty digits, past 64 bits")
            << "99999999999999999999" << true << 60000 << l10n.snapshotIntervalRange(35791);
    }
    void snapshotIntervalOnEnter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(int, stored);
        QFETCH(QString, error);
        auto shell = openWriting();
        QVERIFY(shell);
        storeSetting(*shell, DesktopSetting{});
        QVERIFY(_service.clearRequests());
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        QLineEdit* input = dialog->snapshotIntervalField()->input();
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, typed);
        if (enter)
            QTest::keyClick(input, Qt::Key_Return);

        const bool takes = enter && error.isEmpty();
        QCOMPARE(dialog->snapshotIntervalField()->errorText(), error);
        if (takes) {
            QTRY_VERIFY(texts(toasts).contains(UxLocalizations().updateSuccess()));
            QTRY_COMPARE(sentSettings(_service).size(), 1);
            QCOMPARE(sentSettings(_service)
                         .first()
                         .value(QStringLiteral("snapshotInterval"))
                         .toInteger(),
                     stored);
        }
        QCOMPARE(storedProfile(*shell).desktopSetting->snapshotInterval, stored);
        // The open page's next save keeps its versions at the interval stored now.
        auto& writing = shell->app.get<WritingBloc>();
        QTRY_COMPARE(writing.runningHandlers(), 0);
        StyledDialog::dismiss();
        WritingScreen* screen = writingScreen(*shell);
        QTRY_VERIFY(screen->editor() && screen->bodyState() == u"editor");
        QList<int> intervals;
        const auto watching = connect(
            &writing.pendingSave(), &PendingPageSave::saving, this,
            [&](const PageUpdated& edit) { intervals << edit.snapshotInterval.value_or(-1); });
        QTest::keyClicks(screen->editor()->editor(), QStringLiteral("more"));
        testsupport::waitFor(writing.flushPendingSave());
        disconnect(watching);
        QVERIFY(!intervals.isEmpty());
        QCOMPARE(intervals.last(), stored);
        if (!takes) {
            QVERIFY(toasts.isEmpty());
            QCOMPARE(sentSettings(_service).size(), 0);
        }
    }

    // A new size is stored, sent when online (only stored when not), shown
    // by the open page's title and editor, and confirmed.
    void fontSizeChange_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void fontSizeChange()
    {
        QFETCH(bool, online);
        auto shell = openWriting();
        QVERIFY(shell);
        WritingScreen* screen = writingScreen(*shell);
        QCOMPARE(screen->titleField()->font().pixelSize(), 16);
        if (!online) {
            shell->app.connectivity->set(ConnectivityResult::none);
            QTRY_VERIFY(!Global::isConnected);
        }
        QVERIFY(_service.clearRequests());
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        SegmentedToggle* sizes = dialog->fontSizeField()->control();
        QCOMPARE(sizes->index(), 1); // medium
        // A screen reader hears the chosen size, by its caption.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(sizes);
        QCOMPARE(spoken->text(QAccessible::Name), UxLocalizations().fontSize());
        QCOMPARE(spoken->text(QAccessible::Value), UxLocalizations().medium());
        QTest::mouseClick(sizes, Qt::LeftButton, {}, sizes->optionCentre(2));
        QCOMPARE(spoken->text(QAccessible::Value), UxLocalizations().large());

        // Offline the account has not got it: the writer is told it is kept.
        QTRY_VERIFY(texts(toasts).contains(online ? UxLocalizations().updateSuccess()
                                                  : UxLocalizations().settingKeptUnsent()));
        QVERIFY(!texts(toasts).contains(online ? UxLocalizations().settingKeptUnsent()
                                               : UxLocalizations().updateSuccess()));
        QCOMPARE(storedProfile(*shell).desktopSetting->fontSize, u"large");
        // The open page is built again in the new size, title and text.
        QTRY_COMPARE(screen->titleField()->font().pixelSize(), 18);
        QTRY_VERIFY(screen->editor() && screen->editor()->editor()->font().pixelSize() == 18);
        QCOMPARE(screen->bodyState(), u"editor");
        QTRY_COMPARE(shell->app.get<WritingBloc>().runningHandlers(), 0);
        if (online) {
            QTRY_COMPARE(sentSettings(_service).size(), 1);
            QCOMPARE(sentSettings(_service).first().value(QStringLiteral("fontSize")).toString(),
                     u"large");
        } else {
            QCOMPARE(sentSettings(_service).size(), 0);
        }
        // The dialog keeps its controls as they are.
        QCOMPARE(sizes->index(), 2);
    }

    // The service down for the settings request: the new size stays here,
    // the writer is told it will be sent, and the account gets it at the
    // first cycle of the sync after a restart, or at the next sign-in,
    // without its older size ever coming back. Once the account has it, a
    // size chosen on another computer wins at the next sign-in.
    void aSizeTheAccountDidNotTakeIsKeptAndSent_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("a restart") << true;
        QTest::newRow("a sign-in") << false;
    }
    void aSizeTheAccountDidNotTakeIsKeptAndSent()
    {
        QFETCH(bool, restart);
        auto shell = openWriting();
        QVERIFY(shell);
        const QString path = QStringLiteral("/users/%1/desktop-setting").arg(_service.demoUserId());
        QVERIFY(_service.injectFailure(StandInService::Failure::Unavailable,
                                       StandInService::everyTry, path));
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        SegmentedToggle* sizes = dialog->fontSizeField()->control();
        QTest::mouseClick(sizes, Qt::LeftButton, {}, sizes->optionCentre(3));
        QTRY_VERIFY(texts(toasts).contains(UxLocalizations().settingKeptUnsent()));
        QVERIFY(!texts(toasts).contains(UxLocalizations().updateSuccess()));
        QCOMPARE(storedProfile(*shell).desktopSetting->fontSize, u"extraLarge");
        QCOMPARE(accountSetting(_service).value(QStringLiteral("fontSize")).toString(), u"medium");
        QTRY_COMPARE(shell->app.get<WritingBloc>().runningHandlers(), 0);
        QVERIFY(_service.clearFailures());

        if (restart) {
            QVERIFY(shell->restart());
            QTRY_COMPARE(shell->location(), Routes::writing);
            // The planned times come round until a cycle gets through.
            QVERIFY(shell->syncUntil([&] {
                return accountSetting(_service).value(QStringLiteral("fontSize")).toString() ==
                       u"extraLarge";
            }));
        } else {
            shell->app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
            QTRY_COMPARE(shell->location(), Routes::login);
            shell->signInAsDemo();
            QTRY_COMPARE(shell->location(), Routes::writing);
        }
        QTRY_COMPARE(accountSetting(_service).value(QStringLiteral("fontSize")).toString(),
                     u"extraLarge");
        QCOMPARE(storedProfile(*shell).desktopSetting->fontSize, u"extraLarge");
        WritingScreen* screen = writingScreen(*shell);
        QVERIFY(screen);
        QTRY_COMPARE(screen->titleField()->font().pixelSize(), 20);

        // The account has it: another computer's newer size is the one the
        // next sign-in takes.
        QTemporaryDir otherFolder;
        testsupport::LiveSyncStack other(otherFolder.path(), _service.appSettings());
        QVERIFY(other.signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        const auto changed = testsupport::waitFor(other.users.updateSetting(
            _service.demoUserId(), DesktopSetting{.fontSize = QStringLiteral("small")}));
        QVERIFY(changed.success);
        shell->app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
        QTRY_COMPARE(shell->location(), Routes::login);
        shell->signInAsDemo();
        QTRY_COMPARE(shell->location(), Routes::writing);
        QTRY_COMPARE(storedProfile(*shell).desktopSetting->fontSize, u"small");
    }

    // The family the font catalogue's row stores reaches the open page's
    // title and text; "system" gives both back the interface's own.
    void theOpenPageFollowsTheFontFamily()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        WritingScreen* screen = writingScreen(*shell);
        const QString own = screen->titleField()->font().family();
        SettingChanges changes(shell->app.get<ProfileCubit>(), &shell->app.get<WritingBloc>());
        changes.changeDesktopSetting([](DesktopSetting& s) { s.fontFamily = u"DejaVu Serif"_qs; },
                                     true);
        QTRY_COMPARE(screen->titleField()->font().family(), u"DejaVu Serif");
        QTRY_VERIFY(screen->editor() &&
                    screen->editor()->editor()->font().family() == u"DejaVu Serif");
        changes.changeDesktopSetting([](DesktopSetting& s) { s.fontFamily = u"system"_qs; }, true);
        QTRY_COMPARE(screen->titleField()->font().family(), own);
        QTRY_COMPARE(shell->app.get<WritingBloc>().runningHandlers(), 0);
    }

    // The width and the indent rebuild the open page too; the background
    // redraws only what lies behind it.
    void editorPreferencesReachTheOpenPage()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        WritingScreen* screen = writingScreen(*shell);
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        SegmentedToggle* widths = dialog->editorWidthField()->control();
        const int before = screen->editorPanel()->width();
        QTest::mouseClick(widths, Qt::LeftButton, {}, widths->optionCentre(2));
        QTRY_COMPARE(storedProfile(*shell).desktopSetting->editorWidth, u"full");
        // The window less 80, or the room beside the tool column where the
        // side menu leaves less: no text runs under the column.
        QCOMPARE(screen->editorWidthFor(shell->window()->width()), shell->window()->width() - 80);
        const QWidget* tools = screen->findChild<QWidget*>(QStringLiteral("toolColumn"));
        QVERIFY(tools);
        QTRY_COMPARE(
            screen->editorPanel()->width(),
            std::min(shell->window()->width() - 80, screen->width() - tools->sizeHint().width()));
        QVERIFY(screen->editorPanel()->width() != before);

        click(dialog->autoIndentField()->control());
        QTRY_VERIFY(storedProfile(*shell).desktopSetting->isAutoIndent);
        QTRY_COMPARE(shell->app.get<WritingBloc>().runningHandlers(), 0);
        QCOMPARE(screen->bodyState(), u"editor");
    }

    // The picked picture is kept as "custom.png", byte for byte, and shows
    // behind the page although it is a JPEG; a cancelled pick changes
    // nothing, and a file that is no picture leaves the old one.
    void backgroundImport()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        StyledEditorBackgroundField* field = dialog->backgroundField();
        QVERIFY(!field->importButton());
        SegmentedToggle* choice = field->toggle()->control();
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->optionCentre(1));
        QTRY_COMPARE(storedProfile(*shell).desktopSetting->editorBackground, u"custom");
        QTRY_VERIFY(field->importButton());
        QCOMPARE(field->importButton()->text(), UxLocalizations().import());
        QCOMPARE(field->importButton()->accessibleName(), UxLocalizations().import());

        // Cancelled: no file, no message.
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        shell->app.openDialog->answer = std::nullopt;
        click(field->importButton());
        QTRY_COMPARE(shell->app.openDialog->groups.size(), 1);
        QCOMPARE(shell->app.openDialog->groups.first().extensions,
                 QStringList({u"png"_qs, u"jpg"_qs, u"jpeg"_qs}));
        QCOMPARE(shell->app.openDialog->groups.first().label, UxLocalizations().images());
        QTest::qWait(0);
        QVERIFY(!QFile::exists(EditorBackground::customFilePath()));
        QVERIFY(toasts.isEmpty());

        const QByteArray jpeg = jpegBytes();
        const QString picked = shell->app.dir.filePath(QStringLiteral("holiday.jpg"));
        {
            QFile file(picked);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(jpeg);
        }
        shell->app.openDialog->answer = picked;
        click(field->importButton());
        QTRY_VERIFY(texts(toasts).contains(UxLocalizations().importSuccess()));
        QCOMPARE(fileBytes(EditorBackground::customFilePath()), jpeg);
        QTRY_COMPARE(field->importButton()->text(), UxLocalizations().change());
        // Behind the open page at once, read as the JPEG it is.
        auto* scaffold = shell->window()->findChild<DesktopMainScaffold*>();
        QVERIFY(scaffold);
        QTRY_VERIFY(scaffold->hasBackgroundPicture());
        // The area over it lets it show through; filled with its own colour,
        // the area covers what is under it (so the window under it is not
        // painted again with every line it paints).
        auto* area = scaffold->findChild<QWidget*>(QStringLiteral("mainArea"));
        QVERIFY(area);
        QVERIFY(!area->testAttribute(Qt::WA_OpaquePaintEvent));

        // Not a picture, or a JPEG cut short (it decodes with a grey lower
        // half): the old one stays.
        const auto pickFile = [&shell](const QString& name, const QByteArray& bytes) {
            const QString path = shell->app.dir.filePath(name);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            shell->app.openDialog->answer = path;
        };
        // The message says why.
        const QList<std::tuple<QString, QByteArray, QString>> refused{
            {QStringLiteral("notes.png"), QByteArray("not a picture"),
             UxLocalizations().pictureNotAnImage()},
            {QStringLiteral("cut.jpg"), testsupport::cutShort(testsupport::imageBytes("JPEG")),
             UxLocalizations().pictureDamaged()}};
        for (const auto& [name, bytes, why] : refused) {
            pickFile(name, bytes);
            toasts.clear();
            click(field->importButton());
            QTRY_VERIFY(texts(toasts).contains(why));
            QCOMPARE(fileBytes(EditorBackground::customFilePath()), jpeg);
            QVERIFY(scaffold->hasBackgroundPicture());
        }

        // A whole picture that cannot be put in place leaves the old one.
        pickFile(QStringLiteral("other.png"), testsupport::imageBytes("PNG"));
        toasts.clear();
        {
            const testsupport::AppendOnlyFolder locked(
                QFileInfo(EditorBackground::customFilePath()).absolutePath());
            if (locked.active()) {
                SettingChanges changes(shell->app.get<ProfileCubit>(), nullptr);
                bool failed = false;
                try {
                    testsupport::waitFor(changes.importBackground());
                } catch (const std::exception&) {
                    failed = true;
                }
                QVERIFY(failed);
            }
        }
        QCOMPARE(fileBytes(EditorBackground::customFilePath()), jpeg);
        QVERIFY(!texts(toasts).contains(UxLocalizations().importSuccess()));
        QVERIFY(scaffold->hasBackgroundPicture());

        // Back to the default: the picture goes from behind the page, the button from the field.
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->optionCentre(0));
        QTRY_VERIFY(!scaffold->hasBackgroundPicture());
        QVERIFY(area->testAttribute(Qt::WA_OpaquePaintEvent));
        QTRY_VERIFY(!field->importButton());
    }

    // A camera's photo of 80 megapixels is taken as it is and shown behind
    // the page scaled down to cover the screen, never decoded whole (which
    // Qt's allocation limit, lowered here to 32 MB, would refuse).
    void largeBackgroundImport_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("JPEG") << QByteArray("JPEG");
        QTest::newRow("PNG") << QByteArray("PNG");
    }
    void largeBackgroundImport()
    {
        QFETCH(QByteArray, format);
        const QString picked = testsupport::largePicture(_pictures.path(), format);
        QVERIFY(!picked.isEmpty());
        auto shell = openWriting();
        QVERIFY(shell);
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        StyledEditorBackgroundField* field = dialog->backgroundField();
        SegmentedToggle* choice = field->toggle()->control();
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->optionCentre(1));
        QTRY_VERIFY(field->importButton());
        const testsupport::AllocationLimit limit(32);
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        shell->app.openDialog->answer = picked;
        click(field->importButton());
        QTRY_VERIFY(texts(toasts).contains(UxLocalizations().importSuccess()));
        QCOMPARE(fileBytes(EditorBackground::customFilePath()), fileBytes(picked));
        auto* scaffold = shell->window()->findChild<DesktopMainScaffold*>();
        QVERIFY(scaffold);
        QTRY_VERIFY(scaffold->hasBackgroundPicture());
        const QSize screen = ImageCheck::screenBound();
        const QSize shown = scaffold->backgroundPictureSize();
        QCOMPARE(shown, QSize(10000, 8000).scaled(screen, Qt::KeepAspectRatioByExpanding));
    }

    // On stores Chinese, off English; the window and the dialog follow.
    void languageSwitch()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        auto& locale = shell->app.get<LocaleCubit>();
        const bool chineseFirst = locale.state().locale.languageCode == u"zh";
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        dialog->tabs()->setCurrentIndex(1);
        AnimatedSwitch* language = dialog->languageField()->control();
        QCOMPARE(language->isOn(), chineseFirst);
        if (chineseFirst) {
            click(language);
            QTRY_COMPARE(locale.state().locale.languageCode, u"en");
        }
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        click(language);
        QTRY_COMPARE(locale.state().locale.toString(), u"zh_CN");
        QTRY_COMPARE(storedProfile(*shell).locale, u"zh_CN");
        QTRY_COMPARE(dialog->tabs()->tab(0)->text(), u"编辑器");
        QTRY_COMPARE(dialog->fontSizeField()->labelWidget()->text(), UxLocalizations().fontSize());
        QTRY_VERIFY(texts(toasts).contains(UxLocalizations().updateSuccess()));
        // Every text of the window behind the dialog has followed too.
        QTRY_COMPARE(textsLeftFrom(englishMessages(), chineseMessages(), shell->window()),
                     QStringList());

        click(language);
        QTRY_COMPARE(locale.state().locale.toString(), u"en_US");
        QTRY_COMPARE(storedProfile(*shell).locale, u"en_US");
        QTRY_COMPARE(dialog->tabs()->tab(0)->text(), u"Editor");
        QCOMPARE(dialog->fontSizeField()->control()->options().first(), u"Small");
        QTRY_COMPARE(
            textsLeftFrom(chineseMessages(), englishMessages(), shell->window()).join(u'\n'),
            QString());
        // Each caption has the room its new words need.
        QLabel* caption = dialog->followSystemThemeField()->labelWidget();
        QTRY_VERIFY2(
            caption->width() >= caption->sizeHint().width(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(caption->width()).arg(caption->sizeHint().width())));
        QCOMPARE(dialog->accessibleName(), u"Settings");
    }

    // On follows the system's dark at once; off keeps the theme and only
    // stores the flag. Neither is sent to the account.
    void followSystemThemeSwitch()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        auto& theme = shell->app.get<ThemeCubit>();
        QCOMPARE(theme.state().appTheme, AppThemes::light);
        shell->app.appearance->dark = true;
        QVERIFY(_service.clearRequests());
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        AnimatedSwitch* follow = dialog->followSystemThemeField()->control();
        QVERIFY(!follow->isOn());
        click(follow);
        QTRY_COMPARE(theme.state().appTheme, AppThemes::dark);
        QTRY_VERIFY(storedProfile(*shell).isFollowSystemTheme);
        click(follow);
        QTRY_VERIFY(!storedProfile(*shell).isFollowSystemTheme);
        QCOMPARE(theme.state().appTheme, AppThemes::dark);
        // The theme saves itself with the account; the flag goes nowhere.
        for (const QJsonObject& body : sentSettings(_service))
            QVERIFY(!body.contains(QStringLiteral("isFollowSystemTheme")));
    }

    // Offline the writer stays signed in and is told why; online the
    // account signs out, the sync stops and the sign-in screen shows.
    void signOut_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("requestFails");
        QTest::newRow("offline") << false << false;
        QTest::newRow("request cut") << true << true;
        QTest::newRow("online") << true << false;
    }
    void signOut()
    {
        QFETCH(bool, online);
        QFETCH(bool, requestFails);
        auto shell = openWriting();
        QVERIFY(shell);
        auto& sync = shell->app.get<SyncCubit>();
        if (!online) {
            shell->app.connectivity->set(ConnectivityResult::none);
            QTRY_VERIFY(!Global::isConnected);
        }
        if (requestFails)
            QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry,
                                           QStringLiteral("/users/logout")));
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        dialog->tabs()->setCurrentIndex(2);
        QSignalSpy toasts(shell->dialogs(), &DialogHost::toastShown);
        click(dialog->logoutButton());
        const UxLocalizations l10n;
        if (!online || requestFails) {
            QTRY_VERIFY(texts(toasts).contains(online ? l10n.logoutFail() : l10n.deviceOffline()));
            QTRY_VERIFY(!dialog->logoutButton()->isLoading());
            QVERIFY(shell->app.get<AuthenticationBloc>().isAuthenticated());
            QCOMPARE(shell->location(), Routes::writing);
            QVERIFY(sync.state().status != SyncStatus::stopped);
            const qsizetype sent =
                _service.requests(QStringLiteral("api"), QStringLiteral("/users/logout")).size();
            if (online)
                QVERIFY2(sent >= 1 && sent <= StandInService::everyTry,
                         qPrintable(QString::number(sent)));
            else
                QCOMPARE(sent, 0);
            return;
        }
        QTRY_COMPARE(shell->location(), Routes::login);
        QTRY_COMPARE(sync.state().status, SyncStatus::stopped);
        QVERIFY(!sync.running().task && !sync.running().socket);
        QCOMPARE(shell->dialogs()->layers().size(), 0);
        QVERIFY(!shell->app.get<AuthenticationBloc>().isAuthenticated());
        QVERIFY(!storedProfile(*shell).authenticated);
    }

    // While the store refuses the open page, logging out asks first: the
    // writer stays with the text, or agrees to lose it.
    void signingOutWithTextTheStoreRefusedAsksFirst()
    {
        using testsupport::RefusingVfs;
        auto shell = openWriting();
        QVERIFY(shell);
        WritingScreen* screen = writingScreen(*shell);
        screen->editor()->editor()->setFocus();
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        RefusingVfs::install().setMode(RefusingVfs::Mode::full);
        QTest::keyClicks(screen->editor()->editor(), QStringLiteral("kept"));
        auto ask = [&] {
            return shell->window()->findChild<ConfirmDialog*>(
                QStringLiteral("unstoredSignOutDialog"));
        };
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        dialog->tabs()->setCurrentIndex(2);
        click(dialog->logoutButton());
        QTRY_VERIFY(ask());
        QVERIFY(ask()->accessibleName().contains(UxLocalizations().unstoredSignOutConfirm()));
        click(ask()->findChild<QWidget*>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!ask());
        QVERIFY(shell->app.get<AuthenticationBloc>().isAuthenticated());
        QCOMPARE(shell->location(), Routes::writing);
        QVERIFY(screen->editor()->getContent().endsWith(QStringLiteral("kept")));

        click(dialog->logoutButton());
        QTRY_VERIFY(ask());
        click(ask()->findChild<QWidget*>(QStringLiteral("confirmButton")));
        QTRY_COMPARE(shell->location(), Routes::login);
    }

    // The title bar's button slides the panel in; its entry opens the
    // settings in its place, and Ctrl+Alt+K does the same over any dialog.
    void openedFromThePanelAndTheShortcut()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        auto* button = shell->find<HoverIconButton>(QStringLiteral("settingButton"));
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), UxLocalizations().setting());
        click(button);
        QTRY_COMPARE(shell->dialogs()->layers().size(), 1);
        auto* panel = shell->dialogs()->layers().first()->findChild<SettingPanel*>();
        QVERIFY(panel);
        // At the right edge, as high as the window.
        QTRY_COMPARE(panel->geometry().right(), shell->window()->width() - 1);
        QCOMPARE(panel->height(), shell->window()->height());
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("settingPanelUser"))->text(),
                 StandInService::demoUsername());

        click(panel->feedbackEntry());
        QCOMPARE(shell->app.browser->opened.size(), 1);
        QCOMPARE(shell->app.browser->opened.first().toString(),
                 AppSettings::current().feedbackPage);
        click(panel->releaseNotesEntry());
        QCOMPARE(shell->app.browser->opened.last().toString(),
                 AppSettings::current().releaseNotesPage);

        // The switch stands on dark while the theme is dark, either way round.
        auto& theme = shell->app.get<ThemeCubit>();
        QVERIFY(!panel->themeSwitch()->isOn());
        click(panel->themeSwitch());
        QTRY_COMPARE(theme.state().appTheme, AppThemes::dark);
        theme.changeTheme(AppThemes::light);
        QTRY_VERIFY(!panel->themeSwitch()->isOn());

        click(panel->settingEntry());
        QTRY_COMPARE(shell->dialogs()->layers().size(), 1);
        QTRY_VERIFY(shell->dialogs()->layers().first()->findChild<SettingDialog*>());

        // Over another dialog: that one closes first.
        StyledDialog::dismiss();
        QTRY_COMPARE(shell->dialogs()->layers().size(), 0);
        StyledDialog::show(new QLabel(QStringLiteral("below")));
        QTRY_COMPARE(shell->dialogs()->layers().size(), 1);
        shell->press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(shell->dialogs()->layers().size(), 1);
        QTRY_VERIFY(shell->dialogs()->layers().first()->findChild<SettingDialog*>());
    }

    // The dialog opens with the keys on its chosen tab, not in its first text
    // field: the keys typed next change no setting.
    void theDialogOpensWithTheKeysOnItsTab()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        storeSetting(*shell, DesktopSetting{.snapshotInterval = 60000});
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->tabs()->tab(0));
        shell->press(Qt::Key_7);
        shell->press(Qt::Key_Return);
        QCOMPARE(dialog->snapshotIntervalField()->input()->text(), u"1"_qs);
        QCOMPARE(SettingChanges::desktopSettingOf(storedProfile(*shell)).snapshotInterval, 60000);
        // From there the arrows go through the tabs.
        shell->press(Qt::Key_Down);
        QCOMPARE(dialog->tabs()->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), dialog->tabs()->tab(1));
    }

    // Screen readers find every control by name and role: the tabs as a
    // page tab list of page tabs, each choice, switch, field and button.
    void everyControlIsNamed()
    {
        auto shell = openWriting();
        QVERIFY(shell);
        SettingDialog* dialog = openDialog(*shell);
        QVERIFY(dialog);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog->tabs()->tabBar());
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        QCOMPARE(bar->text(QAccessible::Name), UxLocalizations().setting());
        const UxLocalizations l10n;
        const QStringList captions{l10n.editor(), l10n.system(), l10n.account(), l10n.about()};
        for (int i = 0; i < dialog->tabs()->count(); ++i) {
            QAccessibleInterface* tab =
                QAccessible::queryAccessibleInterface(dialog->tabs()->tab(i));
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), captions[i]);
            QCOMPARE(tab->state().selected, i == 0);
        }
        // Down moves to the next tab and shows its page.
        dialog->tabs()->tab(0)->setFocus();
        QTest::keyClick(dialog->tabs()->tab(0), Qt::Key_Down);
        QCOMPARE(dialog->tabs()->currentIndex(), 1);
        QVERIFY(dialog->tabs()->tab(1)->hasFocus());
        QVERIFY(dialog->tabs()->page(1)->isVisible());
        QVERIFY(!dialog->tabs()->page(0)->isVisible());
        // Pressing a tab through the accessibility interface chooses it.
        QAccessibleInterface* about = QAccessible::queryAccessibleInterface(dialog->tabs()->tab(3));
        about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(dialog->tabs()->currentIndex(), 3);
        QVERIFY(about->state().selected);

        // Every control a user can act on, on every tab, has a name and a role.
        int acting = 0;
        for (int i = 0; i < dialog->tabs()->count(); ++i) {
            dialog->tabs()->setCurrentIndex(i);
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(dialog) ||
                    widget->parentWidget() == dialog->tabs()->tabBar() ||
                    widget->objectName() == u"dialogClose")
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
                QVERIFY(face);
                if (face->role() == QAccessible::ScrollBar || face->role() == QAccessible::Client)
                    continue;
                ++acting;
                QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                         qPrintable(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                                    widget->objectName()));
            }
        }
        // Six on the editor tab (the font family's "change" among them), two,
        // one and two.
        QCOMPARE(acting, 11);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->languageField()->control())->role(),
                 QAccessible::CheckBox);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->fontSizeField()->control())->role(),
                 QAccessible::ComboBox);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->logoutButton())->role(),
                 QAccessible::Button);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
