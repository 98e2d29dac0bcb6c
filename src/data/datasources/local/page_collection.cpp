#include "data/datasources/local/page_collection.h"

#include "data/datasources/local/collection_impl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace {

using M = PageModel;

// The author, story and parent are stored as their ids; the children as a
// list of ids.
constexpr Field<M> kFields[] = {
    field::reference<&M::author, UserModelConverter>("author"),
    {"children", "TEXT",
     [](sql::Binder& q, const M& m) {
         q.text(sql::textListValue(PageModelListConverter::toStored(m.children)).toString());
     },
     [](const sql::Row& r, int c, M& m) {
         m.children = PageModelListConverter::fromStored(sql::textList(r, c));
     }},
    field::text<&M::content>("content"),
    field::text<&M::cover>("cover"),
    field::date<&M::created>("created"),
    field::text<&M::description>("description"),
    field::text<&M::id>("id"),
    field::boolean<&M::isPublished>("isPublished"),
    field::integer32<&M::order>("order"),
    field::integer32<&M::pageView>("pageView"),
    field::reference<&M::parent, PageModelConverter>("parent"),
    field::text<&M::publishContent>("publishContent"),
    field::text<&M::publishTitle>("publishTitle"),
    field::date<&M::published>("published"),
    field::text<&M::sharePassword>("sharePassword"),
    field::integer32<&M::shareStatus>("shareStatus"),
    field::integer32<&M::status>("status"),
    field::reference<&M::story, StoryModelConverter>("story"),
    field::enumeration<&M::syncStatus>("syncStatus"),
    field::text<&M::title>("title"),
    field::integer32<&M::type>("type"),
    field::date<&M::updated>("updated"),
};

} // namespace

const std::span<const Field<PageModel>> CollectionSchema<PageModel>::fields = kFields;

template class Collection<PageModel>;

namespace {

// Ties in a sort keep the order in which the records were first stored.
const QString kTopLevel =
    QStringLiteral(R"(WHERE "status" = 0 AND "story" = ? AND ("parent" IS NULL OR "parent" = ''))");
const QString kChildren = QStringLiteral(R"(WHERE "status" = 0 AND "parent" = ?)");
const QString kRecycleBin =
    QStringLiteral(R"(WHERE "author" = ? AND "status" = -1 AND "type" = 0)");
const QString kLivePages = QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 AND "type" = 0)");
// The empty keyword matches every text, a null one (an older record's) too.
const QString kSearch =
    kLivePages +
    QStringLiteral(R"( AND (? = '' OR instr("title", ?) > 0 OR instr("content", ?) > 0))");
const QString kNewestFirst = QStringLiteral(R"( ORDER BY "updated" DESC, "localKey" ASC)");
const QString kByOrder = QStringLiteral(R"( ORDER BY "order" ASC, "localKey" ASC)");
const QString kPaged = QStringLiteral(" LIMIT ? OFFSET ?");

} // namespace

QList<PageModel> PageCollection::topLevelOfStory(const QString& storyId) const
{
    return select(kTopLevel + kByOrder, {storyId});
}

QList<PageModel> PageCollection::childrenOf(const QString& parentId) const
{
    return select(kChildren + kByOrder, {parentId});
}

int PageCollection::orderAfterSiblings(const QString& storyId, const QString& parentId) const
{
    if (parentId.isEmpty())
        return selectOrderAfter(kTopLevel, {storyId});
    return selectOrderAfter(kChildren, {parentId});
}

