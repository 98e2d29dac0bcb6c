// The window end to end: start-up to the first screen, sign-in, sign-out on
// a 401 with dialogs open, the global shortcuts and what they store, the
// shortcut sheet, over the stand-in service.
#include "shell_fixture.h"

#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/shortcuts/shortcut_registry.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/auth/pages/login_screen.h"
#include "app/features/editor/keymap_dialog.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/dialog_title.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"

#include <QAccessible>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

using testsupport::StandInService;

namespace {

// A dialog with a text field that holds the focus, as a form dialog does.
QLineEdit* openFormDialog()
{
    // The view is handed to StyledDialog, and the focus is set after showing it, once the field is
    // part of the window. The field belongs to the view, so the returned pointer is good only
    // until the dialog's content is destroyed.
    auto* view = new QWidget;
    view->setFixedSize(200, 80);
    auto* field = new QLineEdit(view);
    field->setObjectName(QStringLiteral("dialogField"));
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(field);
    StyledDialog::show(view);
    field->setFocus();
    return field;
}

} // namespace

class TestDesktopApp : public QObject {
    Q_OBJECT

    StandInService _service;

    // Counts the POST requests to the demo account's setting path that the service has recorded.
    // The comparison adds 1 or 0, so a request to the same path with another method does not
    // count.
    int settingRequests() const
    {
        const QString path = QStringLiteral("/users/%1/desktop-setting").arg(_service.demoUserId());
        int count = 0;
        for (const auto& request : _service.requests(QStringLiteral("api"), path))
            count += request.toObject().value(QStringLiteral("method")).toString() == u"POST";
        return count;
    }

  private slots:
    // Runs once, before the tests. If the service does not start, the failure here makes Qt Test
    // leave the tests out, and the message carries the service's own error text.
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    // Runs before each test and each data row, so a request count such as the single login
    // expected below starts from nothing.
    void init() { QVERIFY(_service.reset()); }

