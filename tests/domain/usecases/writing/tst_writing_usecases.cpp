#include "data/reposities/reposity_fixture.h"
#include "domain/core/errors.h"
#include "domain/usecases/writing/create_writing_item_usecase.h"
#include "domain/usecases/writing/delete_writing_item_usecase.h"
#include "domain/usecases/writing/export_notebook_usecase.h"
#include "domain/usecases/writing/export_page_usecase.h"
#include "domain/usecases/writing/export_story_usecase.h"
#include "domain/usecases/writing/get_recent_page_usecase.h"
#include "domain/usecases/writing/get_story_list_by_notebook_usecase.h"
#include "domain/usecases/writing/get_writing_item_usecase.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "domain/usecases/writing/update_writing_item_usecase.h"

#include <QTest>

using testsupport::PageSeed;
using testsupport::StorySeed;

Q_DECLARE_METATYPE(WritingItemType)

namespace {

// A new item of the given type, with its title.
WritingItem itemOf(WritingItemType type, const QString& title)
{
    const User ann{.id = "ann"};
    switch (type) {
    case WritingItemType::notebook:
        return Notebook{.author = ann, .title = title};
    case WritingItemType::story:
        return Story{.title = title, .author = ann, .notebook = Notebook{.id = ""}};
    case WritingItemType::page:
        break;
    }
    return Page{.title = title, .author = ann, .story = Story{.id = "s"}};
}

QString idOf(const WritingItem& item)
{
    return std::visit([](const auto& i) { return i.id; }, item);
}

QString titleOf(const WritingItem& item)
{
    return std::visit([](const auto& i) { return i.title; }, item);
}

} // namespace