QList<PageModel> PageCollection::treeOfStory(const QString& storyId) const
{
    // Only what two indexes cover: a row of the table holds the page's text,
    // and reading rows meant reading every text of the story from disk.
    static const std::vector<Field<PageModel>> fields = [] {
        static constexpr const char* kTreeFields[] = {"id",    "order",      "parent", "status",
                                                      "story", "syncStatus", "title",  "type"};
        std::vector<Field<PageModel>> kept;
        for (const Field<PageModel>& f : CollectionSchema<PageModel>::fields)
            for (const char* name : kTreeFields)
                if (qstrcmp(f.name, name) == 0)
                    kept.push_back(f);
        return kept;
    }();
    static const QString tail =
        QStringLiteral(
            R"(WHERE "status" = 0 AND (("story" = ? AND ("parent" IS NULL OR "parent" = ''))
                          OR "parent" IN (SELECT "id" FROM "Page" )") +
        kTopLevel + QStringLiteral(")) ") + kByOrder;
    return selectOnly(fields, tail, {storyId, storyId});
}

QStringList PageCollection::childIdsOf(const QString& parentId) const
{
    // In the order the pages were stored, whichever index serves the search.
    return selectIds(QStringLiteral(R"(WHERE "parent" = ? ORDER BY "localKey")"), {parentId});
}

QList<PageModel> PageCollection::recycleBin(const QString& authorId, int offset, int limit) const
{
    return select(kRecycleBin + kNewestFirst + kPaged, {authorId, limit, offset});
}

qint64 PageCollection::countRecycleBin(const QString& authorId) const
{
    return selectCount(kRecycleBin, {authorId});
}

QStringList PageCollection::recycleBinIds(const QString& authorId) const
{
    return selectIds(QStringLiteral(R"(WHERE "author" = ? AND "status" = -1)"), {authorId});
}

std::optional<PageModel> PageCollection::mostRecent(const QString& authorId) const
{
    return selectFirst(kLivePages + kNewestFirst, {authorId});
}

QList<PageModel> PageCollection::recent(const QString& authorId, int offset, int limit) const
{
    return select(kLivePages + kNewestFirst + kPaged, {authorId, limit, offset});
}

PageCollection::Found PageCollection::search(const QString& authorId, const QString& keyword,
                                             int offset, int limit) const
{
    // One pass over the table finds every match, reading only its key; then
    // only the page of them is read whole. A count and a paged select would
    // scan the table twice, and a rare keyword's page never fills, so its
    // select reads to the end as well.
    const ReadEnd end(*this);
    QList<qint64> keys;
    {
        sql::Reader::Run r(reader(QStringLiteral(R"(SELECT "localKey" FROM "Page" )") + kSearch +
                                  QStringLiteral(R"( ORDER BY "localKey" ASC)")),
                           {authorId, keyword, keyword, keyword});
        while (r.next())
            keys.append(sql::integer(r.row(), 0));
    }
    Found found{.total = keys.size()};
    // As SQL pages: a negative offset is none, a negative limit takes the rest.
    const qsizetype from = std::clamp<qsizetype>(offset, 0, keys.size());
    const qsizetype to = limit < 0 ? keys.size() : std::min<qsizetype>(from + limit, keys.size());
    if (from >= to)
        return found;
    QJsonArray page;
    for (qsizetype i = from; i < to; ++i)
        page.append(keys.at(i));
    found.rows = select(
        QStringLiteral(
            R"(WHERE "localKey" IN (SELECT "value" FROM json_each(?)) ORDER BY "localKey" ASC)"),
        {QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact))});
    return found;
}

qint64 PageCollection::countOnDemand(const QString& authorId) const
{
    return selectCount(kLivePages + QStringLiteral(R"( AND "syncStatus" = ?)"),
                       {authorId, enumIndex(SyncItemStatus::onDemand)});
}

QStringList PageCollection::idsInStories(const QStringList& storyIds) const
{
    QStringList ids;
    for (const QString& storyId : storyIds)
        ids += selectIds(QStringLiteral(R"(WHERE "story" = ? ORDER BY "localKey")"), {storyId});
    return ids;
}

QStringList PageCollection::unsentIdsInStories(const QStringList& storyIds) const
{
    QStringList ids;
    for (const QString& storyId : storyIds)
        ids += selectIds(
            QStringLiteral(R"(WHERE "story" = ? AND "type" = 0 AND "content" != '')"
                           R"( AND "syncStatus" IN (?, ?) ORDER BY "localKey")"),
            {storyId, enumIndex(SyncItemStatus::created), enumIndex(SyncItemStatus::updated)});
    return ids;
}

QList<PageModel> PageCollection::livePagesOfStory(const QString& storyId) const
{
    return select(QStringLiteral(R"(WHERE "story" = ? AND "status" = 0 AND "type" = 0)") +
                      QStringLiteral(R"( ORDER BY "localKey" ASC)"),
                  {storyId});
}

QList<PageModel> PageCollection::onDemandPagesOfStories(const QStringList& storyIds) const
{
    QList<PageModel> pages;
    for (const QString& storyId : storyIds)
        pages += select(QStringLiteral(R"(WHERE "story" = ? AND "status" = 0 AND "type" = 0)"
                                       R"( AND "syncStatus" = ? ORDER BY "localKey" ASC)"),
                        {storyId, enumIndex(SyncItemStatus::onDemand)});
    return pages;
}

void PageCollection::createSchema(const QSqlDatabase& db)
{
    Collection::createSchema(db);
    PageTextLog::createSchema(db);
}

void PageCollection::releaseStatements()
{
    _log.releaseStatements();
    Collection::releaseStatements();
}

namespace {

// The record of the page with edits, with what they changed of it.
void applyEdits(PageModel& page, const PageTextLog::Save& edited, bool content)
{
    if (content)
        page.content = edited.content;
    page.status = edited.status;
    page.title = edited.title;
    page.updated = edited.updated;
    page.syncStatus = edited.syncStatus;
}

} // namespace

namespace {

const std::vector<Field<PageModel>>& fieldsButContent()
{
    static const std::vector<Field<PageModel>> fields = [] {
        std::vector<Field<PageModel>> all(kFields, kFields + std::size(kFields));
        std::erase_if(all,
                      [](const Field<PageModel>& f) { return qstrcmp(f.name, "content") == 0; });
        return all;
    }();
    return fields;
}

} // namespace

