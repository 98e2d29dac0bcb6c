/*
 * Feeds events to a WritingBloc over a seeded store and an account that can hold back its answers,
 * then checks the state, the store and the notices shown to the writer. Handlers finish after
 * add() has returned, so a test adds its events, calls settle() and only then reads the result.
 * Closing remote.gate holds a download or an upload halfway, which lets an edit or a page switch
 * fall in the middle of it. The recorded statuses show the path the state took, and stored() shows
 * what reached the store.
 */
#include "app/features/writing/writing_bloc.h"
#include "app/features/writing/writing_fixture.h"
#include "domain/usecases/writing/delete_writing_item_usecase.h"

#include <QTest>

using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

// QTest::addColumn and QFETCH carry values through QVariant, so an enum used as a column type must
// be declared to the meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WritingItemType)
Q_DECLARE_METATYPE(WritingStatus)
Q_DECLARE_METATYPE(SyncItemStatus)

namespace {

// The names are found by the enum's number, so their order must follow the declaration order of
// WritingStatus. A value inserted in the middle of the enum shifts the names after it, and a value
// past the end runs into the bounds assertion of at().
QString statusName(WritingStatus status)
{
    static const QStringList names{"loading",     "loaded",  "loadFail",
                                   "pageUpdated", "deleted", "empty"};
    return names.at(int(status));
}

// Joins the names with spaces in the order given, repeats included, so one comparison checks both
// which statuses came and when. An empty list gives an empty string.
QString statusNames(const QList<WritingStatus>& statuses)
{
    QStringList names;
    for (WritingStatus s : statuses)
        names << statusName(s);
    return names.join(u' ');
}

// The writing state over a store with a notebook "nb" holding story "s1"
// (pages A, B and P with its sub-page K) and, in the default notebook, story
// "s2" with page C, whose content is still on the account.
struct Writing : testsupport::WritingUseCases {
    QStringList notices;
    // The use cases are members of the base class, so they exist before the bloc is built and
    // outlive it. The last argument receives the key of each notice, which is how a test sees what
    // the writer would be told.
    WritingBloc bloc{recent,     get,     update,
                     recentList, fetch,   versions, keepVersion,
                     exportPage, restore, restoreList,
                     clear,      upload,  [this](const QString& key) { notices << key; }};
    QList<WritingStatus> seen;

    Writing()
    {
        f.seed(NotebookSeed{.id = "nb", .title = "Novels"});
        f.seed(StorySeed{.id = "s1", .notebook = "nb", .title = "One"});
        f.seed(StorySeed{.id = "s2", .title = "Two"});
        f.seed(PageSeed{.id = "A", .story = "s1", .title = "A", .content = "a0"});
        f.seed(PageSeed{.id = "B", .story = "s1", .title = "B", .content = "b0"});
        f.seed(PageSeed{.id = "P", .story = "s1", .title = "P", .content = "p0"});
        f.seed(PageSeed{.id = "K", .story = "s1", .parent = "P", .title = "K", .content = "k0"});
        // Seeded without content, so until a download arrives stored() shows this page as "C:"
        // with nothing after the colon.
        f.seed(PageSeed{.id = "C", .story = "s2", .title = "C", .sync = SyncItemStatus::onDemand});
        // The account's copy starts from the stored page, so both carry the same id and title.
        // Only the content and the missing story differ, which lets a test tell downloaded text
        // from local text.
        Page account = f.page("C")->toEntity();
        account.content = "from the account";
        account.story.reset(); // the account's copy does not say where the page lives
        remote.remote.insert("C", account);
        bloc.listen(&bloc,
                    [this](const WritingState&, const WritingState& next) { seen << next.status; });
    }

    bool settle() { return testsupport::settle(bloc); }

    // Only queues the edit: nothing is stored until the handlers run. The edit names its own page,
    // which need not be the open one, and keeps the title equal to the id so that content is what
    // changes.
    void type(const QString& pageId, const QString& content)
    {
        bloc.add(PageUpdated{.title = pageId, .content = content, .pageId = pageId});
    }

    // "id:content" or "id:content(bin)" for each page named.
    QString stored(const QStringList& ids)
    {
        // A page missing from the store gives "-", while a page with empty content gives nothing
        // after the colon, so the two cannot be confused. For example, a binned A with text a2 and
        // an untouched B give "A:a2(bin) B:b0".
        QStringList out;
        for (const QString& id : ids) {
            const auto page = f.page(id);
            QString text = id + u':' + (page ? page->content : QStringLiteral("-"));
            if (page && page->status != 0)
                text += QStringLiteral("(bin)");
            out << text;
        }
        return out.join(u' ');
    }
};

} // namespace

