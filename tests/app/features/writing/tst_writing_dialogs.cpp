/*
 * Opens the recycle bin, recent pages, version history and item dialogs over a seeded workspace
 * and works them by clicks, keys and direct calls. Each test shows its dialog, waits until its
 * list is loaded, acts, and then checks the store, the writing and tree states, the toasts and the
 * number of open layers. Loading and closing finish through the event loop, so those checks use
 * the QTRY macros. Store checks come after settle(), when the handlers have finished.
 */
#include "app/features/writing/widgets/content_snapshot_dialog.h"
#include "app/features/writing/widgets/notebook_list_dialog.h"
#include "app/features/writing/widgets/page_restore_dialog.h"
#include "app/features/writing/widgets/recent_open_dialog.h"
#include "app/features/writing/widgets/writing_item_dialogs.h"
#include "app/widgets/buttons/loading_text_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/paged_data_table.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/form_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "platform/forms/form_field_state.h"
#include "platform/forms/form_state.h"
#include "workspace_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;
using testsupport::Workspace;

namespace {

// The recycle bin of ann: twelve deleted pages, the newest deleted last; one
// of them has lost its story. Bob's deleted page is not hers.
struct Bin : Workspace {
    // Starts from a workspace without its usual pages, so the bin's totals depend only on what is
    // seeded here.
    Bin() : Workspace(false)
    {
        f.seed(StorySeed{.id = "s", .title = "Tales"});
        // p1 names the story "gone", which is never seeded, and the others belong to "s". As the
        // newest is listed first and a table page holds ten rows, p12 is the first row and p1 the
        // second row of the second page.
        for (int i = 1; i <= 12; ++i)
            f.seed(PageSeed{.id = QString("p%1").arg(i),
                            .story = i == 1 ? QString("gone") : QString("s"),
                            .status = -1,
                            .title = QString("page %1").arg(i)});
        f.seed(PageSeed{.id = "bobs", .story = "s", .status = -1, .author = "bob"});
    }
};

// Page A with versions "v1" to "vN" stored a millisecond apart, the newest
// first in the list; the page itself holds the newest.
void seedVersions(Workspace& w, int count)
{
    // Each round writes a new title with the new content, so a test can check that a restore
    // brings back both: version 1 is "v1" with the title "A1".
    Page page = w.f.page("A")->toEntity();
    for (int i = 1; i <= count; ++i) {
        // The clock moves between the updates so that each version has a time of its own to be
        // sorted by.
        w.f.clock.advanceMs(1);
        page.content = QString("v%1").arg(i);
        page.title = QString("A%1").arg(i);
        // With 0 as the second argument each update leaves a version, even though the updates are
        // only a millisecond apart.
        QVERIFY(testsupport::waitFor(w.f.pages.update(page, 0)).success);
    }
}

// Returns while the list is still loading, so a caller waits for isLoading() to end before it
// reads the versions. The dialog may close during a test; a caller that asks about it afterwards
// holds it in a QPointer.
ContentSnapshotDialog* openVersions(Workspace& w, const QString& pageId)
{
    auto* dialog =
        new ContentSnapshotDialog(w.writing, pageId, ContentSnapshotType::page, w.context);
    StyledDialog::show(dialog, {.maskColor = QColor(0, 0, 0, 222)});
    return dialog;
}

// Gives an empty string when the card at this index is not built, so a comparison fails cleanly
// instead of following a null pointer.
QString cardContent(VersionCarousel* carousel, int index)
{
    QWidget* card = carousel->card(index);
    auto* content = card ? card->findChild<QPlainTextEdit*>("versionContent") : nullptr;
    return content ? content->toPlainText() : QString();
}

// A row too short to have this column adds an empty cell, because value() does not fail on a
// missing index.
QString column(const QList<QStringList>& rows, int c)
{
    QStringList cells;
    for (const QStringList& row : rows)
        cells << row.value(c);
    return cells.join(u' ');
}

} // namespace

// The tests share no members: each builds its own workspace, so toasts, open layers and stored
// pages start afresh.
class TestWritingDialogs : public QObject {
    Q_OBJECT

