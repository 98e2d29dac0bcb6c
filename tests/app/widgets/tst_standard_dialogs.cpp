/*
 * Exercises dialogs, menus, tooltips and the download sequence inside a real host window, checking
 * which layers stay open, which callbacks run and where keys and focus go. A test creates its
 * HostWindow first, opens layers through the static show functions, sends mouse or key events and
 * then reads the layer count and its own counters. Results that arrive through the event loop are
 * polled with the QTRY macros; the rest must hold as soon as the event returns. Locale and
 * connection state are shared by the process, so tests that change them for a moment put them
 * back.
 */
#include "host_window.h"

#include "app/core/global/global.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_text_button.h"
#include "app/widgets/buttons/popup_menu.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_title.h"
#include "app/widgets/dialog/download_sequence.h"
#include "app/widgets/dialog/form_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_tooltip.h"
#include "app/widgets/fields/styled_text_field.h"
#include "platform/forms/form_state.h"
#include "support/fake_storage_permission.h"
#include "support/task_wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Looks through all descendants by object name and gives null when there is no such button.
QPushButton* buttonIn(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// A form of one required title, as the item dialogs build it.
QWidget* titleForm(FormState* form)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The validator returns the error text, and an empty string means valid. The value is trimmed
    // first, so a title of spaces alone counts as missing.
    layout->addWidget(new StyledTextField(
        form, {.name = "title", .label = "Title", .validator = [](const QVariant& v) {
                   return v.toString().trimmed().isEmpty() ? UxLocalizations().requiredField()
                                                           : QString();
               }}));
    return box;
}

// Opens one of the kit's layers (or none, for a button of the window itself)
// and gives the button that the row names.
QAbstractButton* openWithButton(HostWindow& w, const QString& layer, const QString& button)
{
    if (layer == u"confirm")
        StyledDialog::show(new ConfirmDialog("Confirm restore?", [] {}));
    else if (layer == u"form")
        StyledDialog::show(new FormDialog("Add story", new QLabel("Nothing to fill"), 300,
                                          [](LoadingTextButton*) {}));
    else if (layer == u"framed")
        StyledDialog::show(new StyledDialog("History", new QLabel("No versions")));
    // Menu and window rows share the same anchor button. The menu row clicks it to open the popup
    // as a layer; the window row leaves it closed, since the anchor itself is the button wanted.
    if (layer == u"menu" || layer == u"window") {
        auto* anchor = new HoverIconButton(Icons::Glyph::menu, w.window.get());
        anchor->setObjectName(QStringLiteral("menuButton"));
        anchor->move(100, 10);
        anchor->show();
        new PopupMenu(anchor, {{Icons::Glyph::exportFile, "Export", [] {}},
                               {Icons::Glyph::history, "History", [] {}}});
        if (layer == u"menu")
            QTest::mouseClick(anchor, Qt::LeftButton);
    }
    // The layer opened last is at the back of the list. Taking the last element needs a non-empty
    // list, so a layer name that opens nothing must not get here, apart from "window". A button
    // that is not found comes back as null, which the caller has to check.
    QWidget* top = layer == u"window" ? w.window.get() : w.host->layers().back()->view();
    return top->findChild<QAbstractButton*>(button);
}

} // namespace

class TestStandardDialogs : public QObject {
    Q_OBJECT