// The writing state over the real store: loads, saves racing switches,
// downloads and deletions, failed saves and the plain operations.
class TestWritingBloc : public QObject {
    Q_OBJECT

    std::unique_ptr<Writing> w;

  private slots:
    // Qt Test calls this before each test function and before each row of its data, so edits and
    // deletions made by one row are not seen by the next.
    void init() { w = std::make_unique<Writing>(); }
    void cleanup()
    {
        // Handlers still running use the fixture's store and lists, so they have to finish before
        // the fixture is destroyed.
        QVERIFY(w->settle());
        w.reset();
    }

    void fetch_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("notebook");
        QTest::newRow("page of a notebook") << "A"
                                            << "loading loaded"
                                            << "s1"
                                            << "nb";
        // C still waits for its content on the account, yet opening it is a plain load: no
        // download shows in the statuses. Its story names no notebook, hence the empty notebook
        // id.
        QTest::newRow("page of the default notebook") << "C"
                                                      << "loading loaded"
                                                      << "s2"
                                                      << "";
        QTest::newRow("missing page") << "zz"
                                      << "loading loadFail"
                                      << ""
                                      << "";
    }
    void fetch()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, statuses);
        QFETCH(QString, story);
        QFETCH(QString, notebook);
        // B is opened first so that the state already holds a page, a story and a notebook. A
        // failed load has to empty them, which could not be seen if they started out empty.
        // Clearing the list afterwards leaves only the statuses of the fetch under test.
        w->bloc.add(PageFetched{"B"});
        QVERIFY(w->settle());
        w->seen.clear();
        w->bloc.add(PageFetched{pageId});
        QVERIFY(w->settle());
        QCOMPARE(statusNames(w->seen), statuses);
        const WritingState& s = w->bloc.state();
        QCOMPARE(s.currentStory.id, story);
        QCOMPARE(s.currentNotebook.id, notebook);
        if (s.isPageLoadFail()) {
            QCOMPARE(s.message, QString());
            QCOMPARE(s.currentPage, Page{});
        } else {
            QCOMPARE(s.currentPage.id, pageId);
        }
    }

    // After a sign-out nothing begun before opens the signed-out writer's
    // page when it answers; an edit on its way is still stored.
    void aSignOutDropsTheAnswersOfEarlierWork_data()
    {
        // The number picks the case of the switch in the test below.
        QTest::addColumn<int>("work");
        QTest::newRow("a page opening") << 0;
        QTest::newRow("a download") << 1;
        QTest::newRow("an edit that opens its page again") << 2;
    }
    void aSignOutDropsTheAnswersOfEarlierWork()
    {
        QFETCH(int, work);
        // With B open the state differs from the empty one, so the comparison at the end proves
        // that the sign-out cleared it.
        w->bloc.add(PageFetched{"B"});
        QVERIFY(w->settle());
        QCOMPARE(w->bloc.state().currentPage.id, QStringLiteral("B"));
        const QString words = QStringLiteral("the keeper's last words 灯塔 🕯️");
        switch (work) {
        case 0:
            w->bloc.add(PageFetched{"A"});
            break;
        case 1:
            w->bloc.add(PageOnDemandFetched{"C", true});
            break;
        case 2:
            // With refetch set, the edit both stores its text and opens A again. The sign-out must
            // drop the second half and keep the first.
            w->bloc.add(
                PageUpdated{.title = "A", .content = words, .pageId = "A", .refetch = true});
            break;
        }
        // Called straight after add(), with no settle() between, so the work is still under way
        // when the writer signs out.
        w->bloc.signOut();
        QVERIFY(w->settle());
        // Compares the whole state, so a story, notebook or message left behind fails as well as a
        // page.
        QCOMPARE(w->bloc.state(), WritingState{});
        if (work == 2)
            QCOMPARE(w->f.page("A")->content, words);
    }

    void pageWithoutStoryLoadsWithEmptyItems()
    {
        // Names a story the store does not hold. A is opened before this page, so that a load
        // which forgot to reset the story and notebook would still show "s1" and "nb".
        w->f.seed(PageSeed{.id = "lost", .story = "gone", .title = "Lost"});
        w->bloc.add(PageFetched{"A"});
        QVERIFY(w->settle());
        w->bloc.add(PageFetched{"lost"});
        QVERIFY(w->settle());
        QCOMPARE(w->bloc.state().status, WritingStatus::loaded);
        QCOMPARE(w->bloc.state().currentStory, Story{});
        QCOMPARE(w->bloc.state().currentNotebook, Notebook{});
    }

    // The first load hands over the empty page when none could be found or
    // made: that is a failed load with its retry, not a blank screen.
    void emptyFirstPageIsALoadFailure()
    {
        w->bloc.add(PageLoaded{Page{}});
        QVERIFY(w->settle());
        QVERIFY(w->bloc.state().isPageLoadFail());
    }

    // Scripts of what the screen, the tree and the account do, in order:
    // "open X" opens a page and lets it finish; "fetch X" only starts it;
    // "type X text" is an edit from X's editor; "download X" starts a
    // download that waits for "arrive"; "delete X" deletes in the tree;
    // "restore X" restores from the bin; "settle" lets every handler finish.
    void interleaving_data()
    {
        // The store column lists pages A, B, C and K as stored() writes them; the open column is
        // the id of the page on screen and the name of the last status. P is in neither, even
        // where a script deletes it.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("open");

        // a2 and a3 reach A although B is on its way or already open, because the edit says which
        // page it belongs to. The last edit is B's own, which leaves the status at pageUpdated.
        QTest::newRow("late save after a switch")
            << "open A; type A a1; fetch B; type A a2; settle; type A a3; type B b1"
            << "A:a3 B:b1 C: K:k0"
            << "B pageUpdated";
        // The edits of A are stored, but they must not touch the state of B: it ends as loaded,
        // not pageUpdated.
        QTest::newRow("edit while the next page loads")
            << "open A; fetch B; type A a1; type A a2; settle"
            << "A:a2 B:b0 C: K:k0"
            << "B loaded";
        QTest::newRow("download of a third page in between")
            << "open A; type A a1; download C; type A a2; arrive; settle; type A a3; open B; "
               "type B b1; type A a4"
            << "A:a4 B:b1 C:from the account K:k0"
            << "B pageUpdated";
        // The answer opens C even though the writer has moved on to B. The later edit b2 still
        // goes to B in the store and leaves C on screen as loaded.
        QTest::newRow("download arrives after a switch")
            << "open A; download C; fetch B; type B b1; arrive; settle; type B b2"
            << "A:a0 B:b2 C:from the account K:k0"
            << "C loaded";
        // An edit arriving after the deletion is kept in the binned page. It neither takes the
        // page out of the bin nor changes the deleted status.
        QTest::newRow("save after the page was deleted") << "open A; type A a1; delete A; type A a2"
                                                         << "A:a2(bin) B:b0 C: K:k0"
                                                         << "A deleted";
        // Deleting P takes its sub-page K to the bin with it, so K, which the script never deletes
        // itself, is stored with the bin mark.
        QTest::newRow("sub-page open while its parent is deleted")
            << "open K; type K k1; delete P; type K k2"
            << "A:a0 B:b0 C: K:k2(bin)"
            << "K deleted";
        // The restore brings the page back in the store with a1 kept, and a2 follows. Nothing in
        // the script opens A again, so the state still says deleted.
        QTest::newRow("restore keeps the last edit")
            << "open A; delete A; type A a1; restore A; type A a2"
            << "A:a2 B:b0 C: K:k0"
            << "A deleted";
        QTest::newRow("switch away from a deleted page")
            << "open A; delete A; open B; type A a1; type B b1"
            << "A:a1(bin) B:b1 C: K:k0"
            << "B pageUpdated";
    }
    void interleaving()
    {
        QFETCH(QString, script);
        QFETCH(QString, store);
        QFETCH(QString, open);
        for (const QString& step : script.split(u';')) {
            // A step is split at each space and only the third word is taken as text, except in
            // the download row, where no text has spaces either. Steps without an id, such as
            // "arrive", get an empty string from value() instead of failing.
            const QStringList words = step.trimmed().split(u' ');
            const QString verb = words.value(0);
            const QString id = words.value(1);
            if (verb == "open" || verb == "fetch") {
                w->bloc.add(PageFetched{id});
                if (verb == "open")
                    QVERIFY(w->settle());
            } else if (verb == "type") {
                w->type(id, words.value(2));
            } else if (verb == "download") {
                // The gate must be closed before the event is added; otherwise the download could
                // finish before the next step of the script.
                w->remote.gate.close();
                w->bloc.add(PageOnDemandFetched{id});
            } else if (verb == "arrive") {
                w->remote.gate.open();
            } else if (verb == "delete") {
                // The store is changed first and the bloc told afterwards, so edits later in the
                // script meet a page that is already in the bin.
                const auto done =
                    testsupport::waitFor(w->remove.call({.type = WritingItemType::page, .id = id}));
                QVERIFY(done.success);
                w->bloc.add(WritingItemDeleted{id, WritingItemType::page});
            } else if (verb == "restore") {
                QVERIFY(testsupport::waitFor(w->bloc.restorePage(id)).success);
            } else if (verb == "settle") {
                QVERIFY(w->settle());
            } else {
                // A misspelt step stops the test instead of being skipped, which would let a
                // script pass without doing what it says.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QVERIFY(w->settle());
        QCOMPARE(w->stored({"A", "B", "C", "K"}), store);
        const WritingState& s = w->bloc.state();
        QCOMPARE(s.currentPage.id + u' ' + statusName(s.status), open);
        // Saving to a page that is in the bin, or no longer open, is no failure, so no script may
        // raise a notice.
        QVERIFY(w->notices.isEmpty());
    }

    void saveKeepsTheSyncStatusTheStoreNeeds_data()
    {
        // The status before the edit is what the state goes on showing; the status stored is what
        // the save writes. A synced page has to become updated to be sent again, while a created
        // one stays created because the account has never had it.
        QTest::addColumn<SyncItemStatus>("before");
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::newRow("synced becomes updated")
            << SyncItemStatus::synced << SyncItemStatus::updated;
        QTest::newRow("never sent stays created")
            << SyncItemStatus::created << SyncItemStatus::created;
    }
    void saveKeepsTheSyncStatusTheStoreNeeds()
    {
        QFETCH(SyncItemStatus, before);
        QFETCH(SyncItemStatus, stored);
        w->f.seed(PageSeed{.id = "N", .story = "s1", .title = "N", .sync = before});
        w->bloc.add(PageFetched{"N"});
        QVERIFY(w->settle());
        w->bloc.add(PageUpdated{.title = " New title ", .content = "text", .pageId = "N"});
        QVERIFY(w->settle());
        const WritingState& s = w->bloc.state();
        QCOMPARE(s.status, WritingStatus::pageUpdated);
        // The state keeps the title as typed, with its spaces, and the store gets it trimmed. The
        // two are checked apart because the save must not push its trimmed title back into the
        // state.
        QCOMPARE(s.currentPage.title, QString(" New title "));
        QCOMPARE(s.currentPage.content, QString("text"));
        QCOMPARE(s.currentPage.syncStatus, before);
        QCOMPARE(w->f.page("N")->title, QString("New title"));
        QCOMPARE(w->f.page("N")->syncStatus, stored);
    }

    // The open page vanished from the store (its story was removed for
    // good elsewhere): saves fail. The writer hears of it once per run of
    // failures, and the editor's text is never replaced by the store's.
    void failedSavesAreReportedOnceAndKeepTheEditor()
    {
        w->bloc.add(PageFetched{"A"});
        QVERIFY(w->settle());
        // A copy of the stored record, taken before the deletion so that the same page can be put
        // back further down.
        auto kept = *w->f.page("A");
        w->f.db->write([&] { w->f.db->pages().deleteById("A"); });

        // The test fails if this message never comes. Two edits fail below, yet there is one
        // notice, since both belong to the same run of failures.
        QTest::ignoreMessage(QtCriticalMsg, "writing state: page A could not be saved");
        w->type("A", "x1");
        w->type("A", "x2");
        QVERIFY(w->settle());
        QCOMPARE(w->notices, QStringList{"updateFail"});
        QCOMPARE(w->bloc.state().currentPage.content, QString("x2"));

        w->seen.clear();
        // The refresh and the refetch would each load the page again, and the store no longer has
        // it. No loading status may appear, because a load would replace the text that exists only
        // in the state.
        w->bloc.add(PageRefreshed{});
        w->bloc.add(PageUpdated{.title = "A", .content = "x3", .pageId = "A", .refetch = true});
        QVERIFY(w->settle());
        QCOMPARE(w->bloc.state().currentPage.content, QString("x3"));
        QVERIFY(!w->seen.contains(WritingStatus::loading));

        // Back in the store: the next edit saves, and a later failure is a
        // new run.
        w->f.db->write([&] { w->f.db->pages().put(kept); });
        // This successful save ends the run of failures, which is why the failure of x5 below
        // gives a second notice.
        w->type("A", "x4");
        QVERIFY(w->settle());
        QCOMPARE(w->f.page("A")->content, QString("x4"));
        w->bloc.add(PageRefreshed{});
        QVERIFY(w->settle());
        QCOMPARE(w->bloc.state().status, WritingStatus::loaded);
        w->f.db->write([&] { w->f.db->pages().deleteById("A"); });
        QTest::ignoreMessage(QtCriticalMsg, "writing state: page A could not be saved");
        w->type("A", "x5");
        QVERIFY(w->settle());
        QCOMPARE(w->notices, (QStringList{"updateFail", "updateFail"}));
    }

    void download_data()
    {
        QTest::addColumn<bool>("refetch");
        QTest::addColumn<bool>("transportFails");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("statuses");
        QTest::newRow("download") << false << false << "C"
                                  << "pageUpdated loaded";
        // With refetch set, the download's own two statuses are followed by a full load of the
        // page.
        QTest::newRow("download and open again") << true << false << "C"
                                                 << "pageUpdated loaded loading loaded";
        // Only C was put on the account, so asking for A gets an answer without a page.
        QTest::newRow("not on the account") << false << false << "A"
                                            << "loadFail";
        QTest::newRow("transport error") << false << true << "C"
                                         << "loadFail";
    }
    void download()
    {
        QFETCH(bool, refetch);
        QFETCH(bool, transportFails);
        QFETCH(QString, pageId);
        QFETCH(QString, statuses);
        int uncaught = 0;
        // Counts exceptions that escape a handler. A transport error must be caught, logged and
        // turned into loadFail, so the count stays 0. The handler is set for the whole class and
        // refers to a local variable, hence the reset once everything has settled.
        StateHolder::setUncaughtErrorHandler([&](std::exception_ptr) { ++uncaught; });
        w->bloc.add(PageFetched{"A"});
        QVERIFY(w->settle());
        w->seen.clear();
        w->remote.transportFails = transportFails;
        if (transportFails)
            QTest::ignoreMessage(QtCriticalMsg, "writing state: a handler failed");
        w->bloc.add(PageOnDemandFetched{pageId, refetch});
        QVERIFY(w->settle());
        StateHolder::setUncaughtErrorHandler({});
        QCOMPARE(statusNames(w->seen), statuses);
        QCOMPARE(uncaught, 0);
        const WritingState& s = w->bloc.state();
        if (s.isPageLoadFail())
            return;
        // The downloaded page opens in its own story and notebook, not in
        // those of the page open before.
        QCOMPARE(s.currentPage.content, QString("from the account"));
        QCOMPARE(s.currentPage.syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.currentStory.id, QString("s2"));
        QCOMPARE(s.currentNotebook, Notebook{});
        QCOMPARE(w->f.page("C")->syncStatus, SyncItemStatus::synced);
    }

    void deletionEmptiesTheScreen_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("id");
        QTest::addColumn<WritingItemType>("type");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("the open page") << "A"
                                       << "A" << WritingItemType::page << true;
        QTest::newRow("another page") << "A"
                                      << "B" << WritingItemType::page << false;
        QTest::newRow("parent of the open sub-page") << "K"
                                                     << "P" << WritingItemType::page << true;
        // Deletion reaches downwards only: a binned sub-page leaves its parent on screen, while
        // the row above shows that a binned parent takes the open sub-page with it.
        QTest::newRow("a sub-page of the open page") << "P"
                                                     << "K" << WritingItemType::page << false;
        QTest::newRow("the open story") << "A"
                                        << "s1" << WritingItemType::story << true;
        QTest::newRow("another story") << "A"
                                       << "s2" << WritingItemType::story << false;
        QTest::newRow("the open notebook") << "A"
                                           << "nb" << WritingItemType::notebook << true;
        // C lies in the default notebook, whose id is empty too. A plain comparison of ids would
        // match here and wrongly empty the screen.
        QTest::newRow("empty id, default notebook") << "C"
                                                    << "" << WritingItemType::notebook << false;
    }
    void deletionEmptiesTheScreen()
    {
        QFETCH(QString, open);
        QFETCH(QString, id);
        QFETCH(WritingItemType, type);
        QFETCH(bool, deleted);
        w->bloc.add(PageFetched{open});
        QVERIFY(w->settle());
        // Only the event is sent and the store is left as it was, so the outcome rests on how the
        // deleted item relates to the open page. The page id stays in the state in both cases.
        w->bloc.add(WritingItemDeleted{id, type});
        QVERIFY(w->settle());
        QCOMPARE(w->bloc.state().status, deleted ? WritingStatus::deleted : WritingStatus::loaded);
        QCOMPARE(w->bloc.state().currentPage.id, open);
    }

    void refreshWithoutPageDoesNothing()
    {
        w->bloc.add(PageRefreshed{});
        QVERIFY(w->settle());
        QVERIFY(w->seen.isEmpty());
    }

    // A page sent to the account is marked synced only while the store
    // still holds what was sent: text typed during the upload stays, and
    // stays marked for the next sync.
    void uploadMarksSyncedOnlyWhatWasSent_data()
    {
        QTest::addColumn<bool>("typeDuring");
        QTest::addColumn<SyncItemStatus>("status");
        QTest::addColumn<QString>("content");
        QTest::newRow("nothing typed") << false << SyncItemStatus::synced << "a0";
        QTest::newRow("typed during the upload") << true << SyncItemStatus::updated << "a1";
    }
    void uploadMarksSyncedOnlyWhatWasSent()
    {
        QFETCH(bool, typeDuring);
        QFETCH(SyncItemStatus, status);
        QFETCH(QString, content);
        w->bloc.add(PageFetched{"A"});
        QVERIFY(w->settle());
        // Closed before the upload starts, so that the edit can be stored while the upload waits.
        w->remote.gate.close();
        std::optional<DataResponse<bool>> result;
        // The lambda is kept in a variable because its coroutine uses the captures after it has
        // been suspended. Called as a temporary, the lambda would be gone by the time the upload
        // resumes.
        auto upload = [&]() -> QCoro::Task<void> { result = co_await w->bloc.uploadPage("A"); };
        auto running = upload();
        if (typeDuring)
            w->type("A", "a1");
        QVERIFY(w->settle());
        w->remote.gate.open();
        // Checked with no further wait: opening the gate has to carry the upload through to its
        // result.
        QVERIFY(result && result->success);
        QCOMPARE(w->remote.uploads.size(), 1);
        // The account got a0 even when a1 was typed meanwhile. The store then holds a1, which was
        // never sent, so the page must stay marked updated.
        QCOMPARE(w->remote.uploads.first().content, QString("a0"));
        QCOMPARE(w->f.page("A")->content, content);
        QCOMPARE(w->f.page("A")->syncStatus, status);
    }

    // The text a restore replaces is kept as a version first, though the
    // snapshot interval has not passed; a page not stored is left alone.
    void restoreVersionKeepsThePresentText()
    {
        w->bloc.add(PageFetched{"A"});
        QVERIFY(w->settle());
        w->type("A", "t1");
        QVERIFY(w->settle());
        w->type("A", "t2");
        QVERIFY(w->settle());
        // The page holds t2 at this point, and t2 has no version of its own yet.
        const PageVersion older{.pageId = "A", .title = "A", .content = "t1"};
        QVERIFY(testsupport::waitFor(w->bloc.restoreVersion(older)));
        QVERIFY(w->settle());
        QCOMPARE(w->stored({"A"}), QStringLiteral("A:t1"));
        QCOMPARE(w->bloc.state().currentPage.content, QStringLiteral("t1"));
        QStringList contents;
        const QList<PageVersion> versions =
            *testsupport::waitFor(w->f.pages.getVersionList("A")).data;
        for (const PageVersion& v : versions)
            contents << v.content;
        // t1 was kept by the first save and t2 by the restore. The restored text is not kept a
        // second time, so there are two versions and not three.
        QCOMPARE(contents, (QStringList{"t2", "t1"}));

        const PageVersion stray{.pageId = "zz", .title = "zz", .content = "x"};
        QVERIFY(!testsupport::waitFor(w->bloc.restoreVersion(stray)));
        QVERIFY(w->settle());
        QVERIFY(!w->f.page("zz"));
        QCOMPARE(w->bloc.state().currentPage.id, QStringLiteral("A"));
    }

    void recentPageOfAUserWithoutPages()
    {
        // Nothing is stored for this user, so the call has to make both a story and a page with
        // the titles given. The story is then read back from the store, which proves that it was
        // saved and not only returned.
        const Page page = testsupport::waitFor(w->bloc.getRecentPage("zoe", "Untitled", "Story"));
        QCOMPARE(page.title, QString("Untitled"));
        QCOMPARE(w->f.story(page.story->id)->title, QString("Story"));
    }
};

QTEST_GUILESS_MAIN(TestWritingBloc)
#include "tst_writing_bloc.moc"