  private slots:
    void recycleBinPagesThroughTwelve();
    void recycleBinRestoreAndClear();
    void recycleBinSaysWhyARestoreCannotBeMade_data();
    void recycleBinSaysWhyARestoreCannotBeMade();
    void recycleBinClearLeavesWhatCameAfterTheList_data();
    void recycleBinClearLeavesWhatCameAfterTheList();
    void clearOnAnEmptyBinAsksNothing();
    void recentPages_data();
    void recentPages();
    void recentPagesFromTheKeyboard_data();
    void recentPagesFromTheKeyboard();
    void titleValidation_data();
    void titleValidation();
    void confirmRunsOnceAndClosesItsOwnDialog();
    void versionsOfAPageWithoutAny();
    void versionsLoopAndBuildOnlyTheNeighbours();
    void versionRestore_data();
    void versionRestore();
    void versionRestoreKeepsTheTypingFirst();
    void aNewStoryOfTheDefaultNotebook();
    void editingANotebookWithoutEmojiOrStyle();
    void notebookGrid();
};

void TestWritingDialogs::recycleBinPagesThroughTwelve()
{
    Bin b;
    auto* dialog = new PageRestoreDialog(b.writing, b.tree, b.context);
    StyledDialog::show(dialog);
    PagedDataTable* table = dialog->table();
    // The rows are read from the store after the dialog is shown, so the table has to finish
    // loading before its total means anything.
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(table->total(), 12);
    QList<QStringList> rows = table->shownTexts();
    QCOMPARE(column(rows, 0), QStringLiteral("1 2 3 4 5 6 7 8 9 10"));
    // Most recently deleted first; the page without story shows an empty cell.
    QCOMPARE(rows.first().at(2), QStringLiteral("page 12"));
    QCOMPARE(rows.first().at(1), QStringLiteral("Tales"));

    // Table pages count from 0, so this is the second one, with the two pages left over from
    // twelve. Its row numbers start at 1 again.
    table->goToPage(1);
    QTRY_VERIFY(!table->isLoading());
    rows = table->shownTexts();
    QCOMPARE(column(rows, 0), QStringLiteral("1 2"));
    QCOMPARE(column(rows, 2), QStringLiteral("page 2 page 1"));
    QCOMPARE(rows.at(1).at(1), QString());
}

void TestWritingDialogs::recycleBinRestoreAndClear()
{
    Bin b;
    // A live page of the same story is opened first, so that the tree shows the story into which
    // the restored page has to come back.
    b.f.seed(PageSeed{.id = "live", .story = "s", .title = "live"});
    b.open("live");
    auto* dialog = new PageRestoreDialog(b.writing, b.tree, b.context);
    StyledDialog::show(dialog);
    PagedDataTable* table = dialog->table();
    QTRY_VERIFY(!table->isLoading());

    // Restore the first row: it leaves the table and is in the tree again.
    QTest::mouseClick(table->buttonAt(0, 5), Qt::LeftButton);
    QVERIFY(b.settle());
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(b.f.page("p12")->status, 0);
    // The restored page leaves the bin at once and the row below moves up, so p11 is now first.
    QCOMPARE(table->total(), 11);
    QCOMPARE(table->shownTexts().first().at(2), QStringLiteral("page 11"));
    // The tree's list is wrapped so that a page can be looked up at any depth. p11 is still in the
    // bin and must not have come back along with p12.
    const PageTreeValue shown{b.tree.state().treeList, {}};
    QVERIFY(shown.find("p12").has_value());
    QVERIFY(!shown.find("p11").has_value());
    QTRY_VERIFY(b.toasts.contains(UxLocalizations().restoreSuccess()));

    // Clear: asked first, then every page of ann's bin goes for good.
    dialog->clear();
    auto* confirm = b.top<ConfirmDialog>();
    QVERIFY(confirm);
    QVERIFY(testsupport::clickButton(confirm, "confirmButton"));
    QVERIFY(b.settle());
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(table->total(), 0);
    // Clearing removes the record itself, not just its row. Bob's page and the page restored above
    // have to survive it.
    QVERIFY(!b.f.page("p1"));
    QVERIFY(b.f.page("bobs"));
    QCOMPARE(b.f.page("p12")->status, 0);
    QTRY_VERIFY(b.toasts.contains(UxLocalizations().clearSuccess()));
    QVERIFY(b.host.host->isOpen(dialog));
}

