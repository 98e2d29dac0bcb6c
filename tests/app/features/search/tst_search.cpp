// The search overlay over the writing workspace: what a query finds, the
// rules that decide when a search runs, the keys and clicks that close it,
// and choosing a hit. The state holder alone is tested through a use case
// that the test answers.
#include "../writing/workspace_fixture.h"
#include "app/features/search/search_cubit.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/search/widgets/search_empty_result.h"
#include "app/features/search/widgets/search_result_list.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/theme/current_theme.h"
#include "domain/core/errors.h"
#include "domain/usecases/writing/count_on_demand_pages_usecase.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "support/task_wait.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <stdexcept>

// Drives the search overlay with keys and clicks over a seeded workspace and checks what it lists,
// when it asks the store, how it closes and which page a hit opens. Tests of the overlay build a
// Searching and call show() first; type(), clear() and searched() then wait until no query is
// pending or running, so that comparisons see a settled result. WatchedSearch stands in front of
// the real search to record keywords and hold chosen ones back, while CannedSearch and CannedCount
// replace the store for the cubit tests. Theme and language are shared by all tests, so changes to
// them are undone.
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(SearchState)

using testsupport::Gate;
using testsupport::PageSeed;
using testsupport::StorySeed;
using testsupport::Workspace;

namespace {

// The real search of the store, counting the keywords it is asked for; a
// keyword with a closed gate waits there before it searches.
class WatchedSearch final : public SearchCubit::SearchUseCase {
  public:
    explicit WatchedSearch(PageReposity& pages) : _real(pages) {}

    QStringList keywords;
    // Indexing with a keyword not yet in the map adds a default Gate, which lets the search
    // through; only gates a test closes hold one back. Entries of a std::map stay in place when
    // another keyword adds its own, so a search can wait at its gate meanwhile.
    std::map<QString, Gate> gates;

    QCoro::Task<DataResponse<DataListResult<Page>>> call(PageListParams params) override
    {
        // Recorded before the gate, so a test can see that a search has started while it is still
        // held back.
        keywords << params.keyword;
        auto passing = gates[params.keyword].pass();
        co_await passing;
        // The parameters are moved away here, so the keyword has to be read before this point.
        QCoro::Task<DataResponse<DataListResult<Page>>> found = _real.call(std::move(params));
        co_return co_await std::move(found);
    }

  private:
    SearchPageUseCase _real;
};

// Answers what the test sets, or throws.
class CannedSearch final : public SearchCubit::SearchUseCase {
  public:
    DataResponse<DataListResult<Page>> answer;
    bool throws = false;

    QCoro::Task<DataResponse<DataListResult<Page>>> call(PageListParams) override
    {
        // Thrown inside a coroutine, the error is kept in the task and reaches whoever awaits it,
        // not the code that merely makes the call.
        if (throws)
            throw DatabaseError(QStringLiteral("the store is gone"));
        // Returns a copy of the member, so one answer serves several searches and a test can
        // change it in between.
        co_return answer;
    }
};

// Counts what the test sets, for whoever asks.
class CannedCount final : public SearchCubit::CountUseCase {
  public:
    int answer = 0;
    // One entry for each count asked for, in order, so a test can check both how often the cubit
    // counts and for whom.
    QStringList users;

    QCoro::Task<DataResponse<int>> call(QString userId) override
    {
        users << userId;
        co_return DataResponse<int>{.success = true, .data = answer};
    }
};

// Fills only the id and the title, the two values the expected hits of a SearchState are written
// with here; the other fields keep their defaults.
Page pageTitled(const QString& id, const QString& title)
{
    Page page;
    page.id = id;
    page.title = title;
    return page;
}

// The workspace with the search open over it.
struct Searching : Workspace {
    // The Workspace base is built before these members, so f.pages is ready for both use cases.
    // They read the same pages, which keeps hits and counts about one store.
    WatchedSearch search{f.pages};
    CountOnDemandPagesUseCase onDemand{f.pages};
    // Turns null by itself once the overlay is deleted. searched() and isOpen() test it first, and
    // a test can wait for it to become null.
    QPointer<SearchDialog> dialog;

    // With true the workspace brings its own pages, such as A, B and D. A test that needs exact
    // hits passes false and seeds its own story and pages.
    explicit Searching(bool seedStore = true) : Workspace(seedStore) {}

    // Opens the overlay and then looks it up as the top dialog. Tests wrap the call in QVERIFY
    // because field(), type() and the other helpers go through the pointer stored here.
    SearchDialog* show()
    {
        showSearchDialog({.search = search,
                          .writing = writing,
                          .tree = tree,
                          .context = context,
                          .countOnDemand = &onDemand});
        dialog = top<SearchDialog>();
        return dialog;
    }
    // Follows the dialog pointer without a check, so show() must have succeeded and the overlay
    // must still exist.
    QLineEdit* field() const { return dialog->field(); }