    void firstRunShowsTheLoginScreenInTheSystemLanguage_data()
    {
        // The countries differ from the US and CN used elsewhere, to show that the language is
        // what picks the interface text.
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("button");
        QTest::newRow("English") << "en_GB"
                                 << "Log In";
        QTest::newRow("Chinese") << "zh_TW"
                                 << "登录";
    }
    void firstRunShowsTheLoginScreenInTheSystemLanguage()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, button);
        ShellFixture shell;
        shell.app.systemLocaleName = systemLocale;
        QVERIFY(shell.open());
        QCOMPARE(shell.location(), Routes::login);
        QCOMPARE(shell.screen()->objectName(), QStringLiteral("loginScreen"));
        QCOMPARE(shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"))->accessibleName(),
                 button);
        QCOMPARE(shell.window()->windowTitle(), QStringLiteral("Penmoor"));
        QTRY_VERIFY(shell.find(QStringLiteral("usernameInput"))->hasFocus());
    }

    void aNewLanguageTranslatesTheShownScreen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("new language") << "zh_CN"
                                      << "登录"
                                      << "zh_CN";
        // A change of country within English is accepted but loads en_US, so the label stays as it
        // is.
        QTest::newRow("new country only") << "en_GB"
                                          << "Log In"
                                          << "en_US";
    }
    void aNewLanguageTranslatesTheShownScreen()
    {
        QFETCH(QString, locale);
        QFETCH(QString, button);
        QFETCH(QString, loaded);
        ShellFixture shell;
        QVERIFY(shell.open());
        QWidget* screen = shell.screen();
        QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
        auto* login = shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"));
        QTRY_COMPARE(login->accessibleName(), button);
        QCOMPARE(shell.root->localization()->locale().toString(), loaded);
        // The screen is translated in place, not built again.
        QCOMPARE(shell.screen(), screen);
    }

    void signInRoutesByTheFirstSyncRule_data()
    {
        QTest::addColumn<bool>("firstSynced");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::newRow("no first sync here") << false << Routes::firstSync << "firstSyncScreen";
        QTest::newRow("first sync done") << true << Routes::writing << "writingScreen";
    }
    void signInRoutesByTheFirstSyncRule()
    {
        QFETCH(bool, firstSynced);
        QFETCH(QString, location);
        QFETCH(QString, screen);
        ShellFixture shell;
        if (firstSynced)
            shell.app.storeFirstSync(_service.demoUserId());
        QVERIFY(shell.open());
        shell.signInAsDemo();
        QTRY_COMPARE(shell.location(), location);
        QCOMPARE(shell.screen()->objectName(), screen);
        QCOMPARE(_service.requests(QStringLiteral("api"), QStringLiteral("/users/login")).size(),
                 1);
    }

    void unauthorizedClosesEveryDialogAndShowsTheLoginScreen()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QCOMPARE(shell.location(), Routes::writing);
        StyledDialog::show(new QLabel(QStringLiteral("first")));
        openFormDialog();
        QCOMPARE(shell.dialogs()->layers().size(), 2);
        // The spy is attached after the dialogs are open and before the refusal, so it sees just
        // the toasts that the refusal would bring.
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        // The refusal is armed before the theme is toggled, since it is the request sent by the
        // toggle that has to meet it.
        QVERIFY(_service.injectFailure(StandInService::Failure::Unauthorized));
        shell.app.get<ThemeCubit>().toggle(); // sends the setting, which the server refuses
        QTRY_COMPARE(shell.location(), Routes::login);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QCOMPARE(shell.screen()->objectName(), QStringLiteral("loginScreen"));
        // A wait for zero would succeed at once, so the events still queued are run first to give
        // a late toast the chance to show up.
        QCoreApplication::processEvents();
        QCOMPARE(toasts.size(), 0);
        // The sign-in screen says why; closing the layers did not take that away.
        auto* login = qobject_cast<LoginScreen*>(shell.screen());
        QCOMPARE(login->notice(), LoginScreen::Notice::sessionEnded);
        QVERIFY(login->noticeLabel()->isVisible());
        QCOMPARE(login->noticeLabel()->text(), UxLocalizations().sessionEnded());
    }

    // A restart after the service forgot the sign-in lands on the sign-in
    // screen with the reason, in the language in use.
    void aRefusedAutomaticSignInSaysWhy_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << "en_US";
        QTest::newRow("Chinese") << "zh_CN";
    }
    void aRefusedAutomaticSignInSaysWhy()
    {
        QFETCH(QString, locale);
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
        // The sessions go while the program is running and signed in; the restart is what makes it
        // use the stored sign-in and be refused.
        QVERIFY(_service.revokeSessions());
        QVERIFY(shell.restart());
        QTRY_COMPARE(shell.location(), Routes::login);
        auto* login = qobject_cast<LoginScreen*>(shell.screen());
        QVERIFY(login);
        // The refusal's 401 signs out first; the refusal names its reason.
        QTRY_COMPARE(login->notice(), LoginScreen::Notice::autoLoginRefused);
        QVERIFY(login->noticeLabel()->isVisible());
        QCOMPARE(login->noticeLabel()->text(), UxLocalizations().autoLoginRefused());
        // The language chosen before the restart outlives both the restart and the sign-out.
        QCOMPARE(shell.root->localization()->locale().toString(), locale);
    }

    // The stored default locale is Chinese: a first sign-in on an English
    // system keeps the interface English, and the profile says so.
    void theFirstSignInKeepsTheSystemLanguage()
    {
        ShellFixture shell;
        shell.app.systemLocaleName = QStringLiteral("en_GB");
        QVERIFY(shell.open());
        shell.find<QLineEdit>(QStringLiteral("usernameInput"))
            ->setText(StandInService::demoUsername());
        auto* password = shell.find<QLineEdit>(QStringLiteral("passwordInput"));
        password->setText(StandInService::demoPassword());
        password->setFocus();
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(shell.location(), Routes::firstSync);
        // Runs what the sign-in left queued, so that a late change of language would show before
        // the checks.
        QCoreApplication::processEvents();
        // en_GB is taken as en_US, in the interface as well as in the stored profile.
        QCOMPARE(shell.root->localization()->locale().toString(), QStringLiteral("en_US"));
        QCOMPARE(UxLocalizations().login(), QStringLiteral("Log In"));
        QCOMPARE(shell.app.storedProfile().locale, QStringLiteral("en_US"));
    }

    void themeShortcutSwitchesTheThemeAndSendsOneSetting()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        const bool wasDark = CurrentTheme::tokens().isDark;
        shell.press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        // The theme has changed by the time the key press returns, with no wait for the server;
        // the request follows later and so is awaited.
        QCOMPARE(CurrentTheme::tokens().isDark, !wasDark);
        QTRY_COMPARE(settingRequests(), 1);
        // Every save has landed once the profile's queue is through.
        testsupport::waitFor(shell.app.get<ProfileCubit>().getProfile());
        // The first wait would also stop at the first of two requests. Counting again after the
        // queue has emptied catches a second one.
        QCOMPARE(settingRequests(), 1);
    }

    void sideMenuShortcutIsKeptAcrossARestart_data()
    {
        // The menu starts out shown and each press flips it, so an odd number of presses leaves it
        // hidden: five presses go hidden, shown, hidden, shown, hidden. Quick presses must count
        // in full, without waiting for the slide to end.
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one press") << 1 << false;
        QTest::newRow("two presses") << 2 << true;
        QTest::newRow("five quick presses") << 5 << false;
    }
    void sideMenuShortcutIsKeptAcrossARestart()
    {
        QFETCH(int, presses);
        QFETCH(bool, shown);
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* scaffold = shell.find<DesktopMainScaffold>(QStringLiteral("writingScreen"));
        QVERIFY(scaffold);
        QCOMPARE(scaffold->sideMenuValue(), 1.0);
        for (int i = 0; i < presses; ++i)
            shell.press(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        // The state flips at once, while the drawn position slides between 1.0, fully shown, and
        // 0.0, hidden, and has to be awaited.
        QCOMPARE(shell.app.get<SideMenuCubit>().state().isShow, shown);
        QTRY_COMPARE(scaffold->sideMenuValue(), shown ? 1.0 : 0.0);
        QVERIFY(shell.restart());
        QTRY_COMPARE(shell.location(), Routes::writing);
        QCOMPARE(shell.app.get<SideMenuCubit>().state().isShow, shown);
        // The restart destroyed the old window together with its scaffold, so the pointer has to
        // be looked up again.
        scaffold = shell.find<DesktopMainScaffold>(QStringLiteral("writingScreen"));
        // No wait here: after a restart the menu has to stand in its stored position already and
        // not slide there.
        QCOMPARE(scaffold->sideMenuValue(), shown ? 1.0 : 0.0);
    }

    void sideMenuShortcutSlidesTheMenuInOnTheLoginScreen()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        auto* scaffold = shell.find<DesktopMainScaffold>(QStringLiteral("mainScaffold"));
        QCOMPARE(scaffold->sideMenuValue(), 0.0);
        // The menu is "shown" for nobody signed in; the first press hides it
        // where it already is hidden, the second slides it in.
        shell.press(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(shell.app.get<SideMenuCubit>().state().isShow, false);
        QCOMPARE(scaffold->sideMenuValue(), 0.0);
        shell.press(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(scaffold->sideMenuValue(), 1.0);
        // Its entry leads through the guard back to the sign-in screen.
        QWidget* before = shell.screen();
        // Nobody is signed in, so the writing entry must not open the writing screen. The location
        // and the screen pointer are both compared, since a rebuilt sign-in screen would have the
        // same location.
        QTest::mouseClick(shell.find(QStringLiteral("navWriting")), Qt::LeftButton);
        QCOMPARE(shell.location(), Routes::login);
        QCOMPARE(shell.screen(), before);
    }

    void escapeFromALineEditClosesTheTopDialog()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        StyledDialog::show(new QLabel(QStringLiteral("below")));
        QLineEdit* field = openFormDialog();
        QTRY_VERIFY(field->hasFocus());
        // The key goes to the field itself, so the test covers Escape pressed while a line edit
        // holds the focus. One of two layers closes, and the location stays as it was.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QCOMPARE(shell.location(), Routes::writing);
    }

    void navigationToTheCurrentLocationKeepsTheScreen()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QWidget* before = shell.screen();
        StyledDialog::show(new QLabel(QStringLiteral("open")));
        // Going to the location already shown changes nothing, not even the open dialog. The move
        // to another location further down builds a new screen and closes the dialogs.
        shell.app.get<BeamerDelegates>().beamToNamed(Routes::writing);
        QCOMPARE(shell.screen(), before);
        QCOMPARE(shell.dialogs()->layers().size(), 1);
        shell.app.get<BeamerDelegates>().beamToNamed(Routes::firstSync, true);
        QVERIFY(shell.screen() != before);
        QCOMPARE(shell.dialogs()->layers().size(), 0);
    }

    void aSecondBindingOfASequenceIsRefused()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        ShortcutRegistry* registry = ShortcutRegistry::instance();
        const QKeySequence themeKeys(Qt::CTRL | Qt::ALT | Qt::Key_L);
        int stolen = 0;
        // bind() gives null when the sequence is already taken. The press afterwards has to reach
        // the first holder, which the theme change shows, and leave the counter at 0.
        QCOMPARE(registry->bind(themeKeys, shell.window(), [&] { ++stolen; }), nullptr);
        const bool wasDark = CurrentTheme::tokens().isDark;
        shell.press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(CurrentTheme::tokens().isDark, !wasDark);
        QCOMPARE(stolen, 0);
        // A screen's binding ends with the screen, and the sequence is free again.
        auto* area = new QWidget(shell.screen());
        const QKeySequence screenKeys(Qt::CTRL | Qt::ALT | Qt::Key_N);
        // The binding is tied to area, which lies inside the screen; deleting area must free the
        // sequence without a further call to the registry.
        QVERIFY(registry->bind(
            screenKeys, area, [] {}, Qt::WidgetWithChildrenShortcut));
        delete area;
        QVERIFY(!registry->isBound(screenKeys));
    }

    void keyAndModifierLabels_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("keyLabel");
        QTest::addColumn<QString>("modifierLabel");
        const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        const auto all = Qt::MetaModifier | Qt::ShiftModifier | ctrlAlt;