void TestWritingDialogs::recycleBinSaysWhyARestoreCannotBeMade_data()
{
    QTest::addColumn<int>("tablePage");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("removed");
    // The two numbers are the table page and the row to press, both from 0. Here that is p12, at
    // the top; in the next row it is p1, second on the second page. An empty third value means
    // that nothing is deleted beforehand, and it also picks the message expected.
    QTest::newRow("gone since the bin was shown") << 0 << 0 << "p12";
    QTest::newRow("its story is gone") << 1 << 1 << "";
}

// A restore that cannot be made claims no success: it says why, and the
// table shows the bin as it is now.
void TestWritingDialogs::recycleBinSaysWhyARestoreCannotBeMade()
{
    QFETCH(int, tablePage);
    QFETCH(int, row);
    QFETCH(QString, removed);
    Bin b;
    const QString why = removed.isEmpty() ? UxLocalizations().restoreStoryGone()
                                          : UxLocalizations().restorePageGone();
    auto* dialog = new PageRestoreDialog(b.writing, b.tree, b.context);
    StyledDialog::show(dialog);
    PagedDataTable* table = dialog->table();
    QTRY_VERIFY(!table->isLoading());
    table->goToPage(tablePage);
    QTRY_VERIFY(!table->isLoading());
    // Deleted straight in the store once the table has loaded, so the row is still there to be
    // pressed although its page is gone.
    if (!removed.isEmpty())
        b.f.db->write([&] { b.f.db->pages().deleteById(removed); });

    // Column 5 holds the restore button of the row.
    QTest::mouseClick(table->buttonAt(row, 5), Qt::LeftButton);
    QVERIFY(b.settle());
    QTRY_VERIFY(b.toasts.contains(why));
    QTRY_VERIFY(!table->isLoading());
    QVERIFY(!b.toasts.contains(UxLocalizations().restoreSuccess()));
    // p12 no longer exists, so the reloaded table counts 11. p1 does exist and stays in the bin,
    // so there the count remains 12.
    QCOMPARE(table->total(), removed.isEmpty() ? 12 : 11);
    QCOMPARE(b.f.page("p1")->status, -1);
}

void TestWritingDialogs::recycleBinClearLeavesWhatCameAfterTheList_data()
{
    QTest::addColumn<bool>("beforeClear");
    QTest::newRow("binned before Clear is pressed") << true;
    QTest::newRow("binned while Confirm is asked") << false;
}

// A pull that bins a page while the list shows (the other machine deleted
// it, this one had text in it not sent yet) does not put it under the
// writer's Clear: she clears the pages she saw, and the new one is listed
// after.
void TestWritingDialogs::recycleBinClearLeavesWhatCameAfterTheList()
{
    QFETCH(bool, beforeClear);
    Bin b;
    // Seeded outside the bin and marked updated, which means its text has not been sent. That is
    // why the deletion from the account puts it in the bin below instead of removing it.
    b.f.seed(PageSeed{.id = "late",
                      .story = "s",
                      .title = "late",
                      .content = u"typed here, 这里写的"_qs,
                      .sync = SyncItemStatus::updated});
    auto* dialog = new PageRestoreDialog(b.writing, b.tree, b.context);
    StyledDialog::show(dialog);
    PagedDataTable* table = dialog->table();
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(table->total(), 12);
    // Plays the pull that brings the deletion. The id it returns shows that the page really was
    // taken, so the test cannot pass with the page left where it was.
    const auto binLate = [&] {
        QCOMPARE(testsupport::waitFor(b.f.pages.deleteManyFromAccount({"late"})).data,
                 QStringList{"late"});
    };
    if (beforeClear)
        binLate();
    // Presses the real button, because what counts is which pages belong to the list at the moment
    // of the click and at the moment of the answer.
    auto* clear = dialog->findChild<QPushButton*>(QStringLiteral("clearButton"));
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    auto* confirm = b.top<ConfirmDialog>();
    QVERIFY(confirm);
    if (!beforeClear)
        binLate();
    QVERIFY(testsupport::clickButton(confirm, "confirmButton"));
    QVERIFY(b.settle());
    QTRY_VERIFY(b.toasts.contains(UxLocalizations().clearSuccess()));
    QTRY_VERIFY(!table->isLoading());
    // All twelve go, including the two on the table page that was never opened: what is cleared is
    // the whole list as loaded, not just the visible rows.
    for (int i = 1; i <= 12; ++i)
        QVERIFY(!b.f.page(QString("p%1").arg(i)));
    QCOMPARE(b.f.page("late")->status, -1);
    QCOMPARE(b.f.page("late")->content, u"typed here, 这里写的"_qs);
    // The table has loaded again after the clearing and now lists the page that was spared.
    QCOMPARE(table->total(), 1);
    QCOMPARE(table->shownTexts().first().at(2), QStringLiteral("late"));
}