    // Types into the field and waits until what was typed has been searched.
    bool type(const QString& text)
    {
        QTest::keyClicks(field(), text);
        return searched();
    }
    // Empties the field in one change instead of letter by letter, so no shortened word in between
    // can become a query of its own.
    bool clear()
    {
        field()->clear();
        return searched();
    }
    // Both conditions are needed. After a key press the query is pending and nothing runs yet;
    // later the search runs and nothing is pending. Watching only one of them could end the wait
    // in the wrong phase. Gives false when the wait times out or the overlay is gone.
    bool searched() const
    {
        return QTest::qWaitFor([this] {
            return dialog && !dialog->isQueryPending() && dialog->cubit().runningSearches() == 0;
        });
    }
    // Reads the ids from the row widgets and not from the cubit's state, so it tells what is
    // really listed, in the order of the rows.
    QStringList shownIds() const
    {
        QStringList ids;
        for (SearchResultRow* row : dialog->rows())
            ids << row->item().id;
        return ids;
    }
    // A closed overlay may live on for a moment before it is deleted, so a pointer that is not
    // null is not enough; the host is asked as well.
    bool isOpen() const { return dialog && host.host->isOpen(dialog); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot with a partner ending in _data runs once for
// each row that partner adds, and QFETCH reads the row's columns by name and type.
class TestSearch : public QObject {
    Q_OBJECT

  private slots:
    void cubitStates_data();
    void cubitStates();
    void theCubitCountsPagesOnlyOnTheAccount();
    void aFailedSearchStaysLoading();
    void whatAQueryFinds_data();
    void whatAQueryFinds();
    void matchesAreMarkedIgnoringCase_data();
    void matchesAreMarkedIgnoringCase();
    void atMostAHundredHitsAreListed();
    void queryChanges_data();
    void queryChanges();
    void closingRules_data();
    void closingRules();
    void keyboardNavigation();
    void theSearchAndClearButton();
    void choosingAHitInAnotherNotebookOpensIt();
    void theLatestTypedQueryWins_data();
    void theLatestTypedQueryWins();
    void namesForAssistiveTechnology_data();
    void namesForAssistiveTechnology();
    void pagesOnlyOnTheAccountAreTold_data();
    void pagesOnlyOnTheAccountAreTold();
    void theEmptyResultStandsOnACard_data();
    void theEmptyResultStandsOnACard();
    // Qt Test calls this after each test row, also after a failed one, so a row that loads Chinese
    // cannot change the texts the next one compares.
    void cleanup() { UxLocalizations::load(UxLocale{"en", {}, "US"}); }
};

void TestSearch::cubitStates_data()
{
    QTest::addColumn<bool>("hasData");
    // A column type has to be known to Qt's meta-type system; for Page and SearchState the
    // declarations at the top see to that.
    QTest::addColumn<QList<Page>>("pages");
    QTest::addColumn<int>("total");
    QTest::addColumn<SearchState>("expected");

    // The total is 7 although only two pages are given: the state must take it from the answer and
    // not count the items.
    QTest::newRow("hits") << true << QList<Page>{pageTitled("x", "X"), pageTitled("y", "Y")} << 7
                          << SearchState{SearchStatus::loaded, {{"x", "X"}, {"y", "Y"}}, 7};
    QTest::newRow("no hit") << true << QList<Page>{} << 0 << SearchState::noHit();
    // An answer without data is kept apart from an answer with no hits. It ends as loaded with an
    // empty list and total -1, while an empty list that did arrive becomes noHit().
    QTest::newRow("no data: an empty list")
        << false << QList<Page>{} << 0 << SearchState{SearchStatus::loaded, {}, -1};
}

void TestSearch::cubitStates()
{
    QFETCH(bool, hasData);
    QFETCH(QList<Page>, pages);
    QFETCH(int, total);
    QFETCH(SearchState, expected);
    CannedSearch canned;
    // Without data only success is set to false and the data stays unset, which is the case of the
    // last row.
    canned.answer.success = hasData;
    if (hasData)
        canned.answer.data = DataListResult<Page>{.items = pages, .total = total};
    SearchCubit cubit(canned);
    QCOMPARE(cubit.state(), SearchState{});
    QList<SearchState> seen;
    // The listener is added after the check of the first state, so the list holds only what the
    // search itself causes.
    cubit.listen(&cubit, [&](const SearchState&, const SearchState& next) { seen << next; });

    testsupport::waitFor(cubit.search(PageListParams{.keyword = "k", .limit = 100}));
    // Comparing the whole list also proves the number of changes: loading once, then the result
    // once, with nothing in between.
    QCOMPARE(seen, (QList<SearchState>{SearchState::loading(), expected}));
    QCOMPARE(cubit.runningSearches(), 0);
}

// Runs two searches on one cubit, the first with a hit and the second without, and expects the
// count of 3 in both results.
void TestSearch::theCubitCountsPagesOnlyOnTheAccount()
{
    CannedSearch canned;
    canned.answer = {.success = true,
                     .data = DataListResult<Page>{.items = {pageTitled("x", "X")}, .total = 1}};
    CannedCount count;
    count.answer = 3;
    SearchCubit cubit(canned, &count);
    testsupport::waitFor(cubit.search(PageListParams{.userId = "ann", .keyword = "k"}));
    QCOMPARE(cubit.state(), (SearchState{SearchStatus::loaded, {{"x", "X"}}, 1, 3}));
    // Only the items are emptied and the total in the answer stays 1. The expected state is still
    // noHit(3), so it is the empty list that decides, not the total.
    canned.answer.data->items.clear();
    testsupport::waitFor(cubit.search(PageListParams{.userId = "ann", .keyword = "q"}));
    QCOMPARE(cubit.state(), SearchState::noHit(3));
    // Two searches give two counts, each for the user id in that search's parameters; the first
    // count is not kept for the second search.
    QCOMPARE(count.users, (QStringList{"ann", "ann"}));
}

// The error must reach the caller while the state stays at loading. The number of running searches
// has to fall back to 0 all the same, or a wait such as searched() would run into its timeout
// after a failure.
void TestSearch::aFailedSearchStaysLoading()
{
    CannedSearch canned;
    canned.throws = true;
    SearchCubit cubit(canned);
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             testsupport::waitFor(cubit.search(PageListParams{.keyword = "k"})));
    QCOMPARE(cubit.state(), SearchState::loading());
    QCOMPARE(cubit.runningSearches(), 0);
}

// The column "searched" is the keyword expected at the store, after trimming; an empty one means
// that no search may run at all.
void TestSearch::whatAQueryFinds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("blanks around the word are dropped") << "  Harbour  "
                                                        << "Harbour"
                                                        << "list" << QStringList{"title", "body"};
    // Only "lower" holds the word in small letters. The pages "title" and "body" have "Harbour"
    // and must stay out, just as "lower" stays out of the row above.
    QTest::newRow("case is respected") << "harbour"
                                       << "harbour"
                                       << "list" << QStringList{"lower"};
    // Read as a LIKE pattern, "50%" would also match the page "fifty", with "500 words" and "50
    // percent". Only the page with a real percent sign may be found.
    QTest::newRow("\"50%\" is no pattern") << "50%"
                                           << "50%"
                                           << "list" << QStringList{"percent"};
    // As a LIKE pattern the underscore stands for any one character, so "axb" and "aab" would
    // match too. Both are on the page "axb", which must not be listed.
    QTest::newRow("\"a_b\" is no pattern") << "a_b"
                                           << "a_b"
                                           << "list" << QStringList{"under"};
    QTest::newRow("no page matches") << "zebra"
                                     << "zebra"
                                     << "empty" << QStringList{};
    QTest::newRow("blanks only search nothing") << "   "
                                                << ""
                                                << "nothing" << QStringList{};
}

void TestSearch::whatAQueryFinds()
{
    QFETCH(QString, typed);
    QFETCH(QString, searched);
    QFETCH(QString, view);
    QFETCH(QStringList, ids);
    Searching s(false);
    s.f.seed(StorySeed{.id = "s", .title = "Tales"});
    s.f.seed(PageSeed{.id = "title", .story = "s", .title = "Harbour lights"});
    s.f.seed(PageSeed{.id = "body", .story = "s", .title = "Night", .content = "by the Harbour"});
    s.f.seed(PageSeed{.id = "lower", .story = "s", .title = "Dawn", .content = "a harbour"});
    s.f.seed(PageSeed{.id = "percent", .story = "s", .title = "50% done"});
    s.f.seed(PageSeed{.id = "fifty", .story = "s", .title = "500 words", .content = "50 percent"});
    s.f.seed(PageSeed{.id = "under", .story = "s", .title = "a_b"});
    s.f.seed(PageSeed{.id = "axb", .story = "s", .title = "axb", .content = "aab"});
    // Not hers, in the bin, and a group: never found.
    s.f.seed(PageSeed{.id = "bobs", .story = "s", .author = "bob", .title = "Harbour"});
    s.f.seed(PageSeed{.id = "binned", .story = "s", .status = -1, .title = "Harbour"});
    s.f.seed(PageSeed{.id = "group", .story = "s", .type = 1, .title = "Harbour"});
    QVERIFY(s.show());

    QVERIFY(s.type(typed));
    // Compares the full list of keywords, so a second search, or one for the untrimmed text, fails
    // the test as well.
    QCOMPARE(s.search.keywords, searched.isEmpty() ? QStringList{} : QStringList{searched});
    QCOMPARE(s.dialog->resultView(), view);
    QCOMPARE(s.shownIds(), ids);
    if (!ids.isEmpty())
        QCOMPARE(s.dialog->cubit().state().total, ids.size());
}

void TestSearch::matchesAreMarkedIgnoringCase_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("every match, any case") << "Sea and SEA and sea"
                                           << "sea" << QStringList{"Sea", "SEA", "sea"};
    // Marking goes on after the end of a match: "aa" is found in "aaaa" at 0 and then at 2. The
    // match at 1 would overlap the first and is skipped, which leaves two marks, not three.
    QTest::newRow("matches do not overlap") << "aaaa"
                                            << "aa" << QStringList{"aa", "aa"};
    QTest::newRow("found in the content only") << "Night"
                                               << "sea" << QStringList{};
}

