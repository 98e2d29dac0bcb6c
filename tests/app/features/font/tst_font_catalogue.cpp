// The font catalogue as a user meets it: the chooser's rows, downloads from
// the stand-in's content server, imports from a picked file, and what a
// choice stores and changes in the open editor. Fonts are registered with
// the real font loader where what the editor draws with matters.
#include "../writing/workspace_fixture.h"
#include "app/core/global/global.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/font_cubit.h"
#include "app/features/font/font_registry.h"
#include "app/features/font/widgets/font_family_dialog.h"
#include "app/features/font/widgets/styled_font_family_field.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "support/app/app_fixture.h"
#include "support/append_only_folder.h"
#include "support/stand_in_service.h"
#include "support/task_wait.h"

#include <QAccessible>
#include <QDirIterator>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

const QString kFreeFont = QStringLiteral("Noto Mono");

// With the variable unset the path would begin at /testing; initTestCase stops the run if the file
// is not there.
QString contentFont()
{
    return qEnvironmentVariable("PENMOOR_SOURCE_DIR") +
           QStringLiteral("/testing/service/content/fonts/HarmonyOS-Regular.ttf");
}

// A file that cannot be opened reads as empty, so comparisons need one side known to have content,
// such as the content font.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way and replaces an existing file. The result is true only if the
// file opened and took every byte.
bool writeFile(const QString& where, const QByteArray& bytes)
{
    // Resolves the dots in the text first: /d/fonts/../../x becomes /x, so the folder fonts need
    // not exist for the write to work.
    const QString path = QDir::cleanPath(where);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A line of text as the font draws it.
QImage drawn(const QFont& font)
{
    // Size, text, position and colours are fixed, so two of these images can differ only through
    // the font.
    QImage image(120, 20, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; without the fill, two equal drawings could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 15, QStringLiteral("Aa Mm 0123"));
    return image;
}

// Every file under a folder, with its size: what a step must leave alone.
QStringList filesUnder(const QString& folder)
{
    // A folder that does not exist gives an empty list, the same as an empty one.
    QStringList files;
    // Hidden files count too, so a leftover with a dot in front is noticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A 4-byte file /d/Custom gives the entry "/d/Custom 4", so a file that grows or shrinks
        // changes the list as much as one that comes or goes.
        files << it.filePath() + u' ' + QString::number(it.fileInfo().size());
    }
    // QDirIterator promises no order, and the lists are compared entry by entry.
    files.sort();
    return files;
}

// The program's services over a fresh folder, the writing workspace on
// screen with page A open, and the font services that a settings form would
// hand to the field: the profile of the program, and the workspace's page
// refresh. `realFonts` registers with Qt's font database.
struct Fonts {
    // Declared first and so destroyed last: the cubit and the workspace below are built on its
    // services.
    AppFixture app;
    ApplicationFontRegistry realRegistry;
    // Stays null unless the real font database is asked for. It comes after the registry it uses,
    // so it is destroyed before it.
    std::unique_ptr<FontCubit> realFonts;
    std::unique_ptr<testsupport::Workspace> w;
    WritingScreen* screen = nullptr;
    // Counts the calls of refreshPage, which a successful choice makes once and a failed one not
    // at all.
    int refreshes = 0;

    explicit Fonts(bool real = false)
    {
        app.start();
        // Set again for each fixture because the flag is global and offlineOrRefused may have left
        // it false.
        Global::isConnected = true;
        // This cubit shares the fixture's downloads and file picker; only the registry differs, so
        // families can be resolved and drawn by Qt itself.
        if (real)
            realFonts = std::make_unique<FontCubit>(app.get<DownloadUseCase>(), realRegistry,
                                                    *app.openDialog);
        w = std::make_unique<testsupport::Workspace>();
        // Reads the profile at each call instead of keeping a copy, so an editor rebuilt after a
        // choice gets the new family.
        w->context.desktopSetting = [this] {
            return app.get<ProfileCubit>().state().desktopSetting;
        };
        screen = new WritingScreen(w->writing, w->tree, w->context, {}, w->host.window.get());
        screen->setGeometry(0, 0, 1022, 640);
        screen->show();
        // Opens a page at once, so that there is an editor whose font can be looked at.
        w->open(QStringLiteral("A"));
    }
    // Takes the window down first, with the screen and the field in it, while the cubits they were
    // given are still alive.
    ~Fonts() { w.reset(); }