void TestWritingDialogs::clearOnAnEmptyBinAsksNothing()
{
    Workspace w(false);
    auto* dialog = new PageRestoreDialog(w.writing, w.tree, w.context);
    StyledDialog::show(dialog);
    QTRY_VERIFY(!dialog->table()->isLoading());
    QVERIFY(dialog->table()->shownTexts().isEmpty());
    dialog->clear();
    // The one layer is the bin itself; a question would have made it two.
    QCOMPARE(w.host.openLayers(), 1);
}

void TestWritingDialogs::recentPages_data()
{
    QTest::addColumn<bool>("hasPages");
    QTest::newRow("a list, a click opens") << true;
    QTest::newRow("no pages: the empty note") << false;
}

void TestWritingDialogs::recentPages()
{
    QFETCH(bool, hasPages);
    Workspace w(hasPages);
    auto* dialog = new RecentOpenDialog(w.writing, w.tree, w.context);
    StyledDialog::show(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    if (!hasPages) {
        QVERIFY(dialog->pages().isEmpty());
        return;
    }
    // Newest first: D was stored last.
    QCOMPARE(dialog->pages().first().id, QStringLiteral("D"));
    QVERIFY(dialog->pages().size() <= 10);
    // The rows are found by their object name and K by its text, so the test does not depend on
    // where K stands in the list.
    QList<QAbstractButton*> rows = dialog->findChildren<QAbstractButton*>("recentRow");
    QAbstractButton* k = nullptr;
    for (QAbstractButton* row : rows)
        if (row->text() == "K")
            k = row;
    QVERIFY(k);
    QTest::mouseClick(k, Qt::LeftButton);
    QVERIFY(w.settle());
    QCOMPARE(w.writing.state().currentPage.id, QStringLiteral("K"));
    // One click has to move three things together: the open page, the selection in the tree and
    // the notebook the tree shows. The dialog then closes by itself.
    QCOMPARE(w.tree.state().selectedPageId, QStringLiteral("K"));
    QCOMPARE(w.tree.state().notebook.id, QStringLiteral("nb"));
    QTRY_COMPARE(w.host.openLayers(), 0);
}

void TestWritingDialogs::recentPagesFromTheKeyboard_data()
{
    // The keys are sent one after another from the first row. Down and keypad Enter open row 1,
    // while Down, Up and Space come back to row 0.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("opened"); // the row opened
    QTest::newRow("Enter opens the latest") << QList<int>{Qt::Key_Return} << 0;
    QTest::newRow("down, keypad Enter") << QList<int>{Qt::Key_Down, Qt::Key_Enter} << 1;
    QTest::newRow("down, up, Space") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Space} << 0;
}