void TestSearch::matchesAreMarkedIgnoringCase()
{
    QFETCH(QString, title);
    QFETCH(QString, query);
    QFETCH(QStringList, marked);
    Searching s(false);
    s.f.seed(StorySeed{.id = "s", .title = "Tales"});
    // The content is the query itself, so the page is found whatever its title holds. With "Night"
    // it is the only match, and the row then has nothing to mark.
    s.f.seed(PageSeed{.id = "p", .story = "s", .title = title, .content = query});
    QVERIFY(s.show());
    QVERIFY(s.type(query));
    QCOMPARE(s.dialog->rows().size(), 1);
    QCOMPARE(s.dialog->rows().first()->markedTexts(), marked);
}

void TestSearch::atMostAHundredHitsAreListed()
{
    Searching s(false);
    s.f.seed(StorySeed{.id = "s", .title = "Tales"});
    // All 150 pages are put within one write() instead of one for each page.
    s.f.db->write([&] {
        for (int i = 0; i < 150; ++i) {
            PageModel p;
            // Padded to three digits, so sorting the ids as text gives the order of the numbers:
            // p002 comes before p010, while p2 would come after p10.
            p.id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            p.author = UserModelConverter::fromStored("ann");
            p.story = StoryModelConverter::fromStored("s");
            p.title = QStringLiteral("Chapter %1").arg(i);
            s.f.db->pages().put(p);
        }
    });
    QVERIFY(s.show());
    QVERIFY(s.type("Chapter"));
    // The total counts all 150 matches, while the rows stop at 100: the pages p000 to p099.
    QCOMPARE(s.dialog->cubit().state().total, 150);
    const QStringList ids = s.shownIds();
    QCOMPARE(ids.size(), 100);
    QCOMPARE(ids.first(), QStringLiteral("p000"));
    QCOMPARE(ids.last(), QStringLiteral("p099"));
}