    // Tests go through this, so the same steps work with either cubit.
    FontCubit& fonts() { return realFonts ? *realFonts : app.get<FontCubit>(); }
    FontFamilyServices services()
    {
        // The callback holds this object's address, so the services must not be used after the
        // Fonts that made them is gone.
        return FontFamilyServices{.fonts = fonts(),
                                  .profile = app.get<ProfileCubit>(),
                                  .permission = *app.storagePermission,
                                  .refreshPage = [this] {
                                      // Counted before the check, and sent only while there is a
                                      // workspace. unique_ptr::reset clears the pointer before it
                                      // deletes, so a call during teardown sends nothing.
                                      ++refreshes;
                                      if (w)
                                          w->writing.add(PageRefreshed{});
                                  }};
    }
    void setFamily(const QString& key)
    {
        // Works on a copy of the whole profile, so the fields outside the desktop setting keep
        // their values.
        Profile profile = app.get<ProfileCubit>().state();
        profile.desktopSetting = DesktopSetting{};
        profile.desktopSetting->fontFamily = key;
        app.get<ProfileCubit>().updateProfile({.profile = profile});
    }
    QString family() const
    {
        // A profile without a desktop setting reads as an empty string, which is how the failure
        // tests recognise that nothing was chosen.
        const auto& setting = ServiceLocator::instance().get<ProfileCubit>().state().desktopSetting;
        return setting ? setting->fontFamily : QString();
    }

    // The field, its chooser opened through its button, its list shown.
    StyledFontFamilyField* field = nullptr;
    // Each call makes a new field, and the member points to the latest one. The value given is
    // what the field shows and does not touch the profile. Returns null if no dialog appears or
    // its list does not finish loading, so callers check the result before using it.
    FontFamilyDialog* openChooser(const QString& value = QStringLiteral("system"))
    {
        field =
            new StyledFontFamilyField(nullptr, {.value = value}, services(), w->host.window.get());
        field->move(10, 10);
        field->show();
        QTest::mouseClick(field->changeButton(), Qt::LeftButton);
        auto* dialog = w->top<FontFamilyDialog>();
        // Waits for the rows only; the preview pictures may still be on their way when this
        // returns.
        if (!dialog || !QTest::qWaitFor([dialog] { return !dialog->isLoading(); }))
            return nullptr;
        return dialog;
    }
    // Asks anew each time, since a dialog pointer kept from before would dangle once the chooser
    // has closed.
    bool chooserOpen() const { return w->top<FontFamilyDialog>() != nullptr; }
    // Presses a button of the open confirmation.
    bool answer(const QString& button)
    {
        // Goes through all open layers, because the confirmation appears while the chooser is
        // still open beneath it. The first layer with a button of that object name gets the click.
        for (DialogLayer* layer : w->host.host->layers())
            if (auto* b = layer->findChild<QAbstractButton*>(button)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        // No such button is open, so a caller that verifies the answer fails here instead of
        // waiting for a result that cannot come.
        return false;
    }
    bool confirm() { return answer(QStringLiteral("confirmButton")); }
    QTextEdit* editor() const
    {
        // Looked up at each call because a page refresh rebuilds the editor, and an older pointer
        // would no longer be valid.
        return screen->findChild<QTextEdit*>(QStringLiteral("pageEditor"));
    }
    bool settle() { return w->settle(); }
};

} // namespace

// Qt Test runs initTestCase once, then init before every row that a _data slot supplies. The
// language and the connection flag are global to the process, so a test that changes them affects
// the ones after it unless they are set back.
class TestFontCatalogue : public QObject {
    Q_OBJECT

    StandInService _service;

  private slots:
    void initTestCase()
    {
        // A failed check in initTestCase keeps the other tests from running, so none of them
        // starts without the service or the font.
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        QVERIFY2(QFile::exists(contentFont()), qPrintable(contentFont()));
    }
    // A reset that fails ends the row before its body runs.
    void init() { QVERIFY(_service.reset()); }