// The list opens with the keyboard on its first row, marked; the arrows
// move, and Enter opens the row the keyboard is on.
void TestWritingDialogs::recentPagesFromTheKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, opened);
    Workspace w;
    auto* dialog = new RecentOpenDialog(w.writing, w.tree, w.context);
    StyledDialog::show(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    const QList<QAbstractButton*> rows = dialog->findChildren<QAbstractButton*>("recentRow");
    // The Down key needs a second row to move to.
    QVERIFY(rows.size() >= 2);
    QTRY_VERIFY(rows.first()->hasFocus());
    // The first row is pictured with the focus and again without it. The two pictures must differ,
    // or a writer using the keyboard could not see where she is.
    const QImage marked = rows.first()->grab().toImage();
    rows.at(1)->setFocus(Qt::TabFocusReason);
    QVERIFY(rows.first()->grab().toImage() != marked);
    // Puts the focus back on the first row, where the key sequences are meant to start.
    rows.first()->setFocus(Qt::TabFocusReason);

    // Read before the keys are sent, because opening a page closes the dialog.
    const QString expected = dialog->pages().at(opened).id;
    for (int key : keys) {
        // Asked again for each key, since an arrow moves the focus to another row and the next key
        // has to go there.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // A real keypad sends Enter with the keypad modifier, while the main key sends Return
        // without it, so the two need different events.
        QTest::keyClick(focused, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QVERIFY(w.settle());
    QCOMPARE(w.writing.state().currentPage.id, expected);
    QTRY_COMPARE(w.host.openLayers(), 0);
}

void TestWritingDialogs::titleValidation_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << UxLocalizations().requiredField();
    // Spaces alone count as empty, so the title must be trimmed before it is checked. The two rows
    // after this one test both sides of the limit: 100 characters pass and 101 do not.
    QTest::newRow("spaces") << "   " << UxLocalizations().requiredField();
    QTest::newRow("100 characters") << QString(100, u'x') << QString();
    QTest::newRow("101 characters") << QString(101, u'x') << UxLocalizations().lengthRangeMessage();
}

void TestWritingDialogs::titleValidation()
{
    QFETCH(QString, title);
    QFETCH(QString, error);
    Workspace w;
    auto* dialog = new GroupDialog(w.tree, w.user, "s1", std::nullopt, {});
    StyledDialog::show(dialog);
    // The field must take the focus without a click, so that the writer can type as soon as the
    // dialog is open.
    QTRY_VERIFY(dialog->findChild<QLineEdit*>()->hasFocus());
    dialog->form()->field("title")->setValue(title);
    QTest::mouseClick(dialog->formDialog()->confirmButton(), Qt::LeftButton);
    // Read directly after the click: the check of the title runs at once, and a valid title lets
    // the dialog close later.
    QCOMPARE(dialog->form()->field("title")->error(), error);
    QVERIFY(w.settle());
    // A valid title closes the dialog and leaves no layer; a refused one leaves the dialog open.
    QTRY_COMPARE(w.host.openLayers(), error.isEmpty() ? 0 : 1);
}

void TestWritingDialogs::confirmRunsOnceAndClosesItsOwnDialog()
{
    Workspace w;
    QList<Story> saved;
    auto* dialog = new StoryDialog(w.tree, w.user, "nb", std::nullopt,
                                   [&](const Story& story) { saved << story; });
    StyledDialog::show(dialog);
    // The dialog may be destroyed when it closes, so the check further down accepts either a null
    // guard or a dialog that is no longer open.
    QPointer<StoryDialog> guard(dialog);
    dialog->form()->field("title")->setValue("Twice");
    LoadingTextButton* confirm = dialog->formDialog()->confirmButton();
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The second click comes while the first save is still under way and must not make a second
    // story.
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Another dialog opens above it while it saves.
    auto* above = new ConfirmDialog("above", [] {});
    StyledDialog::show(above);
    QVERIFY(w.settle());
    QTRY_COMPARE(saved.size(), 1);
    QTRY_VERIFY(guard.isNull() || !w.host.host->isOpen(guard));
    // The saving dialog has to close itself. Closing whichever layer is on top would take this one
    // instead.
    QVERIFY(w.host.host->isOpen(above));
    QCOMPARE(saved.first().title, QStringLiteral("Twice"));
    // No emoji was picked, so the story gets the dialog's preset one.
    QCOMPARE(saved.first().emojiIcon.value_or(""), QStringLiteral("📖"));
    QCOMPARE(w.f.db->stories().getById(saved.first().id)->notebook->id, QStringLiteral("nb"));
}

void TestWritingDialogs::aNewStoryOfTheDefaultNotebook()
{
    Workspace w;
    std::optional<Story> saved;
    auto* dialog =
        new StoryDialog(w.tree, w.user, "", std::nullopt, [&](const Story& s) { saved = s; });
    StyledDialog::show(dialog);
    dialog->form()->field("title")->setValue("Loose");
    QTest::mouseClick(dialog->formDialog()->confirmButton(), Qt::LeftButton);
    QVERIFY(w.settle());
    QTRY_VERIFY(saved);
    const auto stored = w.f.story(saved->id);
    // A story of the default notebook may be stored with no notebook at all or with one whose id
    // is empty; both count.
    QVERIFY(!stored->notebook || stored->notebook->id.isEmpty());
}

void TestWritingDialogs::editingANotebookWithoutEmojiOrStyle()
{
    Workspace w;
    Notebook bare;
    bare.id = "nb";
    bare.title = "Novels";
    // Cleared explicitly, so that the form has to supply a style of its own.
    bare.style.reset();
    auto* dialog = new NotebookDialog(w.tree, w.user, bare, {});
    QCOMPARE(dialog->form()->field("emoji")->value().toString(), QStringLiteral("📓"));
    QCOMPARE(dialog->form()->field("style")->value().toString(), QStringLiteral("mint"));
    // The dialog was never shown, so no host owns it and the test has to delete it.
    delete dialog;
}

void TestWritingDialogs::notebookGrid()
{
    Workspace w(false);
    w.f.seed(StorySeed{.id = "loose", .title = "Loose"});
    w.f.seed(PageSeed{.id = "lp", .story = "loose", .title = "lp"});
    // The list is only the content here, so it is wrapped in a StyledDialog to be shown.
    auto* list = new NotebookListDialog(w.tree, w.writing, w.context);
    StyledDialog::show(new StyledDialog("notebooks", list));
    QTRY_VERIFY(!list->isLoading());
    // No notebooks: the create card and the default notebook.
    QCOMPARE(list->cards().size(), 2);
    QVERIFY(list->cards().at(0)->isCreateCard());
    QVERIFY(list->cards().at(1)->notebook().id.isEmpty());

    // A new notebook: the grid loads again with it, the dialog stays.
    QTest::mouseClick(list->cards().at(0), Qt::LeftButton);
    auto* create = w.top<NotebookDialog>();
    QVERIFY(create);
    create->form()->field("title")->setValue("Poems");
    QTest::mouseClick(create->formDialog()->confirmButton(), Qt::LeftButton);
    QVERIFY(w.settle());
    QTRY_COMPARE(list->cards().size(), 3);
    // The new notebook comes after the create card and the default notebook, which keep the first
    // two places.
    QCOMPARE(list->cards().at(2)->notebook().title, QStringLiteral("Poems"));
    QTRY_VERIFY(w.toasts.contains(UxLocalizations().addSuccess()));

    // A notebook that a sync brought shows without the placeholder; a sync
    // of no notebook leaves the grid as it is.
    QPointer<NotebookCard> kept = list->cards().at(2);
    // This sync names only a story. The same card object has to be there afterwards, which shows
    // that the grid was not built again.
    w.tree.followSync(SyncAppliedPages{.storyIds = {"loose"}});
    QVERIFY(w.settle());
    QCOMPARE(list->cards().at(2), kept.data());
    w.f.seed(NotebookSeed{.id = "synced", .title = "Synced"});
    w.tree.followSync(SyncAppliedPages{.notebookIds = {"synced"}});
    // Checked directly after the sync, before the event loop runs: the reload must not put up the
    // loading placeholder. The fourth card then appears on its own.
    QVERIFY(!list->isLoading());
    QTRY_COMPARE(list->cards().size(), 4);
    QStringList titles;
    for (NotebookCard* card : list->cards())
        titles << card->notebook().title;
    QVERIFY(titles.contains(QStringLiteral("Synced")));

    // The default notebook's card: its stories, and an empty writing screen.
    w.writing.add(PageFetched{.pageId = "lp"});
    QVERIFY(w.settle());
    QTest::mouseClick(list->cards().at(1), Qt::LeftButton);
    QVERIFY(w.settle());
    QCOMPARE(w.tree.state().notebook.id, QString());
    // Only the loose story is listed. The page open until now is closed as well, since choosing a
    // notebook does not choose a page.
    QCOMPARE(w.tree.state().treeList.size(), 1);
    QCOMPARE(w.tree.state().treeList.first().key, QStringLiteral("loose"));
    QCOMPARE(w.writing.state().status, WritingStatus::empty);
    QTRY_COMPARE(w.host.openLayers(), 0);
}

void TestWritingDialogs::versionsOfAPageWithoutAny()
{
    Workspace w;
    QVERIFY(w.open("A"));
    ContentSnapshotDialog* dialog = openVersions(w, "A");
    QTRY_VERIFY(!dialog->isLoading());
    QVERIFY(!dialog->isLoading());
    QVERIFY(dialog->versions().isEmpty());
    // A screen reader names the dialog as the button that opened it.
    QWidget* layer = dialog->parentWidget();
    // Climbs from the dialog to the layer that holds it, because the role and name a screen reader
    // speaks belong to the layer. Comparing by class name needs no header for the layer's type.
    while (layer && !layer->inherits("DialogLayer"))
        layer = layer->parentWidget();
    QVERIFY(layer);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(layer);
    QCOMPARE(spoken->role(), QAccessible::Dialog);
    QCOMPARE(spoken->text(QAccessible::Name), UxLocalizations().history());
    auto* note = dialog->findChild<QLabel*>("noSnapshot");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), UxLocalizations().noSnapshot());
    QVERIFY(!dialog->carousel()->isVisible());
    // Not only hidden: without versions no card is built at all.
    QVERIFY(dialog->carousel()->builtCards().isEmpty());

    // Nothing to put back: a note, and no question.
    QVERIFY(testsupport::clickButton(dialog, "restoreButton"));
    QTRY_VERIFY(w.toasts.contains(UxLocalizations().noRestoreContent()));
    // Still the versions dialog alone, so no confirmation was opened over it.
    QCOMPARE(w.host.openLayers(), 1);
    QVERIFY(testsupport::clickButton(dialog, "closeButton"));
    QTRY_COMPARE(w.host.openLayers(), 0);
}