void TestSearch::queryChanges_data()
{
    // Steps: "+text" types, "-" takes the last letter back, "0" clears the
    // field; the test waits for the search after each step.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<QString>("view");

    // The two keys follow each other without a wait, so "a" alone must never reach the store.
    QTest::newRow("a word typed in one go: one search")
        << QStringList{"+a0"} << QStringList{"a0"} << "list";
    QTest::newRow("a pause, a letter more: two searches")
        << QStringList{"+a", "+0"} << QStringList{"a", "a0"} << "list";
    // The second "a" is searched again although it was searched before: a query is compared with
    // the latest one searched, not with all earlier ones.
    QTest::newRow("the letter taken back: a third")
        << QStringList{"+a", "+0", "-"} << QStringList{"a", "a0", "a"} << "list";
    QTest::newRow("cleared: the results stay")
        << QStringList{"+a0", "0"} << QStringList{"a0"} << "list";
    // Clearing does not forget the latest searched query. "a0" typed again equals it, so the list
    // that is still there serves without another search.
    QTest::newRow("the same word again: no new search")
        << QStringList{"+a0", "0", "+a0"} << QStringList{"a0"} << "list";
    // The blank changes the text of the field but not the trimmed query, and it is the query that
    // decides about a new search.
    QTest::newRow("a blank more is the same query")
        << QStringList{"+a0", "+ "} << QStringList{"a0"} << "list";
    QTest::newRow("blanks only: nothing") << QStringList{"+  "} << QStringList{} << "nothing";
}