#ifdef Q_OS_MACOS
        // Qt on macOS reports the Command key as ControlModifier and the Control key as
        // MetaModifier, which is why Control turns into ⌘ and Meta into ⌃. The symbols follow one
        // another without a plus sign.
        const QString ctrlAltText = u"⌘⌥"_qs, allText = u"⌘⇧⌃⌥"_qs, shiftCtrlText = u"⌘⇧"_qs;
#else
        // Elsewhere a plus sign follows Meta and stands between Ctrl and Alt, but the shift sign
        // is joined to the next name directly: Meta, Shift, Ctrl and Alt together give
        // Meta+⇧Ctrl+Alt.
        const QString ctrlAltText = u"Ctrl+Alt"_qs, allText = u"Meta+⇧Ctrl+Alt"_qs,
                      shiftCtrlText = u"⇧Ctrl"_qs;
#endif
        QTest::newRow("a letter in upper case")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(ctrlAlt) << u"L"_qs << ctrlAltText;
        QTest::newRow("Escape alone")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << u"Escape"_qs << QString();
        QTest::newRow("F11") << int(Qt::Key_F11) << Qt::KeyboardModifiers() << u"F11"_qs
                             << QString();
        QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << u"F1"_qs << QString();
        QTest::newRow("right arrow")
            << int(Qt::Key_Right) << Qt::KeyboardModifiers() << u"→"_qs << QString();
        QTest::newRow("left arrow")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers() << u"←"_qs << QString();
        QTest::newRow("up arrow") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << u"↑"_qs
                                  << QString();
        QTest::newRow("down arrow")
            << int(Qt::Key_Down) << Qt::KeyboardModifiers() << u"↓"_qs << QString();
        QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << u"⌫"_qs
                                << QString();
        // Shift ends without a blank: nothing is joined after the last part.
        QTest::newRow("shift and control")
            << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
            << u"Z"_qs << shiftCtrlText;
        QTest::newRow("every modifier in order")
            << int(Qt::Key_K) << Qt::KeyboardModifiers(all) << u"K"_qs << allText;
    }
    void keyAndModifierLabels()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, keyLabel);
        QFETCH(QString, modifierLabel);
        QCOMPARE(KeyAction::labelOf(Qt::Key(key)), keyLabel);
        QCOMPARE(KeyAction::modifiersOf(modifiers), modifierLabel);
    }

    void theShortcutSheetListsTheFixedActions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("modifiers"); // empty: an empty cell
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("keyInverted");
#ifdef Q_OS_MACOS
        const QString both = u"⌘⌥"_qs;
        const QString control = u"⌘"_qs;
        const QString controlShift = u"⌘⇧"_qs;