    // "system" first, then the catalogue in its order, with the hint each
    // row owes to its file; the profile's font is marked, and every row is
    // a named button that a screen reader can tell is the current one.
    void rowsAndHints_data()
    {
        // The columns are the family in the profile, the keys that get a file beforehand, and one
        // hint name for each row from top to bottom.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("hints");
        QTest::newRow("nothing downloaded")
            << "" << QStringList{}
            << QStringList{"", "import", "clickToDownload", "clickToDownload", "clickToDownload"};
        // Custom has a file, so its hint turns from import to longPressToChange; FangZhengShuSong,
        // fourth in the list, turns from clickToDownload to downloaded.
        QTest::newRow("imported and one downloaded")
            << "FangZhengShuSong" << QStringList{"Custom", "FangZhengShuSong"}
            << QStringList{"", "longPressToChange", "clickToDownload", "downloaded",
                           "clickToDownload"};
    }
    void rowsAndHints()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, files);
        QFETCH(QStringList, hints);
        Fonts f;
        // An empty value leaves the profile without a desktop setting, the case in which the
        // system row is expected to be marked.
        if (!current.isEmpty())
            f.setFamily(current);
        // Four bytes that are no font are enough, since the expected hints depend on the file
        // being there. They are written before the chooser opens and builds its list.
        for (const QString& key : files)
            QVERIFY(writeFile(FontCubit::fontPath(key), "font"));
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);

        const QStringList keys{"system", "Custom", "HarmonyOS", "FangZhengShuSong",
                               "MaoKenWangTangYuanTi"};
        // Checked first, because the loop reads the rows by index.
        QCOMPARE(dialog->rows().size(), keys.size());
        const UxLocalizations l10n;
        // The empty name has no entry and looks up as an empty string, so the system row is
        // expected to show no hint.
        const QMap<QString, QString> texts{{"import", l10n.import()},
                                           {"longPressToChange", l10n.longPressToChange()},
                                           {"clickToDownload", l10n.clickToDownload()},
                                           {"downloaded", l10n.downloaded()}};
        const QString marked = current.isEmpty() ? QStringLiteral("system") : current;
        for (int i = 0; i < keys.size(); ++i) {
            FontFamilyRow* row = dialog->rows().at(i);
            QCOMPARE(row->entry().key, keys.at(i));
            // In the second data row, i = 3 is FangZhengShuSong: it is among the files and so
            // available, it is not local, its hint is the downloaded text, and it alone is current
            // and checked.
            QCOMPARE(row->entry().isAvailable, i == 0 || files.contains(keys.at(i)));
            QCOMPARE(row->entry().isLocal, i < 2);
            QCOMPARE(row->hint(), texts.value(hints.at(i)));
            QCOMPARE(row->isCurrent(), keys.at(i) == marked);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::RadioButton);
            QCOMPARE(a->text(QAccessible::Name), row->shownName());
            // The mark on screen and the state given to a screen reader are compared with the same
            // key, so they cannot drift apart unnoticed.
            QCOMPARE(a->state().checked, keys.at(i) == marked);
        }
        QCOMPARE(dialog->rows().at(0)->shownName(), l10n.systemFont());
        QCOMPARE(dialog->rows().at(1)->shownName(), l10n.customFont());
        QCOMPARE(dialog->rows().at(2)->shownName(), QStringLiteral("鸿蒙字体"));
        // The remote families show the pictures that the content server has.
        for (int i = 2; i < keys.size(); ++i) {
            // The list counts as loaded before its pictures arrive, hence the retrying check. It
            // starts at 2 because the first two rows are local.
            FontFamilyRow* row = dialog->rows().at(i);
            QTRY_VERIFY(!row->preview().isNull());
            QCOMPARE(row->preview().height(), 28);
        }
        QAccessibleInterface* change =
            QAccessible::queryAccessibleInterface(f.field->changeButton());
        QCOMPARE(change->role(), QAccessible::Button);
        QVERIFY(!change->text(QAccessible::Name).isEmpty());
    }

    // An open chooser and the field take a new language.
    void theyFollowTheLanguage()
    {
        Fonts f;
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        // Loading changes the texts for the whole process; widgets already built keep their old
        // ones until they get a LanguageChange event.
        UxLocalizations::load(UxLocale{"zh", {}, "CN"});
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers before it returns, so the checks can follow directly. The casts give
        // the list one common type.
        for (QWidget* widget :
             {static_cast<QWidget*>(dialog->row("Custom")),
              static_cast<QWidget*>(dialog->row("HarmonyOS")), static_cast<QWidget*>(f.field)})
            QCoreApplication::sendEvent(widget, &change);
        QCOMPARE(dialog->row("Custom")->accessibleName(), QStringLiteral("自定义字体"));
        QCOMPARE(dialog->row("Custom")->hint(), QStringLiteral("导入"));
        QCOMPARE(dialog->row("HarmonyOS")->accessibleDescription(), QStringLiteral("点击下载"));
        QCOMPARE(f.field->nameLabel()->text(), QStringLiteral("系统默认字体"));
        QCOMPARE(f.field->changeButton()->text(), QStringLiteral("更改"));
        QCOMPARE(f.field->labelWidget()->text(), QStringLiteral("字体"));
        // Back to English, so that the tests after this one do not run in Chinese.
        UxLocalizations::load(UxLocale{"en", {}, "US"});
    }

    // The field shows the name of its key, in that family.
    void fieldNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        const UxLocalizations l10n;
        QTest::newRow("system") << "system" << l10n.systemFont();
        QTest::newRow("imported") << "Custom" << l10n.customFont();
        QTest::newRow("remote") << "MaoKenWangTangYuanTi"
                                << "猫啃网糖圆体";
        // A key that the catalogue does not know is shown under the system font's name and not as
        // its raw text.
        QTest::newRow("not in the catalogue") << "../../x" << l10n.systemFont();
    }
    void fieldNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        // A bare window without the workspace is enough here: no chooser is opened, so the page
        // refresh may stay empty.
        HostWindow host;
        AppFixture app;
        app.start();
        FontFamilyServices services{.fonts = app.get<FontCubit>(),
                                    .profile = app.get<ProfileCubit>(),
                                    .permission = *app.storagePermission,
                                    .refreshPage = {}};
        StyledFontFamilyField field(nullptr, {.name = "fontFamily", .value = key}, services);
        QCOMPARE(field.nameLabel()->text(), shown);
        QCOMPARE(field.objectName(), QStringLiteral("fontFamily"));
        QCOMPARE(field.labelWidget()->text(), UxLocalizations().fontFamily());
        // A key outside the catalogue, such as ../../x, is no family name to compare with, so only
        // its size is checked.
        if (FontCubit::isCatalogued(key))
            QCOMPARE(field.nameLabel()->font().family(), key);
        QCOMPARE(field.nameLabel()->font().pixelSize(), 14);
    }

    // Signed in: the family comes from the content server without the
    // sign-in, is registered, chosen, stored, sent to the account, and the
    // open page's editor is rebuilt in it.
    void aDownloadedFamilyIsUsedByTheEditor()
    {
        // Needs the real font database, since the last checks ask Qt which family it really draws
        // with.
        Fonts f(true);
        const auto signedIn = testsupport::waitFor(
            f.app.get<AuthenticationBloc>().login({.username = StandInService::demoUsername(),
                                                   .password = StandInService::demoPassword()}));
        QVERIFY(signedIn.success);
        QVERIFY(f.settle());
        QVERIFY(f.editor());
        // Makes sure the editor does not start in the family, or the comparison at the end would
        // prove nothing.
        QVERIFY(f.editor()->font().family() != QStringLiteral("HarmonyOS"));
        // Drops what signing in and opening the page requested, so the header check sees only the
        // traffic of the chooser and the download.
        QVERIFY(_service.clearRequests());

        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->row("HarmonyOS"), Qt::LeftButton);
        QVERIFY(f.confirm());
        QTRY_VERIFY(!f.chooserOpen());
        const UxLocalizations l10n;
        // The order matters: the download is announced first, the stored choice afterwards.
        QTRY_COMPARE(f.w->toasts,
                     (QStringList{l10n.fontFamilyDownloadHelp(), l10n.updateSuccess()}));
        QVERIFY(f.settle());
        // One question for the one download; the preview pictures need no permission.
        QCOMPARE(f.app.storagePermission->asked, 1);
        QCOMPARE(readAll(FontCubit::fontPath("HarmonyOS")), readAll(contentFont()));
        QCOMPARE(f.family(), QStringLiteral("HarmonyOS"));
        QCOMPARE(f.field->value(), QStringLiteral("HarmonyOS"));
        QCOMPARE(f.refreshes, 1);
        // Read from storage, whereas family() above reads the profile in memory; both must hold
        // the choice.
        QCOMPARE(f.app.storedProfile().desktopSetting->fontFamily, QStringLiteral("HarmonyOS"));
        QVERIFY(f.editor());
        QCOMPARE(f.editor()->font().family(), QStringLiteral("HarmonyOS"));
        // QFont::family gives back the name that was asked for, even if no such font exists.
        // QFontInfo gives the family in use, so only this line shows that the downloaded file is
        // what draws under the key.
        QCOMPARE(QFontInfo(f.editor()->font()).family(), kFreeFont);

        const QJsonArray content = _service.requests(QStringLiteral("content"));
        QStringList paths;
        for (const QJsonValue& request : content) {
            paths << request[QStringLiteral("path")].toString();
            const QJsonObject headers = request[QStringLiteral("headers")].toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                // Header names are case-insensitive in HTTP, so they are lowered before the
                // comparison.
                QVERIFY2(it.key().toLower() != u"authorization", qPrintable(it.key()));
                QVERIFY2(it.key().toLower() != u"cookie", qPrintable(it.key()));
            }
        }
        // Looks for two paths among the rest, since the other families' pictures are fetched as
        // well.
        QVERIFY(paths.contains(QStringLiteral("/fonts/HarmonyOS-Regular.ttf")));
        QVERIFY(paths.contains(QStringLiteral("/fonts/HarmonyOS-Regular.png")));
        const QString settingPath =
            QStringLiteral("/users/%1/desktop-setting").arg(_service.demoUserId());
        // The account is updated in the background, so the request may arrive after the chooser
        // has closed.
        QTRY_VERIFY(!_service.requests(QStringLiteral("api"), settingPath).isEmpty());
        const QJsonArray sent = _service.requests(QStringLiteral("api"), settingPath);
        // The recorded body is itself JSON kept as a string, so it is parsed a second time. The
        // last request carries the latest setting.
        const QJsonObject body =
            QJsonDocument::fromJson(sent.last()[QStringLiteral("body")].toString().toUtf8())
                .object();
        QCOMPARE(body[QStringLiteral("fontFamily")].toString(), QStringLiteral("HarmonyOS"));
    }

    // A download that fails in any way leaves no file, changes no setting
    // and says so; the chooser stays open.
    void aFailedDownloadLeavesNoFile_data()
    {
        // Each word selects one branch of the test below, which prepares the service to fail in
        // that way.
        QTest::addColumn<QString>("how");
        QTest::newRow("404") << "404";
        QTest::newRow("cut off") << "cut";
        QTest::newRow("a complete transfer of a truncated font") << "truncated";
        QTest::newRow("not a font") << "not a font";
        QTest::newRow("past the cap, announced") << "oversized";
        QTest::newRow("past the cap, unannounced") << "chunked";
    }
    void aFailedDownloadLeavesNoFile()
    {
        QFETCH(QString, how);
        Fonts f(true);
        const QString path = QStringLiteral("/fonts/MaoKenWangTangYuanTi-Regular.ttf");
        // The faults are tied to the font's own path, so the previews still load. The cut applies
        // to every try, so that a repeated request cannot succeed after all. The last two cases
        // transfer without an error, one with the first 20000 bytes of a real font and one with a
        // line of HTML, so only a look at the content can reject them.
        if (how == u"404")
            QVERIFY(_service.injectFailure(StandInService::Failure::NotFound, 1, path,
                                           QStringLiteral("content")));
        else if (how == u"cut")
            QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry, path,
                                           QStringLiteral("content")));
        else if (how == u"oversized" || how == u"chunked")
            QVERIFY(_service.injectFailure(how == u"oversized"
                                               ? StandInService::Failure::Oversized
                                               : StandInService::Failure::OversizedStream,
                                           1, path, QStringLiteral("content")));
        else if (how == u"truncated")
            QVERIFY(_service.putContent(path, readAll(contentFont()).left(20000), "font/ttf"));
        else
            QVERIFY(_service.putContent(path, "<html>moved</html>", "font/ttf"));
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->row("MaoKenWangTangYuanTi"), Qt::LeftButton);
        QVERIFY(f.confirm());
        // Exactly one toast: neither the download notice nor a success message may appear beside
        // the error.
        QTRY_COMPARE(f.w->toasts, QStringList{UxLocalizations().downloadError()});
        QVERIFY(!QFile::exists(FontCubit::fontPath("MaoKenWangTangYuanTi")));
        // The partial file must be gone too, and the empty folder listing below rules out
        // leftovers under another name.
        QVERIFY(!QFile::exists(FontCubit::fontPath("MaoKenWangTangYuanTi") + ".part"));
        QCOMPARE(filesUnder(f.app.dataFolder() + "/fonts"), QStringList{});
        QVERIFY(f.chooserOpen());
        QCOMPARE(f.refreshes, 0);
        // Nothing reached the profile, and the field still shows the value it was made with.
        QCOMPARE(f.family(), QString());
        QCOMPARE(f.field->value(), QStringLiteral("system"));
    }

    // Offline nothing is asked for; a refused permission stops before the
    // download.
    void offlineOrRefused_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("grants");
        QTest::addColumn<int>("asked");
        // Permission would be granted here, so only the missing connection can stop the download.
        // Zero questions means that the connection is checked before the permission.
        QTest::newRow("offline") << false << true << 0;
        QTest::newRow("permission refused") << true << false << 1;
    }
    void offlineOrRefused()
    {
        QFETCH(bool, online);
        QFETCH(bool, grants);
        QFETCH(int, asked);
        Fonts f;
        // Comes after the fixture, whose constructor sets the flag to true.
        Global::isConnected = online;
        f.app.storagePermission->grants = grants;
        QVERIFY(_service.clearRequests());
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        // Cleared again after opening, so that what the chooser loads for itself is left out.
        QVERIFY(_service.clearRequests());
        QTest::mouseClick(dialog->row("FangZhengShuSong"), Qt::LeftButton);
        QVERIFY(f.confirm());
        const UxLocalizations l10n;
        QTRY_COMPARE(f.w->toasts,
                     QStringList{online ? l10n.storagePermission() : l10n.deviceOffline()});
        QCOMPARE(f.app.storagePermission->asked, asked);
        // Counts the font file's path alone; a preview picture that arrives late does not matter.
        QCOMPARE(_service.requests(QStringLiteral("content"), "/fonts/FangZhengShuSong-Regular.ttf")
                     .size(),
                 0);
        QVERIFY(!QFile::exists(FontCubit::fontPath("FangZhengShuSong")));
        QVERIFY(f.chooserOpen());
        QCOMPARE(f.family(), QString());
    }

    // The cancelled confirmation downloads nothing.
    void aCancelledConfirmationDownloadsNothing()
    {
        Fonts f;
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        QVERIFY(_service.clearRequests());
        QTest::mouseClick(dialog->row("HarmonyOS"), Qt::LeftButton);
        QVERIFY(f.answer(QStringLiteral("cancelButton")));
        QVERIFY(f.settle());
        // The confirmation comes before the permission, so a cancelled one must not lead to a
        // question.
        QCOMPARE(f.app.storagePermission->asked, 0);
        QCOMPARE(
            _service.requests(QStringLiteral("content"), "/fonts/HarmonyOS-Regular.ttf").size(), 0);
        QVERIFY(f.chooserOpen());
        QVERIFY(f.w->toasts.isEmpty());
    }

    // A chooser closed while its pictures are still on their way goes
    // quietly; the next one shows them.
    void closedWhilePreviewsLoad()
    {
        Fonts f;
        // Three stalls, one for each remote family's picture, with no path given because any of
        // them may ask first.
        QVERIFY(_service.injectFailure(StandInService::Failure::Stall, 3, {},
                                       QStringLiteral("content")));
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        // A QPointer turns null when its object is deleted, which makes the end of the dialog
        // observable.
        QPointer<FontFamilyDialog> watched(dialog);
        // Waits until all three requests are out, so that the dialog is certain to close in the
        // middle of loading.
        QTRY_COMPARE(_service.requests(QStringLiteral("content")).size(), 3);
        StyledDialog::dismiss();
        QTRY_VERIFY(!watched);
        QVERIFY(f.settle());
        // Lifts the stalls, or the second chooser's pictures could be held up as well.
        QVERIFY(_service.clearFailures());
        dialog = f.openChooser();
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->row("HarmonyOS")->preview().isNull());
    }

    // Tapping the current font chooses it again: stored again and noticed.
    void tappingTheCurrentFontChoosesItAgain()
    {
        Fonts f;
        // Stores the family explicitly, so the tap below chooses a value that is already in the
        // profile.
        f.setFamily(QStringLiteral("system"));
        FontFamilyDialog* dialog = f.openChooser(QStringLiteral("system"));
        QVERIFY(dialog);
        QVERIFY(dialog->row("system")->isCurrent());
        QTest::mouseClick(dialog->row("system"), Qt::LeftButton);
        QTRY_VERIFY(!f.chooserOpen());
        QTRY_COMPARE(f.w->toasts, QStringList{UxLocalizations().updateSuccess()});
        // The page is refreshed even though the family stays the same.
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.family(), QStringLiteral("system"));
    }

    // The imported font: a tap imports it when missing, a long press
    // replaces it; a picked file that is no font keeps the installed one
    // byte for byte, and a cancelled picker does nothing.
    void importingTheCustomFont()
    {
        Fonts f(true);
        FontFamilyDialog* dialog = f.openChooser();
        QVERIFY(dialog);
        const UxLocalizations l10n;

        // Missing: a long press does nothing, the picker cancelled neither.
        dialog->longPress(dialog->row("Custom")->entry());
        QVERIFY(f.settle());
        // The picker records an entry each time it is opened, so an empty list means it never was.
        QVERIFY(f.app.openDialog->groups.isEmpty());
        // No answer is set yet, so the picker opens and comes back without a file, as if
        // cancelled.
        QTest::mouseClick(dialog->row("Custom"), Qt::LeftButton);
        QVERIFY(f.settle());
        QCOMPARE(f.app.openDialog->groups.size(), 1);
        QCOMPARE(f.app.openDialog->groups.first().label, l10n.fonts());
        QVERIFY(f.w->toasts.isEmpty());
        QVERIFY(f.chooserOpen());

        // Text drawn in the key before the font came, in the fallback font,
        // is drawn in the font once it is there.
        QFont small(QStringLiteral("Custom"));
        small.setPixelSize(11);
        QFont inTheFont(kFreeFont);
        inTheFont.setPixelSize(11);
        // The two must differ before the import, or their equality afterwards would show nothing.
        // The same QFont object is drawn both times, so a fallback that Qt remembered for it would
        // come to light.
        QVERIFY(drawn(small) != drawn(inTheFont));

        // The picked name has a space and differs from the key; the copy is expected at the path
        // of the key all the same.
        const QString picked = f.app.dir.filePath(QStringLiteral("Picked Font.ttf"));
        QVERIFY(writeFile(picked, readAll(contentFont())));
        f.app.openDialog->answer = picked;
        QTest::mouseClick(dialog->row("Custom"), Qt::LeftButton);
        QTRY_VERIFY(!f.chooserOpen());
        // The import is reported first, then the choice that follows from it without another tap.
        QTRY_COMPARE(f.w->toasts, (QStringList{l10n.importSuccess(), l10n.updateSuccess()}));
        QVERIFY(f.settle());
        QCOMPARE(readAll(FontCubit::fontPath("Custom")), readAll(contentFont()));
        QCOMPARE(f.family(), QStringLiteral("Custom"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Custom"))).family(), kFreeFont);
        QCOMPARE(drawn(small), drawn(inTheFont));
        QCOMPARE(QFontInfo(f.editor()->font()).family(), kFreeFont);

        // A long press on the installed font picks another: not a font.
        f.w->toasts.clear();
        // The earlier dialog closed with the successful import, so its pointer is replaced before
        // further use.
        dialog = f.openChooser(QStringLiteral("Custom"));
        QVERIFY(dialog);
        QCOMPARE(dialog->row("Custom")->hint(), l10n.longPressToChange());
        QVERIFY(writeFile(picked, "this is no font"));
        // The context menu event takes the part of the long press and goes straight to the row.
        QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
        QCoreApplication::sendEvent(dialog->row("Custom"), &press);
        QTRY_COMPARE(f.w->toasts, QStringList{l10n.importFail()});
        QCOMPARE(readAll(FontCubit::fontPath("Custom")), readAll(contentFont()));
        // Still one file: the rejected import left no copy beside the installed font.
        QCOMPARE(filesUnder(f.app.dataFolder() + "/fonts").size(), 1);
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Custom"))).family(), kFreeFont);
        QVERIFY(f.chooserOpen());

        // Another real font replaces it, in the file and on screen.
        const QString other = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // The steps above need only the content font and have been checked by now; the replacement
        // needs a second font with another family name.
        if (!QFile::exists(other))
            QSKIP("no second font on this system");
        QVERIFY(writeFile(picked, readAll(other)));
        f.w->toasts.clear();
        // Calls the dialog's long press directly; the route from an event on the row was covered
        // above.
        dialog->longPress(dialog->row("Custom")->entry());
        QTRY_VERIFY(!f.chooserOpen());
        QTRY_COMPARE(f.w->toasts, (QStringList{l10n.importSuccess(), l10n.updateSuccess()}));
        QCOMPARE(readAll(FontCubit::fontPath("Custom")), readAll(other));
        // The key stays the same while the family behind it changes, so the earlier registration
        // must have given way to the new file.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Custom"))).family(),
                 QStringLiteral("DejaVu Sans"));
    }

    // A font that cannot be put in place is not used: the installed one stays
    // on disk and on screen, and the import says it failed.
    void aFontThatCannotBeSavedIsNotUsed()
    {
        const QString other = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!QFile::exists(other))
            QSKIP("no second font on this system");
        Fonts f(true);
        const QString picked = f.app.dir.filePath(QStringLiteral("picked.ttf"));
        QVERIFY(writeFile(picked, readAll(contentFont())));
        f.app.openDialog->answer = picked;
        // Installs a first font, so there is something to keep when the second import fails. An
        // empty optional equals neither true nor false, so a missing result is not mistaken for a
        // failure.
        QCOMPARE(testsupport::waitFor(f.fonts().importFont()), std::optional<bool>(true));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Custom"))).family(), kFreeFont);

        // A valid font this time, so the import can fail only when the file is put in place, not
        // when its content is checked.
        QVERIFY(writeFile(picked, readAll(other)));
        const QString folder = QFileInfo(FontCubit::fontPath("Custom")).absolutePath();
        {
            // The block limits the lock to the failing import, so it is over before the files are
            // read back and the fixture cleans up.
            const testsupport::AppendOnlyFolder locked(folder);
            if (!locked.active())
                QSKIP("the file system cannot make the folder append-only here");
            QCOMPARE(testsupport::waitFor(f.fonts().importFont()), std::optional<bool>(false));
        }
        QCOMPARE(readAll(FontCubit::fontPath("Custom")), readAll(contentFont()));
        // The old file on disk is not enough: the family in use must not have moved to the
        // rejected font either.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Custom"))).family(), kFreeFont);
    }

    // Keys outside the catalogue name no file: nothing is read, written or
    // downloaded, wherever the text points.
    void keysOutsideTheCatalogueTouchNoFile_data()
    {
        QTest::addColumn<QString>("key");
        // Two levels up, this would leave the fonts folder; the next row climbs out and comes back
        // in to a catalogued name.
        QTest::newRow("up and out") << "../../x";
        QTest::newRow("into the folder") << "../fonts/HarmonyOS";
        QTest::newRow("system") << "system";
        QTest::newRow("absolute") << "/tmp/x";
    }
    void keysOutsideTheCatalogueTouchNoFile()
    {
        QFETCH(QString, key);
        AppFixture app;
        app.start();
        // A file where the key would point if it were spliced into a path.
        QVERIFY(writeFile(FontCubit::fontPath(key), "font"));
        // Taken after the planted file, so the comparison covers what the two calls do and not the
        // setup.
        const QStringList before = filesUnder(app.dir.path());
        QVERIFY(_service.clearRequests());
        auto& fonts = app.get<FontCubit>();
        QVERIFY(!testsupport::waitFor(fonts.checkFont(key)));
        QVERIFY(!testsupport::waitFor(fonts.loadFont(key)));
        QCOMPARE(filesUnder(app.dir.path()), before);
        // The fixture's registry records what is registered, so this shows that the planted file
        // was not loaded as a font.
        QVERIFY(app.fonts->registered.isEmpty());
        QCOMPARE(_service.requests(QStringLiteral("content")).size(), 0);
        // The planted file may lie outside the fixture's folder, so it is removed by hand.
        QFile::remove(FontCubit::fontPath(key));
    }
};

// Supplies a main with an application object and runs the class. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFontCatalogue)
#include "tst_font_catalogue.moc"