void TestSearch::queryChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, searches);
    QFETCH(QString, view);
    Searching s;
    QVERIFY(s.show());
    for (const QString& step : steps) {
        // The plus is cut off and the rest typed as it is, so "+ " types a single blank.
        if (step.startsWith(u'+'))
            QVERIFY(s.type(step.mid(1)));
        else if (step == u"-") {
            QTest::keyClick(s.field(), Qt::Key_Backspace);
            QVERIFY(s.searched());
        } else {
            QVERIFY(s.clear());
        }
    }
    QCOMPARE(s.search.keywords, searches);
    QCOMPARE(s.dialog->resultView(), view);
    // The rows that end with a list had "a" or "a0" as their latest search, and page A is the only
    // hit for both.
    if (view == u"list")
        QCOMPARE(s.shownIds(), QStringList{"A"});
}

// The typed text is a list of words parted by blanks, in which "0" clears the field: "a0 0" types
// "a0", waits for its search and then clears. A click away closes only when the field is empty,
// while Escape and the close button close in either case.
void TestSearch::closingRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Escape with a query") << "a0"
                                         << "escape" << true;
    QTest::newRow("Escape, empty") << ""
                                   << "escape" << true;
    QTest::newRow("a click away, empty") << ""
                                         << "shade" << true;
    QTest::newRow("a click away with a query") << "a0"
                                               << "shade" << false;
    QTest::newRow("a click away with a cleared query") << "a0 0"
                                                       << "shade" << true;
    QTest::newRow("a click on the bar, empty") << ""
                                               << "bar" << false;
    QTest::newRow("the close button with a query") << "a0"
                                                   << "closeButton" << true;
}

void TestSearch::closingRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(bool, closes);
    Searching s;
    QVERIFY(s.show());
    // The overlay may get the focus a moment after it opens, so the test waits for it before it
    // sends keys.
    QTRY_VERIFY(s.field()->hasFocus());
    // Empty parts are skipped, so the rows with no typed text run no step and leave the field
    // untouched.
    for (const QString& word : typed.split(u' ', Qt::SkipEmptyParts)) {
        if (word == u"0")
            QVERIFY(s.clear());
        else
            QVERIFY(s.type(word));
    }
    if (action == u"escape") {
        s.host.pressKey(Qt::Key_Escape);
    } else if (action == u"shade") {
        // A point near the left edge of the window, away from the bar and the hits, so the click
        // lands on the shade.
        s.host.clickAt(QPoint(5, 400));
    } else if (action == u"bar") {
        // Inside the bar, above the input.
        QWidget* bar = s.dialog->bar();
        // The contents margins belong to the widget but not to the body of the bar. They are taken
        // off first, so that three pixels below the top edge is inside the body.
        const QRect body = bar->rect().marginsRemoved(bar->contentsMargins());
        s.host.clickAt(bar->mapTo(s.host.window.get(), QPoint(body.center().x(), body.top() + 3)));
    } else {
        QTest::mouseClick(s.dialog->closeButton(), Qt::LeftButton);
    }
    if (closes) {
        QTRY_COMPARE(s.host.openLayers(), 0);
        // The writer is back where the search was opened from.
        QTRY_VERIFY(s.host.editor->hasFocus());
    } else {
        // Lets waiting events run first, so that a close already on its way would show up in the
        // next check.
        QCoreApplication::processEvents();
        QVERIFY(s.isOpen());
        // Comparing with the whole typed text works because the rows that stay open type one word
        // at most and have no "0" step.
        QCOMPARE(s.field()->text(), typed);
    }
}

void TestSearch::keyboardNavigation()
{
    Searching s;
    QVERIFY(s.show());
    // Every page with a "0" in its content: A, B, P, K and D.
    QVERIFY(s.type("0"));
    // These pointers are used again after the field is cleared. That holds only because clearing
    // keeps the list and its row widgets; a new search may replace them.
    const QList<SearchResultRow*> rows = s.dialog->rows();
    QCOMPARE(rows.size(), 5);
    QTest::keyClick(s.field(), Qt::Key_Down);
    QVERIFY(rows.at(0)->hasFocus());
    QTest::keyClick(rows.at(0), Qt::Key_Down);
    QVERIFY(rows.at(1)->hasFocus());
    QTest::keyClick(rows.at(1), Qt::Key_Up);
    QVERIFY(rows.at(0)->hasFocus());
    // Up from the first row leads back to the field and does not wrap round to the last row.
    QTest::keyClick(rows.at(0), Qt::Key_Up);
    QVERIFY(s.field()->hasFocus());

    // A cleared query keeps the hits, and reaching them does not close.
    QVERIFY(s.clear());
    QTest::keyClick(s.field(), Qt::Key_Down);
    QVERIFY(rows.at(0)->hasFocus());
    QVERIFY(s.isOpen());
    // Two steps down from the first row reach the third. The hits stand in the order A, B, P, so
    // Return there opens P.
    QTest::keyClick(rows.at(0), Qt::Key_Down);
    QTest::keyClick(rows.at(1), Qt::Key_Down);
    QTest::keyClick(rows.at(2), Qt::Key_Return);
    QVERIFY(s.settle());
    QCOMPARE(s.writing.state().currentPage.id, QStringLiteral("P"));
    QTRY_COMPARE(s.host.openLayers(), 0);
}