#else
        const QString both = u"Ctrl+Alt"_qs;
        const QString control = u"Ctrl"_qs;
        const QString controlShift = u"⇧Ctrl"_qs;
#endif
        struct Line {
            const char* key;
            QString modifiers;
            const char16_t* description;
        };
        // The order counts: a line's index gives its place on the sheet, so a new action has to be
        // added here at the place where the sheet shows it. Z comes three times, told apart by its
        // modifiers and description.
        QList<Line> lines{
            {"L", both, u"Toggle Theme"}, {"H", both, u"Toggle Side Menu"},
            {"F", both, u"Search"},       {"O", both, u"Recently Opened"},
            {"I", both, u"Insert Image"}, {"K", both, u"Settings"},
            {"N", both, u"Add Page"},     {"E", both, u"Export"},
            {"Z", both, u"Zen Mode"},     {"P", both, u"Preview"},
            {"S", both, u"Sound Effect"}, {"Z", control, u"Undo"},
            {"Z", controlShift, u"Redo"}, {"Escape", {}, u"Close Dialog"},
        };
#ifdef Q_OS_WIN
        lines.append({"F11", {}, u"Maximize"});
#endif
        lines.append({"F1", {}, u"Shortcuts"});
        // Two actions share a row. With 15 lines the last has index 14, which is row 7, group 0,
        // with nothing beside it, and lastShort is true for it alone. With the 16 lines of Windows
        // the last is row 7, group 1, and lastShort is false throughout.
        const bool odd = lines.size() % 2 != 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            const bool lastShort = odd && i == lines.size() - 1;
            QTest::addRow("%s %s", line.key, qPrintable(QString::fromUtf16(line.description)))
                << int(i / 2) << int(i % 2) << line.modifiers << QString::fromLatin1(line.key)
                << QString::fromUtf16(line.description) << lastShort;
        }
    }
    void theShortcutSheetListsTheFixedActions()
    {
        QFETCH(int, row);
        QFETCH(int, group);
        QFETCH(QString, modifiers);
        QFETCH(QString, key);
        QFETCH(QString, description);
        QFETCH(bool, keyInverted);
        // The expected descriptions are English, and an earlier test may have left another locale
        // loaded for the process.
        UxLocalizations::load(UxLocale{"en", {}, "US"});
        // Two groups of three cells, modifiers, key and description, make up a row: hence the 6
        // cells per line below, and 8 rows for 15 as well as for 16 actions.
        KeymapDialog sheet(2);
        const auto cells = sheet.cells();
#ifdef Q_OS_WIN
        QCOMPARE(KeymapDialog::actions().size(), 16);
#else
        QCOMPARE(KeymapDialog::actions().size(), 15);
#endif
        QCOMPARE(cells.size(), 8);
        // The sheet says what it is, as a heading a screen reader reads.
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(sheet.heading());
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), u"Shortcuts"_qs);
        QVERIFY(row < cells.size());
        const QList<QLabel*>& line = cells[row];
        QCOMPARE(line.size(), 6);
        // Group 0 takes cells 0 to 2 and group 1 cells 3 to 5; the key of group 1, for example, is
        // at 1 * 3 + 1 = 4.
        QLabel* modifierCell = line[group * 3];
        QLabel* keyCell = line[group * 3 + 1];
        QLabel* descriptionCell = line[group * 3 + 2];
        // A key without modifiers has no label at all in its first cell: the list holds a null
        // pointer there, not an empty label.
        if (modifiers.isEmpty()) {
            QCOMPARE(modifierCell, nullptr);
        } else {
            QVERIFY(modifierCell);
            QCOMPARE(modifierCell->text(), modifiers);
            // The modifier bubble is filled wherever the key bubble is not.
            QCOMPARE(modifierCell->objectName() == u"keyBubbleInverted", !keyInverted);
        }
        QVERIFY(keyCell);
        QCOMPARE(keyCell->text(), key);
        QCOMPARE(keyCell->objectName() == u"keyBubbleInverted", keyInverted);
        QVERIFY(descriptionCell);
        QCOMPARE(descriptionCell->text(), description);
        // A screen reader reads every cell, in the cell's own words.
        QCOMPARE(QAccessible::queryAccessibleInterface(keyCell)->text(QAccessible::Name), key);
        if (keyInverted) {
            // The short last row: three empty cells beside its one action.
            QCOMPARE(group, 0);
            QCOMPARE(line.mid(3), (QList<QLabel*>{nullptr, nullptr, nullptr}));
        }
    }

    // F1 opens the sheet from anywhere, in place of the dialog on top; Escape
    // and the close button close it.
    void f1OpensTheShortcutSheet()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        QTRY_COMPARE(shell.location(), Routes::login);
        // Reads the locale that opening the window has loaded, so the expected names follow the
        // interface language.
        const UxLocalizations l10n;
        // Looks at the top layer afresh on each call, since F1 replaces the sheet and an old
        // pointer would be stale. It gives null when no layer is open or when the top one holds no
        // sheet.
        const auto sheetOnTop = [&]() -> KeymapDialog* {
            const auto layers = shell.dialogs()->layers();
            return layers.isEmpty() ? nullptr : layers.last()->findChild<KeymapDialog*>();
        };

        shell.press(Qt::Key_F1);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QVERIFY(sheetOnTop());
        QCOMPARE(shell.dialogs()->layers().first()->accessibleName(), l10n.keyboadShortcuts());
        // A share of the window, inside it.
        const QRect box = sheetOnTop()->geometry();
        QVERIFY(shell.window()->rect().contains(box));
        // The conversion cuts off the fraction: a window 1001 wide gives 700.7 and so a sheet 700
        // wide.
        QCOMPARE(box.width(), int(shell.window()->width() * 0.7));
        shell.press(Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);

        // Over a form dialog whose field has the keys: that one closes first.
        StyledDialog::show(new QLabel(QStringLiteral("below")));
        QLineEdit* field = openFormDialog();
        QTRY_VERIFY(field->hasFocus());
        shell.press(Qt::Key_F1);
        QTRY_VERIFY(sheetOnTop());
        // The form dialog is replaced and the one below it stays, so two layers are open before
        // the key and two after it.
        QTRY_COMPARE(shell.dialogs()->layers().size(), 2);
        QTRY_VERIFY(!shell.find<QLineEdit>(QStringLiteral("dialogField")));

        // F1 on the sheet itself shows one sheet, not two.
        KeymapDialog* first = sheetOnTop();
        shell.press(Qt::Key_F1);
        // The old pointer is just compared here, not read, as its sheet may be gone by now. A
        // different sheet with still two layers means that the old one was replaced.
        QTRY_VERIFY(sheetOnTop() && sheetOnTop() != first);
        QCOMPARE(shell.dialogs()->layers().size(), 2);

        QAccessibleInterface* close =
            QAccessible::queryAccessibleInterface(sheetOnTop()->closeButton());
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(close->text(QAccessible::Name), l10n.close());
        // The button closes the sheet alone; the layer below it is left, and the test ends with
        // that one open.
        QTest::mouseClick(sheetOnTop()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QVERIFY(!sheetOnTop());
    }
};

QTEST_MAIN(TestDesktopApp)
#include "tst_desktop_app.moc"