// The use cases over the real repositories: each writing-item use case
// reaches the repository of the type it is given and no other, and the
// composed ones chain the repository calls as the writing screen needs.
class TestWritingUseCases : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;

    qint64 storedCount(WritingItemType type)
    {
        switch (type) {
        case WritingItemType::notebook:
            return f->db->notebooks().count();
        case WritingItemType::story:
            return f->db->stories().count();
        case WritingItemType::page:
            break;
        }
        return f->db->pages().count();
    }

  private slots:
    void init() { f = std::make_unique<testsupport::ReposityFixture>(); }
    void cleanup() { f.reset(); }

    void dispatchByType_data()
    {
        QTest::addColumn<WritingItemType>("type");
        QTest::newRow("notebook") << WritingItemType::notebook;
        QTest::newRow("story") << WritingItemType::story;
        QTest::newRow("page") << WritingItemType::page;
    }
    void dispatchByType()
    {
        QFETCH(WritingItemType, type);
        CreateWritingItemUseCase create(f->notebooks, f->stories, f->pages);
        GetWritingItemUseCase get(f->notebooks, f->stories, f->pages);
        UpdateWritingItemUseCase update(f->notebooks, f->stories, f->pages);
        DeleteWritingItemUseCase remove(f->notebooks, f->stories, f->pages);

        const auto created =
            testsupport::waitFor(create.call({.type = type, .item = itemOf(type, " First ")}));
        QVERIFY(created.success);
        QCOMPARE(qsizetype(created.data->index()), qsizetype(type));
        const QString id = idOf(*created.data);
        QCOMPARE(titleOf(*created.data), QString("First"));
        const qint64 all =
            f->db->notebooks().count() + f->db->stories().count() + f->db->pages().count();
        QCOMPARE(all, 1);
        QCOMPARE(storedCount(type), 1);

        WritingItem renamed = *created.data;
        std::visit([](auto& i) { i.title = "Second"; }, renamed);
        QCOMPARE(testsupport::waitFor(update.call({.type = type, .item = renamed})).data,
                 std::nullopt);
        const auto got = testsupport::waitFor(get.call({.type = type, .id = id}));
        QVERIFY(got.success);
        QCOMPARE(titleOf(*got.data), QString("Second"));

        QVERIFY(testsupport::waitFor(remove.call({.type = type, .id = id, .isSoftDelete = false}))
                    .success);
        QCOMPARE(storedCount(type), 0);
        const auto missing = testsupport::waitFor(get.call({.type = type, .id = ""}));
        QVERIFY(missing.success && !missing.data);
    }

    void itemOfAnotherClassIsATypeError_data()
    {
        QTest::addColumn<WritingItemType>("type");
        QTest::addColumn<int>("itemType"); // -1: no item
        QTest::newRow("story with a page") << WritingItemType::story << int(WritingItemType::page);
        QTest::newRow("notebook with a story")
            << WritingItemType::notebook << int(WritingItemType::story);
        QTest::newRow("page with a notebook")
            << WritingItemType::page << int(WritingItemType::notebook);
        QTest::newRow("page without an item") << WritingItemType::page << -1;
    }
    void itemOfAnotherClassIsATypeError()
    {
        QFETCH(WritingItemType, type);
        QFETCH(int, itemType);
        WritingItemParams params{.type = type};
        if (itemType >= 0)
            params.item = itemOf(WritingItemType(itemType), "x");
        CreateWritingItemUseCase create(f->notebooks, f->stories, f->pages);
        UpdateWritingItemUseCase update(f->notebooks, f->stories, f->pages);
        QVERIFY_THROWS_EXCEPTION(TypeError, testsupport::waitFor(create.call(params)));
        QVERIFY_THROWS_EXCEPTION(TypeError, testsupport::waitFor(update.call(params)));
        QCOMPARE(f->db->notebooks().count() + f->db->stories().count() + f->db->pages().count(), 0);
    }

    void update_snapshotIntervalReachesThePage()
    {
        UpdateWritingItemUseCase update(f->notebooks, f->stories, f->pages);
        Page page = f->seed(PageSeed{.id = "p", .story = "s"}).toEntity();
        page.content = "text";
        for (int i = 0; i < 2; ++i)
            testsupport::waitFor(update.call({.type = WritingItemType::page, .item = page}));
        QCOMPARE(f->db->pageVersions().count(), 1);
        for (int i = 0; i < 2; ++i)
            testsupport::waitFor(
                update.call({.type = WritingItemType::page, .item = page, .snapshotInterval = 0}));
        QCOMPARE(f->db->pageVersions().count(), 3);
    }

    void recentPage_createsWhatIsMissing()
    {
        GetRecentPageUseCase recent(f->pages, f->stories);
        const WritingItemParams params{.type = WritingItemType::page,
                                       .storyTitle = "Untitled story",
                                       .pageTitle = "Untitled page",
                                       .userId = "ann"};
        // Only pages that do not count: in the recycle bin, groups, another user's.
        f->seed(PageSeed{.id = "binned", .story = "x", .status = -1});
        f->seed(PageSeed{.id = "group", .story = "x", .type = 1});
        f->seed(PageSeed{.id = "bobs", .story = "x", .author = "bob"});

        const auto first = testsupport::waitFor(recent.call(params));
        QVERIFY(first.success);
        QCOMPARE(first.data->title, QString("Untitled page"));
        QCOMPARE(first.data->type, PageType::page);
        QCOMPARE(first.data->author->id, QString("ann"));
        const auto story = f->story(first.data->story->id);
        QVERIFY(story);
        QCOMPARE(story->title, QString("Untitled story"));
        QCOMPARE(story->notebook->id, QString());
        QCOMPARE(story->author->id, QString("ann"));

        const auto again = testsupport::waitFor(recent.call(params));
        QCOMPARE(again.data->id, first.data->id);
        QCOMPARE(f->db->stories().count(), 1);
    }

    void recentPage_goesIntoTheMostRecentStory()
    {
        GetRecentPageUseCase recent(f->pages, f->stories);
        f->seed(StorySeed{.id = "older"});
        f->seed(StorySeed{.id = "newer", .notebook = "nb"});
        const auto r = testsupport::waitFor(recent.call({.pageTitle = "P", .userId = "ann"}));
        QCOMPARE(r.data->story->id, QString("newer"));
        QCOMPARE(f->db->stories().count(), 2);
    }

    void storyList_emptyNotebookIsTheDefaultOne()
    {
        GetStoryListByNotebookUseCase list(f->stories);
        f->seed(StorySeed{.id = "d", .order = 0});
        f->seed(StorySeed{.id = "bob", .author = "bob"});
        f->seed(StorySeed{.id = "n", .notebook = "nb"});
        const auto byDefault = *testsupport::waitFor(list.call({.userId = "ann"})).data;
        QCOMPARE(byDefault.size(), 1);
        QCOMPARE(byDefault.first().id, QString("d"));
        const auto filed =
            *testsupport::waitFor(list.call({.userId = "ann", .notebookId = "nb"})).data;
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.first().id, QString("n"));
    }

    void search_passesThrough()
    {
        SearchPageUseCase search(f->pages);
        f->seed(PageSeed{.id = "p", .story = "s", .content = "needle"});
        const auto r = testsupport::waitFor(
            search.call({.userId = "ann", .keyword = " needle ", .limit = 100}));
        QCOMPARE(r.data->total, 1);
    }

    void exportGuards()
    {
        ExportPageUseCase page(f->pages);
        ExportStoryUseCase story(f->stories);
        ExportNotebookUseCase notebook(f->notebooks);
        for (const DataResponse<bool>& r :
             {testsupport::waitFor(page.call({})), testsupport::waitFor(story.call({})),
              testsupport::waitFor(notebook.call({}))}) {
            QVERIFY(r.success && !r.data && !r.failure);
        }
        QCOMPARE(f->dialog.calls, 0);

        // An empty notebook id with a user: that user's default notebook.
        f->seed(StorySeed{.id = "d", .title = "D"});
        f->seed(PageSeed{.id = "p", .story = "d", .title = "P"});
        const auto r = testsupport::waitFor(notebook.call({.userId = "ann"}));
        QVERIFY(r.success && r.data == false);
        QCOMPARE(f->dialog.suggestedName, QString("notebook_export.zip"));
        QCOMPARE(testsupport::waitFor(page.call({.id = "nobody"})).success, false);
    }
};

QTEST_GUILESS_MAIN(TestWritingUseCases)
#include "tst_writing_usecases.moc"