  private slots:
    // What a download shows for each way it can go, and whether its
    // follow-up ran. "[" marks the loading card showing, "]" it closing (a
    // card closed on the turn it opened never shows).
    void downloadSequenceSteps_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("asksPermission");
        QTest::addColumn<bool>("grants");
        QTest::addColumn<QString>("outcome"); // "file", "none" or "throws"
        // The toast type is kept as an int in the table and cast back when the sequence is built.
        QTest::addColumn<int>("thrownToast");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("followedUp");
        const int fail = int(ToastType::fail);
        const int info = int(ToastType::info);
        // The rows follow the order of the checks: connection, then permission, then the download.
        QTest::newRow("complete") << true << true << true << "file" << fail
                                  << "[ ] success:Done" << 1 << true;
        // Being offline ends the sequence before the permission is asked for, so asked is 0
        // although the row would grant it.
        QTest::newRow("offline") << false << true << true << "file" << fail
                                 << "info:deviceOffline" << 0 << false;
        // A refusal comes after the one request and before the card: no brackets and no follow-up.
        QTest::newRow("permission refused")
            << true << true << false << "file" << fail << "info:storagePermission" << 1 << false;
        // The fake would grant here, but it must not be consulted at all: asked stays 0 and the
        // download still completes.
        QTest::newRow("no permission asked (macOS)")
            << true << false << false << "file" << fail << "[ ] success:Done" << 0 << true;
        // A download that reports false gives a failure notice and no follow-up. Its string has no
        // brackets, so the card must not have shown.
        QTest::newRow("no file") << true << true << true << "none" << fail
                                 << "fail:downloadError" << 1 << false;
        // This row and the next throw the same error and differ only in the toast type, which must
        // come from the sequence and not be fixed.
        QTest::newRow("thrown, fail notice") << true << true << true << "throws" << fail
                                             << "fail:downloadError" << 1 << false;
        QTest::newRow("thrown, info notice") << true << true << true << "throws" << info
                                             << "info:downloadError" << 1 << false;
    }
    void downloadSequenceSteps()
    {
        QFETCH(bool, online);
        QFETCH(bool, asksPermission);
        QFETCH(bool, grants);
        QFETCH(QString, outcome);
        QFETCH(int, thrownToast);
        QFETCH(QString, expected);
        QFETCH(int, asked);
        QFETCH(bool, followedUp);
        HostWindow w;
        const UxLocalizations l10n;
        QStringList seen;
        // Notices by their message key.
        const QHash<QString, QString> keys{{l10n.deviceOffline(), "deviceOffline"},
                                           {l10n.storagePermission(), "storagePermission"},
                                           {l10n.downloadError(), "downloadError"}};
        // Each notice is noted as type and key. The type is what follows the first dot of its
        // name, and a message without a key stands for itself, so the success notice becomes
        // "success:Done".
        QObject::connect(w.host, &DialogHost::toastShown,
                         [&](const QString& message, ToastType type) {
                             seen << toString(type).section(u'.', 1) + u':' +
                                         keys.value(message, message);
                         });
        // Notices and card changes go into the same list, so the joined string also checks their
        // order: the card has to close before the success notice.
        QObject::connect(w.host, &DialogHost::loadingShownChanged, [&](bool shown) {
            seen << QString::fromLatin1(shown ? "[" : "]");
        });
        // The connection flag is global. It is set for the run and put back before the checks
        // below, because a failing check returns from the function at once.
        const bool wasConnected = Global::isConnected;
        Global::isConnected = online;
        testsupport::FakeStoragePermission permission;
        permission.grants = grants;
        bool ran = false;
        QObject owner;
        // A lambda that is a coroutine keeps its captures in the closure object, not in the
        // coroutine's frame, so the closure must outlive the task. The sequence is a local that is
        // still there when waitFor returns.
        DownloadSequence sequence{
            .confirmMessage = QStringLiteral("Download?"),
            .download = [outcome]() -> QCoro::Task<bool> {
                // The co_return below makes this a coroutine, so the exception is stored in the
                // task and comes out where the task is awaited, not from the call of the lambda.
                if (outcome == u"throws")
                    throw std::runtime_error("connection reset");
                co_return outcome == u"file";
            },
            .successMessage = QStringLiteral("Done"),
            .onDownloaded = [&ran] { ran = true; },
            .owner = &owner,
            .thrownToast = ToastType(thrownToast),
            .asksPermission = asksPermission,
        };
        testsupport::waitFor(DownloadSequence::run(sequence, permission));
        Global::isConnected = wasConnected;
        // Polled, because the card and the notices may still be on their way when the task has
        // finished. The whole string is compared, so an extra notice fails as well.
        QTRY_COMPARE(seen.join(u' '), expected);
        QCOMPARE(permission.asked, asked);
        QCOMPARE(ran, followedUp);
        QVERIFY(!w.host->isLoadingShown());
    }

    // The follow-up belongs to the dialog that asked for the download: once
    // that has gone, a finished download only closes its card and says so.
    void downloadFollowUpSkippedOnceItsOwnerHasGone()
    {
        HostWindow w;
        Global::isConnected = true;
        testsupport::FakeStoragePermission permission;
        bool ran = false;
        // Held by a unique_ptr so that the download can destroy it halfway; the sequence gets just
        // the plain pointer.
        auto owner = std::make_unique<QObject>();
        DownloadSequence sequence{
            .confirmMessage = QStringLiteral("Download?"),
            .download = [&owner]() -> QCoro::Task<bool> {
                // The owner goes while the download is under way and before it reports success,
                // which is the moment a user closes the dialog during a download.
                owner.reset();
                co_return true;
            },
            .successMessage = QStringLiteral("Done"),
            .onDownloaded = [&ran] { ran = true; },
            .owner = owner.get(),
        };
        testsupport::waitFor(DownloadSequence::run(sequence, permission));
        QVERIFY(!ran);
        QVERIFY(!w.host->isLoadingShown());
    }

    void downloadStartsOnlyOnConfirm()
    {
        HostWindow w;
        Global::isConnected = true;
        testsupport::FakeStoragePermission permission;
        int downloads = 0;
        // Success message, follow-up and owner are left at their defaults: the test is about when
        // the download begins.
        DownloadSequence sequence{.confirmMessage = QStringLiteral("Download?"),
                                  .download = [&downloads]() -> QCoro::Task<bool> {
                                      ++downloads;
                                      co_return true;
                                  }};
        // start, unlike run, first puts up the confirmation and returns. The dialog must be there
        // at once, as the lookup that follows doesn't wait.
        DownloadSequence::start(sequence, permission);
        auto* dialog = w.window->findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        QTest::mouseClick(buttonIn(dialog, "cancelButton"), Qt::LeftButton);
        // Waits until the cancelled dialog is really gone. Otherwise the search after the second
        // start could find the old one and click its button.
        QTRY_VERIFY(!w.window->findChild<ConfirmDialog*>());
        QCOMPARE(downloads, 0);
        DownloadSequence::start(sequence, permission);
        QTRY_VERIFY((dialog = w.window->findChild<ConfirmDialog*>()));
        QTest::mouseClick(buttonIn(dialog, "confirmButton"), Qt::LeftButton);
        QTRY_COMPARE(downloads, 1);
        // Lets the sequence close its card before the host window is destroyed at the end of the
        // test.
        QTRY_VERIFY(!w.host->isLoadingShown());
    }

    void confirmRunsOnceAndClosesItsDialog_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click") << false;
        QTest::newRow("double click") << true;
    }
    void confirmRunsOnceAndClosesItsDialog()
    {
        QFETCH(bool, doubleClick);
        HostWindow w;
        // A layer below the confirmation shows a close too many: two layers are open, one must go,
        // and a double click that closed twice would leave 0.
        StyledDialog::show(new QLabel("beneath"));
        int runs = 0;
        auto* dialog = new ConfirmDialog("Delete?", [&] { ++runs; });
        StyledDialog::show(dialog);
        QPushButton* confirm = buttonIn(dialog, "confirmButton");
        if (doubleClick)
            HostWindow::doubleClickWidget(confirm);
        else
            QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(w.openLayers(), 1);
    }

    void confirmClosesItsOwnDialogNotTheOneItsActionOpened()
    {
        HostWindow w;
        // The action opens another layer while the confirmation is still handling its click.
        // Closing whatever is on top afterwards would take away the new layer, so the dialog has
        // to close itself.
        auto* dialog = new ConfirmDialog("Download?", [] {
            StyledDialog::show(new QLabel("opened by the action"));
            StyledLoading::show();
        });
        StyledDialog::show(dialog);
        QTest::mouseClick(buttonIn(dialog, "confirmButton"), Qt::LeftButton);
        // One layer is left in either case, right or wrong, so the count alone proves little; the
        // text below tells which one it is.
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(qobject_cast<QLabel*>(w.host->layers().front()->view())->text(),
                 QStringLiteral("opened by the action"));
        QTRY_VERIFY(w.host->isLoadingShown());
    }

    void cancelClosesWithoutRunning()
    {
        HostWindow w;
        int runs = 0;
        auto* dialog = new ConfirmDialog("Delete?", [&] { ++runs; });
        StyledDialog::show(dialog);
        QTest::mouseClick(buttonIn(dialog, "cancelButton"), Qt::LeftButton);
        QCOMPARE(runs, 0);
        QCOMPARE(w.openLayers(), 0);
    }

    void confirmTextsComeFromTheLocale()
    {
        HostWindow w;
        auto* dialog = new ConfirmDialog("Delete?", [] {});
        StyledDialog::show(dialog);
        QCOMPARE(buttonIn(dialog, "cancelButton")->text(), UxLocalizations().cancel());
        QCOMPARE(buttonIn(dialog, "confirmButton")->text(), UxLocalizations().confirm());
        // The two checks above compare with the locale whatever it is, while this one names the
        // English word and needs English to be loaded.
        QCOMPARE(UxLocalizations().confirm(), QStringLiteral("Confirm"));
    }

    void openDialogsTakeTheNewLanguage()
    {
        HostWindow w;
        auto* frame = new StyledDialog("Settings", new QLabel("body"));
        StyledDialog::show(frame);
        auto* confirm = new ConfirmDialog("Delete?", [] {});
        StyledDialog::show(confirm);
        auto* form =
            new FormDialog("Add", new QWidget, 300, [](LoadingTextButton* b) { b->loading(); });
        StyledDialog::show(form);
        // Puts the button into its loading state, so that the language changes while its caption
        // is replaced.
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton); // busy while the language changes

        UxLocalizations::load(UxLocale{"zh", {}, "CN"});
        QEvent change(QEvent::LanguageChange);
        // The application answers this event by posting one to each top-level window. The posted
        // events are delivered explicitly on the next line, or the texts would still be the old
        // ones when they are compared.
        QCoreApplication::sendEvent(qApp, &change);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(buttonIn(confirm, "cancelButton")->text(), QStringLiteral("取消"));
        QCOMPARE(buttonIn(confirm, "confirmButton")->text(), UxLocalizations().confirm());
        QCOMPARE(frame->findChild<QAbstractButton*>("dialogClose")->toolTip(),
                 UxLocalizations().close());
        // Finishing must bring back the caption in the new language, not the one the button had
        // when it began loading.
        form->confirmButton()->finish();
        QCOMPARE(form->confirmButton()->text(), UxLocalizations().confirm());
        QCOMPARE(buttonIn(form, "cancelButton")->text(), QStringLiteral("取消"));
        // The tests that follow expect English texts.
        UxLocalizations::load(UxLocale{"en", {}, "US"});
    }

    void formDialogWithAnInvalidFormStaysOpenWithItsError()
    {
        HostWindow w;
        FormState form;
        int saved = 0;
        auto* dialog =
            new FormDialog("Add story", titleForm(&form), 300, [&](LoadingTextButton* b) {
                // Validation comes before loading(): an early return after it would leave the
                // button busy and deaf to the next click. On success the button is finished first
                // and the dialog dismissed last.
                if (!form.validate())
                    return;
                b->loading();
                form.save();
                ++saved;
                b->finish();
                StyledDialog::dismiss();
            });
        StyledDialog::show(dialog);
        LoadingTextButton* confirm = dialog->confirmButton();
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(saved, 0);
        QVERIFY(!confirm->isLoading());
        auto* field = dialog->findChild<StyledTextField*>("title");
        // The click must have put the error on the field itself, as well as keeping the dialog
        // open.
        QCOMPARE(field->errorText(), UxLocalizations().requiredField());

        // Typed into the dialog, which has the keys: the save goes through.
        QTest::mouseClick(field->input(), Qt::LeftButton);
        // The keys are sent to whatever has the focus, not to the field by name, so the value
        // arrives only if the click moved the focus into the dialog's input.
        QTest::keyClicks(QApplication::focusWidget(), "Chapter");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(saved, 1);
        QCOMPARE(form.value("title").toString(), QStringLiteral("Chapter"));
        QCOMPARE(w.openLayers(), 0);
    }

    void keysInTheLastField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("openLayers");
        // The last two numbers are how often the form was saved and how many layers stay open. A
        // confirmed form gives 1 and 0, a refused one 0 and 1, a cancelled one 0 and 0.
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << "Chapter" << 1 << 0;
        QTest::newRow("keypad Enter confirms") << int(Qt::Key_Enter) << "Chapter" << 1 << 0;
        // Confirm validates as a click does: the form stays open with its error.
        QTest::newRow("Enter on an invalid form") << int(Qt::Key_Return) << "" << 0 << 1;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << "Chapter" << 0 << 0;
    }
    void keysInTheLastField()
    {
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(int, saved);
        QFETCH(int, openLayers);
        HostWindow w;
        FormState form;
        int saves = 0;
        QWidget* box = titleForm(&form);
        // Without a validator this field is valid when empty, so the title alone decides whether
        // the form is.
        auto* last = new StyledTextField(&form, {.name = "summary", .label = "Summary"});
        box->layout()->addWidget(last);
        auto* dialog = new FormDialog("Add story", box, 300, [&](LoadingTextButton*) {
            if (!form.validate())
                return;
            form.save();
            ++saves;
            StyledDialog::dismiss();
        });
        StyledDialog::show(dialog);
        auto* first = dialog->findChild<StyledTextField*>("title");
        // The title is typed first and the focus then moved on, so that the key is pressed in the
        // last field. An empty title types nothing and leaves the form invalid.
        QTest::mouseClick(first->input(), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), title);
        QTest::mouseClick(last->input(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), last->input());
        w.pressKey(Qt::Key(key));
        QCOMPARE(saves, saved);
        QCOMPARE(w.openLayers(), openLayers);
        if (saved)
            QCOMPARE(form.value("title").toString(), title);
        // An open layer here means a refused form, and the error has to be on the title although
        // the key was pressed in the other field.
        if (openLayers)
            QCOMPARE(first->errorText(), UxLocalizations().requiredField());
    }

    // Return and keypad Enter press whichever button the keyboard is on, as in
    // any Qt dialog, be it a text button, an icon button or a menu's chip.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("button");
        const struct {
            const char* layer;
            const char* button;
        } rows[] = {{"confirm", "confirmButton"}, {"confirm", "cancelButton"},
                    {"form", "cancelButton"},     {"form", "confirmButton"},
                    {"framed", "dialogClose"},    {"menu", "popupMenuItem"},
                    {"window", "menuButton"}};
        // Seven buttons with two keys each make 14 rows. The key is not a column: it is the last
        // word of the row's name, and the test reads it from there.
        for (const auto& row : rows) {
            QTest::addRow("%s %s Return", row.layer, row.button) << row.layer << row.button;
            QTest::addRow("%s %s Enter", row.layer, row.button) << row.layer << row.button;
        }
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, layer);
        QFETCH(QString, button);
        // Depends on the row names ending in "Enter" or "Return"; a name with another ending would
        // be taken for Return.
        const bool keypad = QString::fromLatin1(QTest::currentDataTag()).endsWith(u"Enter");
        HostWindow w;
        QAbstractButton* target = openWithButton(w, layer, button);
        QVERIFY(target);
        // Reached with Tab, as a writer reaches it.
        for (int i = 0; i < 8 && QApplication::focusWidget() != target; ++i)
            w.pressKey(Qt::Key_Tab);
        // At most 8 Tabs are sent, so a button outside the Tab order fails here instead of looping
        // for ever.
        QCOMPARE(QApplication::focusWidget(), target);
        QSignalSpy clicks(target, &QAbstractButton::clicked);
        // Keypad Enter arrives with the keypad modifier on a real keyboard, and a button that
        // compares modifiers exactly could miss it.
        if (keypad)
            w.pressKey(Qt::Key_Enter, Qt::KeypadModifier);
        else
            w.pressKey(Qt::Key_Return);
        // Exactly one click: a key handled both by the button and by its dialog would count twice.
        QCOMPARE(clicks.size(), 1);
    }

    // A Return held on a button of a dialog presses it once; the repeats
    // the keyboard goes on sending while the layers close and the focus
    // moves back are no keys for the text that takes the focus then (a
    // restored page would gain a line break at its end for each), however
    // the window system sends them. The next press goes in.
    void aHeldEnterTypesNothingWhereTheFocusGoesNext_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        // "marked": a release and a press, each marked as a repeat; "timed":
        // the same unmarked, the press at the very time of the release
        // (X11's way when the press comes late); "presses": only presses.
        QTest::addColumn<QString>("repeats");
        QTest::newRow("confirm, Return") << "confirmButton" << int(Qt::Key_Return) << "marked";
        QTest::newRow("confirm, keypad Enter")
            << "confirmButton" << int(Qt::Key_Enter) << "marked";
        QTest::newRow("cancel, Return") << "cancelButton" << int(Qt::Key_Return) << "marked";
        QTest::newRow("repeats not marked") << "confirmButton" << int(Qt::Key_Return) << "timed";
        QTest::newRow("repeats as presses only")
            << "confirmButton" << int(Qt::Key_Return) << "presses";
    }
    void aHeldEnterTypesNothingWhereTheFocusGoesNext()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, repeats);
        const auto enter = Qt::Key(key);
        const Qt::KeyboardModifiers modifiers =
            enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        HostWindow w;
        // An editor in the window beneath gets the focus first, so that it is the place the focus
        // returns to when the dialog closes. With the cursor at the end, a stray Enter would show
        // as a line break after "words".
        auto* page = new QPlainTextEdit(w.window.get());
        page->setGeometry(300, 300, 300, 200);
        page->setPlainText(QStringLiteral("words"));
        page->moveCursor(QTextCursor::End);
        page->show();
        page->setFocus();
        int confirmed = 0;
        StyledDialog::show(new ConfirmDialog(QStringLiteral("Restore?"), [&] { ++confirmed; }));
        auto* target = w.host->layers().first()->findChild<QAbstractButton*>(button);
        QVERIFY(target);
        target->setFocus();
        // Event times are made up, in milliseconds, and move only where the test adds to them.
        // Real time spent waiting for the layers to close doesn't count.
        quint64 time = 1000;
        // The focus widget is looked up at each call: the first press goes to the dialog's button,
        // the later events to the editor. The constructor takes no time, so it is set separately,
        // and the press carries a carriage return as its text, as a real key does.
        const auto send = [&](QEvent::Type type, bool marked) {
            QKeyEvent event(type, enter, modifiers, type == QEvent::KeyPress ? u"\r"_qs : QString(),
                            marked);
            event.setTimestamp(time);
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        };
        send(QEvent::KeyPress, false);
        // The dialog closes on the press, while the key is still down: no release has been sent
        // yet.
        QTRY_COMPARE(w.openLayers(), 0);
        QCOMPARE(confirmed, button == u"confirmButton" ? 1 : 0);
        // The repeats have to meet the editor. Sent before the focus is back there, they would
        // prove nothing.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page));
        // Three repeats at 1040, 1080 and 1120. In the "timed" rows release and press share the
        // same time and neither is marked, so the equal times are what tells a repeat from a new
        // press.
        for (int i = 0; i < 3; ++i) {
            time += 40;
            if (repeats != u"presses")
                send(QEvent::KeyRelease, repeats == u"marked");
            send(QEvent::KeyPress, repeats == u"marked");
        }
        QCOMPARE(page->toPlainText(), QStringLiteral("words"));
        // The key is really let go at 1150, and the new press comes at 1300. That gap of 150 sets
        // it apart from the repeats, whose press has the time of the release before it.
        time += 30;
        send(QEvent::KeyRelease, false);
        time += 150;
        send(QEvent::KeyPress, false);
        send(QEvent::KeyRelease, false);
        // One line break and no more: the suppression must end with the held key, and must not
        // have saved up the presses it dropped.
        QCOMPARE(page->toPlainText(), QStringLiteral("words\n"));
    }

    void busyConfirmIgnoresFurtherPresses()
    {
        HostWindow w;
        int submits = 0;
        // The handler leaves the button loading, as work that hasn't finished would, so whatever
        // is pressed afterwards meets a busy button.
        auto* dialog = new FormDialog("Add", new QWidget, 300, [&](LoadingTextButton* b) {
            ++submits;
            b->loading(); // the work runs on
        });
        StyledDialog::show(dialog);
        // Three presses in all, two of them from the double click, and the first has to make the
        // button busy before the second arrives.
        HostWindow::doubleClickWidget(dialog->confirmButton());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(submits, 1);
        // Finishing makes the button usable again, so the next click raises the count from 1 to 2.
        dialog->confirmButton()->finish();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(submits, 2);
    }

    void formDialogHeading_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("heading");
        QTest::newRow("titled") << "Edit notebook" << true;
        QTest::newRow("untitled") << "" << false;
    }
    void formDialogHeading()
    {
        QFETCH(QString, title);
        QFETCH(bool, heading);
        auto* form = new QLabel("form");
        // The dialog is never confirmed here, so an empty handler will do. It is not shown either.
        FormDialog dialog(title, form, 300, {});
        QCOMPARE(dialog.findChild<DialogTitle*>() != nullptr, heading);
        // Lays out the hidden dialog; until then the form's geometry would not hold its final
        // place.
        dialog.adjustSize();
        // Without a heading the form starts right below the 24 of padding.
        if (!heading)
            QCOMPARE(form->geometry().top(), 24);
        else
            QVERIFY(form->geometry().top() > 24);
    }

    void tooltipClosesFirstAndAloneAboveADialog_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("dismiss") << "dismiss";
        QTest::newRow("escape") << "escape";
        QTest::newRow("click on the control that opened it") << "control";
    }
    void tooltipClosesFirstAndAloneAboveADialog()
    {
        QFETCH(QString, gesture);
        HostWindow w;
        // The button is the body of the dialog, so the tooltip opens from inside one layer and
        // lies above it as a second one.
        auto* sync = new QPushButton("sync");
        int syncClicks = 0;
        QObject::connect(sync, &QPushButton::clicked, [&] {
            // Counts the clicks that reach the control. A click that closes the tooltip and also
            // gets through would raise this to 2 and open a new one.
            ++syncClicks;
            StyledTooltip::show(sync, "Last synced just now");
        });
        StyledDialog::show(new StyledDialog("Settings", sync));
        QTest::mouseClick(sync, Qt::LeftButton);
        QCOMPARE(w.openLayers(), 2);
        auto* tooltip = w.window->findChild<StyledTooltip*>();
        QVERIFY(tooltip);
        // Just below the control, centred on it.
        const QRect control(sync->mapTo(w.window.get(), QPoint()), sync->size());
        // The contents rectangle leaves out the tooltip's margins, so the visible bubble is
        // measured. Adding its position brings it into the coordinates of its parent, to be
        // compared with the control.
        const QRect below = tooltip->contentsRect().translated(tooltip->pos());
        // QRect::bottom() is the last row inside the rectangle: a control at 100 with a height of
        // 30 ends at 129, and the bubble touching it begins at 130.
        QCOMPARE(below.top(), control.bottom() + 1);
        // A centre in whole pixels is rounded when a width is even, so one pixel of difference is
        // allowed.
        QVERIFY(std::abs(below.center().x() - control.center().x()) <= 1);

        // The last gesture clicks a place in the window and not the button itself, so the click
        // meets whatever lies on top there, as a user's would.
        if (gesture == "dismiss")
            StyledDialog::dismiss();
        else if (gesture == "escape")
            w.pressKey(Qt::Key_Escape);
        else
            w.clickAt(control.center());
        // The dialog is the one layer left: none of the gestures may close both at once.
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(syncClicks, 1);
    }
};

QTEST_MAIN(TestStandardDialogs)
#include "tst_standard_dialogs.moc"