// One button has two roles, told apart by the field: with text it clears, without text it
// searches. Glyph and accessible name have to change together, or a screen reader would announce
// the wrong action.
void TestSearch::theSearchAndClearButton()
{
    Searching s;
    QVERIFY(s.show());
    HoverIconButton* button = s.dialog->actionButton();
    QCOMPARE(button->glyph(), Icons::Glyph::search);
    QCOMPARE(button->accessibleName(), UxLocalizations().search());
    QVERIFY(s.type("a0"));
    QCOMPARE(button->glyph(), Icons::Glyph::clear);
    QCOMPARE(button->accessibleName(), UxLocalizations().clear());

    // Clear: the field empties, the hits stay, the input keeps the focus.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(s.searched());
    QCOMPARE(s.field()->text(), QString());
    QVERIFY(s.field()->hasFocus());
    QCOMPARE(s.dialog->resultView(), QStringLiteral("list"));
    QCOMPARE(button->glyph(), Icons::Glyph::search);

    // Search with an empty query folds the bar: the hits go, the overlay stays.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!s.dialog->isBarOpen());
    QCOMPARE(s.dialog->resultView(), QStringLiteral("nothing"));
    QVERIFY(!button->isVisible());
    QVERIFY(s.isOpen());
    // Typing opens it again, with the hits of the new query.
    QVERIFY(s.type("b0"));
    // The keys went to the field while the bar was folded, so folding must leave the field able to
    // take them.
    QVERIFY(s.dialog->isBarOpen());
    QCOMPARE(s.shownIds(), QStringList{"B"});
}

// Opens A first, so the tree stands in the notebook "nb". Choosing D then has to switch the
// notebook, the selected page and the open page together.
void TestSearch::choosingAHitInAnotherNotebookOpensIt()
{
    Searching s;
    QVERIFY(s.open("A"));
    QCOMPARE(s.tree.state().notebook.id, QStringLiteral("nb"));
    QVERIFY(s.show());
    QVERIFY(s.type("d0"));
    QCOMPARE(s.shownIds(), QStringList{"D"});
    QTest::mouseClick(s.dialog->rows().first(), Qt::LeftButton);
    QVERIFY(s.settle());
    QCOMPARE(s.writing.state().currentPage.id, QStringLiteral("D"));
    QCOMPARE(s.tree.state().selectedPageId, QStringLiteral("D"));
    // D's story lies in the default notebook.
    QCOMPARE(s.tree.state().notebook.id, QString());
    // Two separate waits: first the layer leaves the host, then the overlay itself is deleted,
    // which the guarded pointer shows by turning null.
    QTRY_COMPARE(s.host.openLayers(), 0);
    QTRY_VERIFY(!s.dialog);
}

void TestSearch::theLatestTypedQueryWins_data()
{
    QTest::addColumn<bool>("earlierFinishesLast");
    QTest::newRow("the earlier search finishes later") << true;
    QTest::newRow("the earlier search finishes first") << false;
}