void TestWritingDialogs::versionsLoopAndBuildOnlyTheNeighbours()
{
    Workspace w;
    seedVersions(w, 5);
    QVERIFY(w.open("A"));
    ContentSnapshotDialog* dialog = openVersions(w, "A");
    QTRY_VERIFY(!dialog->isLoading());
    VersionCarousel* carousel = dialog->carousel();
    QCOMPARE(carousel->count(), 5);
    QCOMPARE(dialog->currentIndex(), 0);
    QCOMPARE(cardContent(carousel, 0), QStringLiteral("v5"));
    // The card in front and one on each side, round the loop.
    QCOMPARE(carousel->builtCards(), (QList<int>{0, 1, 4}));
    // Counts the widgets themselves, so cards that were built and then merely hidden would show up
    // here.
    QCOMPARE(carousel->findChildren<QWidget*>("versionCard").size(), 3);
    QVERIFY(carousel->card(0)->accessibleName().endsWith(QStringLiteral("A5")));

    auto* next = carousel->findChild<QAbstractButton*>("nextVersionButton");
    auto* previous = carousel->findChild<QAbstractButton*>("previousVersionButton");
    QVERIFY(next && previous);
    QCOMPARE(next->accessibleName(), UxLocalizations().nextVersion());
    QCOMPARE(previous->accessibleName(), UxLocalizations().previousVersion());
    QCOMPARE(dialog->findChild<QAbstractButton*>("restoreButton")->accessibleName(),
             UxLocalizations().restore());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(dialog->currentIndex(), 1);
    QCOMPARE(carousel->builtCards(), (QList<int>{0, 1, 2}));
    QCOMPARE(cardContent(carousel, 1), QStringLiteral("v4"));

    // Before the first comes the last, after the last the first.
    QTest::mouseClick(previous, Qt::LeftButton);
    // Two steps back from index 1 go by way of 0 to 4, the oldest version. Its neighbours are 3
    // and, round the loop, 0.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(dialog->currentIndex(), 4);
    QCOMPARE(carousel->builtCards(), (QList<int>{0, 3, 4}));
    QCOMPARE(cardContent(carousel, 4), QStringLiteral("v1"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(dialog->currentIndex(), 0);
    // Still three after going round the loop, so cards left behind have been removed and do not
    // pile up.
    QCOMPARE(carousel->findChildren<QWidget*>("versionCard").size(), 3);
    // The counter starts at 1 for the reader while the index starts at 0.
    QCOMPARE(carousel->findChild<QLabel*>("versionCounter")->accessibleName(),
             QStringLiteral("1 / 5"));
}

void TestWritingDialogs::versionRestore_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed: the third version is back") << true;
    QTest::newRow("cancelled: nothing changes") << false;
}

void TestWritingDialogs::versionRestore()
{
    QFETCH(bool, confirmed);
    Workspace w;
    seedVersions(w, 3);
    QVERIFY(w.open("A"));
    ContentSnapshotDialog* dialog = openVersions(w, "A");
    QTRY_VERIFY(!dialog->isLoading());
    QPointer<ContentSnapshotDialog> guard(dialog);
    dialog->carousel()->next();
    // The list runs v3, v2, v1, so two steps from the newest reach the oldest at index 2.
    dialog->carousel()->next();
    QCOMPARE(cardContent(dialog->carousel(), 2), QStringLiteral("v1"));

    QVERIFY(testsupport::clickButton(dialog, "restoreButton"));
    auto* confirm = w.top<ConfirmDialog>();
    QVERIFY(confirm);
    // The question lies over the versions dialog, which stays open until it is answered.
    QCOMPARE(w.host.openLayers(), 2);
    QVERIFY(testsupport::clickButton(confirm, confirmed ? "confirmButton" : "cancelButton"));
    QVERIFY(w.settle());
    if (!confirmed) {
        QTRY_COMPARE(w.host.openLayers(), 1);
        // Cancelling closes the question alone, and both the store and the open page keep the
        // newest text.
        QVERIFY(guard && w.host.host->isOpen(guard));
        QCOMPARE(w.f.page("A")->content, QStringLiteral("v3"));
        QCOMPARE(w.writing.state().currentPage.content, QStringLiteral("v3"));
        return;
    }
    // Both dialogs close, and the page shows the version, loaded again.
    QTRY_COMPARE(w.host.openLayers(), 0);
    QTRY_COMPARE(w.writing.state().currentPage.content, QStringLiteral("v1"));
    QVERIFY(w.settle());
    QCOMPARE(w.f.page("A")->content, QStringLiteral("v1"));
    // The title belongs to the version too, so it goes back together with the content.
    QCOMPARE(w.f.page("A")->title, QStringLiteral("A1"));
    QCOMPARE(w.writing.state().currentPage.title, QStringLiteral("A1"));
    QTRY_VERIFY(w.toasts.contains(UxLocalizations().restoreSuccess()));
}

void TestWritingDialogs::versionRestoreKeepsTheTypingFirst()
{
    Workspace w;
    seedVersions(w, 2);
    QVERIFY(w.open("A"));
    ContentSnapshotDialog* dialog = openVersions(w, "A");
    QTRY_VERIFY(!dialog->isLoading());

    // Typed after the list was read, within a second of the newest version:
    // the save alone would keep no version of it.
    QObject editor;
    // Plays the editor: the pending save calls this function to get the text when it stores the
    // page, so nothing is written yet.
    w.writing.pendingSave().attach(&editor, [] {
        return std::optional<PageUpdated>(PageUpdated{.title = QStringLiteral("A2"),
                                                      .content = QStringLiteral("typed since"),
                                                      .pageId = "A"});
    });
    // Tells the pending save that there is text the store does not have. Without this call the
    // restore would find nothing to store first.
    w.writing.pendingSave().changed();

    // One step from v2 reaches v1, the version to be restored.
    dialog->carousel()->next();
    QVERIFY(testsupport::clickButton(dialog, "restoreButton"));
    QVERIFY(testsupport::clickButton(w.top<ConfirmDialog>(), "confirmButton"));
    QTRY_COMPARE(w.host.openLayers(), 0);
    // Detached once the dialogs are closed, so that the old text of this editor is not asked for
    // again and cannot be saved over the restored version.
    w.writing.pendingSave().detach(&editor);
    QTRY_COMPARE(w.writing.state().currentPage.content, QStringLiteral("v1"));
    QVERIFY(w.settle());
    QCOMPARE(w.f.page("A")->content, QStringLiteral("v1"));

    const QList<PageVersion> versions = *testsupport::waitFor(w.f.pages.getVersionList("A")).data;
    QStringList contents;
    for (const PageVersion& version : versions)
        contents << version.content;
    // The typed text stands first as the newest version. It was therefore stored and kept before
    // v1 replaced it, and the restore added no further copy of v1.
    QCOMPARE(contents, (QStringList{"typed since", "v2", "v1"}));
}

// The dialogs are widgets and need a full QApplication, which this macro creates.
QTEST_MAIN(TestWritingDialogs)
#include "tst_writing_dialogs.moc"