std::optional<PageModel> PageCollection::getById(const QString& id) const
{
    std::optional<PageModel> page;
    if (const PageTextLog::Save* edited = _log.edited()) {
        // Every record but the edited page's is whole, and that one is known
        // here: the edits need not be applied in the store to read it.
        _readsEdits = true;
        const auto done = qScopeGuard([this] { _readsEdits = false; });
        page = Collection::getById(id);
        if (page && page->localKey == edited->localKey)
            applyEdits(*page, *edited, true);
    } else {
        page = Collection::getById(id);
    }
    if (page && page->localKey)
        _log.learn({.localKey = *page->localKey,
                    .content = page->content,
                    .status = page->status,
                    .title = page->title,
                    .updated = page->updated,
                    .syncStatus = page->syncStatus});
    return page;
}

QString PageCollection::syncStatusOfOthersTail()
{
    return QStringLiteral(R"(WHERE "author" = ? AND "syncStatus" = ? AND "localKey" != ? )"
                          R"(ORDER BY "localKey")");
}

QList<PageModel> PageCollection::withSyncStatus(const QString& authorId,
                                                SyncItemStatus status) const
{
    const PageTextLog::Save* edited = _log.known();
    if (!edited)
        return SyncedCollection::withSyncStatus(authorId, status);
    // The page known here is pushed with the text its last save or read
    // shares: reading it from the record would copy the whole text twice
    // (SQLite's buffer and the string), and with edits the read would first
    // write the whole record for each of the push's lists. Every other
    // record is whole.
    _readsEdits = true;
    const auto done = qScopeGuard([this] { _readsEdits = false; });
    QList<PageModel> rows =
        select(syncStatusOfOthersTail(), {authorId, enumIndex(status), edited->localKey});
    if (edited->syncStatus != status)
        return rows;
    QList<PageModel> page =
        selectOnly(fieldsButContent(), QStringLiteral(R"(WHERE "localKey" = ? AND "author" = ?)"),
                   {edited->localKey, authorId});
    if (page.isEmpty())
        return rows;
    applyEdits(page.first(), *edited, true);
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const PageModel& row) {
        return row.localKey && *row.localKey > edited->localKey;
    });
    rows.insert(at, std::move(page.first()));
    return rows;
}

void PageCollection::beforeStatement(bool writes) const
{
    if (_readsEdits)
        return;
    if (writes) {
        _log.settle();
        _log.forget();
    } else {
        _log.beginRead();
    }
}

void PageCollection::afterRead() const
{
    _log.endRead();
}

std::optional<PageCollection::EditTarget> PageCollection::editTargetOf(const QString& id) const
{
    static constexpr Field<PageModel> syncStatus =
        field::enumeration<&PageModel::syncStatus>("syncStatus");
    // Runs before every save: the edits stay where they are unless nothing
    // here knows what they hold.
    if (_log.holdsUnknownEdits())
        _log.settle();
    _readsEdits = true;
    const auto done = qScopeGuard([this] { _readsEdits = false; });
    sql::Reader::Run r(
        reader(QStringLiteral(R"(SELECT "localKey", "syncStatus" FROM "Page" WHERE "id" = ?)")),
        {id});
    if (!r.next())
        return std::nullopt;
    PageModel read;
    const qint64 localKey = sql::integer(r.row(), 0);
    syncStatus.read(r.row(), 1, read);
    return EditTarget{localKey, _log.syncStatusOf(localKey).value_or(read.syncStatus)};
}

bool PageCollection::storeEdit(const PageModel& edit)
{
    return _log.store({.localKey = edit.localKey.value_or(0),
                       .content = edit.content,
                       .status = edit.status,
                       .title = edit.title,
                       .updated = edit.updated,
                       .syncStatus = edit.syncStatus});
}

std::optional<PageModel> PageCollection::withoutContent(const QString& id) const
{
    const std::vector<Field<PageModel>>& fields = fieldsButContent();
    // As getById: the edited page's properties are known here.
    const PageTextLog::Save* edited = _log.edited();
    _readsEdits = edited != nullptr;
    const auto done = qScopeGuard([this] { _readsEdits = false; });
    QList<PageModel> rows = selectOnly(fields, QStringLiteral(R"(WHERE "id" = ?)"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    if (edited && rows.first().localKey == edited->localKey)
        applyEdits(rows.first(), *edited, false);
    return std::move(rows.first());
}

bool PageCollection::markSyncedIfContentIs(qint64 localKey, const QString& content)
{
    // The page with edits is compared with the text known here, and marked
    // without writing its record.
    if (const std::optional<bool> marked = _log.markSyncedIfStored(localKey, content))
        return *marked;
    // Compares the settled record; what is known of it stays, with its new
    // sync status.
    _log.settle();
    _readsEdits = true;
    const auto done = qScopeGuard([this] { _readsEdits = false; });
    QSqlQuery& q = query(QStringLiteral(R"(UPDATE "Page" SET "syncStatus" = ? )"
                                        R"(WHERE "localKey" = ? AND "content" = ?)"));
    sql::bind(q, enumIndex(SyncItemStatus::synced));
    sql::bind(q, localKey);
    sql::bind(q, content);
    sql::exec(q);
    const bool marked = q.numRowsAffected() > 0;
    sql::release(q);
    if (marked)
        _log.markedSynced(localKey);
    return marked;
}