// Holds two searches at closed gates and lets them finish in either order. The hits of "b0" must
// be the only ones drawn, whether the answer for "0" comes before or after them.
void TestSearch::theLatestTypedQueryWins()
{
    QFETCH(bool, earlierFinishesLast);
    Searching s;
    QVERIFY(s.show());
    // "0" is in the content of five pages, "b0" in B's only.
    s.search.gates["0"].close();
    s.search.gates["b0"].close();
    QTest::keyClicks(s.field(), "0");
    // The keyword is noted before the gate, so this wait ends with the first search started and
    // held. Typing on earlier could merge both keys into one query.
    QVERIFY(QTest::qWaitFor([&] { return s.search.keywords.size() == 1; }));
    // Home puts the cursor before the "0", so one more key makes the text "b0" without passing
    // through another query.
    QTest::keyClick(s.field(), Qt::Key_Home);
    QTest::keyClicks(s.field(), "b");
    QVERIFY(QTest::qWaitFor([&] { return s.search.keywords.size() == 2; }));
    QCOMPARE(s.search.keywords, (QStringList{"0", "b0"}));
    QCOMPARE(s.dialog->resultView(), QStringLiteral("loading"));

    // Watching starts when both searches are already under way, so what was drawn for loading is
    // not counted.
    QSignalSpy rendered(s.dialog.data(), &SearchDialog::rendered);
    if (earlierFinishesLast) {
        s.search.gates["b0"].open();
        // Both searches are running, so a count of 1 means that the one just let through has
        // finished. Only then is the other gate opened, which fixes the order.
        QVERIFY(QTest::qWaitFor([&] { return s.dialog->cubit().runningSearches() == 1; }));
        s.search.gates["0"].open();
    } else {
        s.search.gates["0"].open();
        QVERIFY(QTest::qWaitFor([&] { return s.dialog->cubit().runningSearches() == 1; }));
        // The earlier hits never show while the latest query still runs.
        QCOMPARE(s.dialog->resultView(), QStringLiteral("loading"));
        s.search.gates["b0"].open();
    }
    QVERIFY(s.searched());
    QCOMPARE(s.shownIds(), QStringList{"B"});
    // Only the latest query's hits were ever shown.
    QCOMPARE(rendered.size(), 1);
    // The signal carries the status that was drawn. One signal with loaded means the outdated
    // answer caused no drawing at all, not even one quickly replaced.
    QCOMPARE(rendered.first().first().value<SearchStatus>(), SearchStatus::loaded);
}

void TestSearch::namesForAssistiveTechnology_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh";
}

void TestSearch::namesForAssistiveTechnology()
{
    QFETCH(QString, language);
    Searching s;
    // The language is loaded before the overlay opens, so its texts are made in it, and the
    // expected texts below come from the same one.
    UxLocalizations::load(UxLocale{language, {}, language == u"zh" ? "CN" : "US"});
    QVERIFY(s.show());
    const UxLocalizations l10n;
    QCOMPARE(s.field()->placeholderText(), l10n.searchHint());
    QCOMPARE(s.field()->accessibleName(), l10n.search());
    QCOMPARE(s.dialog->closeButton()->accessibleName(), l10n.close());
    QVERIFY(s.type("a0"));

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(s.field());
    QCOMPARE(field->role(), QAccessible::EditableText);
    // The placeholder is the hint, but the name read aloud must be the one set for the field.
    QCOMPARE(field->text(QAccessible::Name), l10n.search());
    SearchResultRow* row = s.dialog->rows().first();
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("A"));
    // The list is a widget of its own around the rows, so that the rows, as list items, have a
    // parent with the list role and a name.
    auto* list = s.dialog->findChild<SearchResultList*>();
    QCOMPARE(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::List);
    QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), l10n.search());
    // Pressing it through the interface chooses it.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(s.settle());
    QCOMPARE(s.writing.state().currentPage.id, QStringLiteral("A"));
}

// The last column sets up the store and is also the expected count: 2 leaves the texts of "away"
// and "away2" on the account, 0 marks both as synced.
void TestSearch::pagesOnlyOnTheAccountAreTold_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("onlyOnAccount");
    QTest::newRow("a title found") << "en"
                                   << "Lighthouse"
                                   << "list" << QStringList{"away"} << 2;
    QTest::newRow("a word of a text here") << "en"
                                           << "lamp"
                                           << "list" << QStringList{"here"} << 2;
    QTest::newRow("nothing found") << "en"
                                   << "zebra"
                                   << "empty" << QStringList{} << 2;
    QTest::newRow("Chinese, nothing found") << "zh"
                                            << "zebra"
                                            << "empty" << QStringList{} << 2;
    QTest::newRow("every text here") << "en"
                                     << "zebra"
                                     << "empty" << QStringList{} << 0;
}

// On a new computer the pages' texts are on the account until they are
// downloaded: the search reads only their titles, and its result, empty or
// not, says how many texts it did not read and how to bring them here.
void TestSearch::pagesOnlyOnTheAccountAreTold()
{
    QFETCH(QString, language);
    QFETCH(QString, query);
    QFETCH(QString, view);
    QFETCH(QStringList, ids);
    QFETCH(int, onlyOnAccount);
    UxLocalizations::load(UxLocale{language, {}, language == u"zh" ? "CN" : "US"});
    Searching s(false);
    s.f.seed(StorySeed{.id = "s", .title = "Tales"});
    s.f.seed(PageSeed{.id = "here", .story = "s", .title = "Harbour", .content = "the lamp"});
    const SyncItemStatus away =
        onlyOnAccount > 0 ? SyncItemStatus::onDemand : SyncItemStatus::synced;
    // Has no content, only a title. "Lighthouse" can therefore find it although its text is not
    // here.
    s.f.seed(PageSeed{.id = "away", .story = "s", .title = "Lighthouse", .sync = away});
    s.f.seed(PageSeed{.id = "away2", .story = "s", .title = "灯", .sync = away});
    // Not hers, in the bin, and a group: not counted.
    s.f.seed(PageSeed{.id = "bobs",
                      .story = "s",
                      .author = "bob",
                      .title = "B",
                      .sync = SyncItemStatus::onDemand});
    s.f.seed(PageSeed{.id = "binned",
                      .story = "s",
                      .status = -1,
                      .title = "C",
                      .sync = SyncItemStatus::onDemand});
    s.f.seed(PageSeed{
        .id = "group", .story = "s", .type = 1, .title = "G", .sync = SyncItemStatus::onDemand});
    QVERIFY(s.show());
    QVERIFY(s.type(query));
    QCOMPARE(s.dialog->resultView(), view);
    QCOMPARE(s.shownIds(), ids);
    // Checks the number in the state first, then the note built from it, so a failure tells which
    // of the two is wrong.
    QCOMPARE(s.dialog->cubit().state().onlyOnAccount, onlyOnAccount);
    // With nothing left on the account the expected note is an empty string, so a note that says
    // zero would fail.
    const QString note =
        onlyOnAccount > 0 ? UxLocalizations().searchOnlyOnAccount(onlyOnAccount) : QString();
    if (!note.isEmpty())
        QVERIFY(note.contains(QString::number(onlyOnAccount)));
    auto* list = s.dialog->findChild<SearchResultList*>();
    auto* empty = s.dialog->findChild<SearchEmptyResult*>();
    // The list and the empty result each carry a note of their own, and the one in the current
    // view is compared.
    QCOMPARE(view == u"list" ? list->note() : empty->note(), note);
    // Shown whole, and named for assistive technology.
    if (!note.isEmpty()) {
        QLabel* shown = nullptr;
        // A label of this name can also sit in the view that is hidden, so the search by name is
        // narrowed to the visible one.
        for (QLabel* label : s.dialog->findChildren<QLabel*>(u"searchOnlyOnAccountNote"_qs))
            if (label->isVisible())
                shown = label;
        QVERIFY(shown);
        QCOMPARE(shown->accessibleName(), note);
        // A wrapped text needs more height the narrower the label is. Comparing with the height
        // needed at the present width shows that no line is cut off.
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
        QVERIFY(s.dialog->rect().contains(shown->mapTo(s.dialog, shown->rect().bottomRight())));
    }
}

void TestSearch::theEmptyResultStandsOnACard_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The picture and the words of "nothing found" lie on the card the hits lie
// on, not on the shade over the page.
void TestSearch::theEmptyResultStandsOnACard()
{
    QFETCH(bool, dark);
    // Set before the workspace is built, so its widgets are made under the theme being tested.
    CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
    // Restores the light theme when the test ends, also when a failed check returns early.
    // Declared before the workspace, it runs only after the workspace is gone.
    const auto light = qScopeGuard([] { CurrentTheme::set(ThemeTokens::light()); });
    Searching s;
    QVERIFY(s.show());
    QVERIFY(s.type("zebra"));
    QCOMPARE(s.dialog->resultView(), u"empty"_qs);
    auto* text = s.dialog->findChild<QLabel*>(u"emptyData"_qs);
    QVERIFY(text && text->isVisible());
    // Drawn from the dialog itself, so positions mapped to the dialog can be used to read pixels
    // in the picture.
    const QImage shot = s.dialog->grab().toImage();
    const QColor card = CurrentTheme::tokens().primary;
    // Beside the words, and under the picture's left edge.
    const QRect words(text->mapTo(s.dialog, QPoint(0, 0)), text->size());
    // Both points lie at half the height of the words, 8 pixels outside them. For words at (200,
    // 300), 120 wide and 100 high, these are (192, 350) on the left and (327, 349) on the right,
    // as bottomRight() is (319, 399). The card has to reach past the text on both sides.
    for (const QPoint& at : {words.topLeft() + QPoint(-8, words.height() / 2),
                             words.bottomRight() + QPoint(8, -words.height() / 2)})
        QCOMPARE(shot.pixelColor(at), card);
}

// Provides a main() with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in this source file, so the generated moc code is included after it.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
