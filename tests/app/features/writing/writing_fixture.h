/*
 * Stands between the writing use cases and a real page repository so that a test can stop work
 * half way and change things meanwhile. The use cases in `WritingUseCases` take one of two routes:
 * some go through `RemotePages`, the others straight to the fixture's repositories. `RemotePages`
 * steps in for `fetchPage`, `syncLocal`, `get` and `update`, and forwards the other calls
 * unchanged. A test closes a gate, starts an action, alters the store or the flags, then opens the
 * gate and calls `settle`. The event loop alone never releases a coroutine held at a gate, so the
 * opening has to come from the test.
 */
#pragma once

// The writing state holders over a fresh real database, with the account's
// side of the page repository played by the test: its downloads and uploads
// wait at a gate that the test opens, so that a test can interleave them
// with saves, switches and deletions.

#include "data/reposities/reposity_fixture.h"
#include "domain/core/errors.h"
#include "domain/reposities/page_reposity.h"
#include "domain/usecases/writing/clear_restore_page_list_usecase.h"
#include "domain/usecases/writing/delete_writing_item_usecase.h"
#include "domain/usecases/writing/export_page_usecase.h"
#include "domain/usecases/writing/fetch_page_usecase.h"
#include "domain/usecases/writing/get_page_version_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_usecase.h"
#include "domain/usecases/writing/get_restore_page_list_usecase.h"
#include "domain/usecases/writing/get_writing_item_usecase.h"
#include "domain/usecases/writing/keep_page_version_usecase.h"
#include "domain/usecases/writing/restore_page_usecase.h"
#include "domain/usecases/writing/update_writing_item_usecase.h"
#include "domain/usecases/writing/upload_page_usecase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTest>

#include <coroutine>
#include <vector>

namespace testsupport {

// Closed, it holds every coroutine that waits at it until `open()`.
class Gate {
  public:
    // Starts open, so a gate that no test touches delays nothing.
    bool isOpen = true;

    void close() { isOpen = false; }
    void open()
    {
        // Set before anything resumes, so that a coroutine which reaches this gate again straight
        // away passes instead of queueing a second time.
        isOpen = true;
        // The list is taken out first because a resumed coroutine may close the gate and wait
        // again, which appends to `_waiting` during the loop. Those already taken out still
        // resume, even if the gate closes in between.
        auto waiting = std::move(_waiting);
        _waiting.clear();
        // Each coroutine runs here, on the caller's stack, in order of arrival, up to its next
        // suspension or its end. When `open()` returns, that much of their work has already
        // happened.
        for (auto handle : waiting)
            handle.resume();
    }

    size_t waiting() const { return _waiting.size(); }

    // To be used as `co_await gate.pass()`. An open gate does not suspend at all; a closed one
    // stores the handle. The awaiter refers to the gate, which must therefore outlive whatever
    // waits at it.
    auto pass()
    {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const { return gate.isOpen; }
            void await_suspend(std::coroutine_handle<> handle) { gate._waiting.push_back(handle); }
            void await_resume() const {}
        };
        return Awaiter{*this};
    }

  private:
    // Handles only, not ownership: dropping one from the list neither resumes nor destroys its
    // coroutine.
    std::vector<std::coroutine_handle<>> _waiting;
};

// The real page repository, but the account is this object: `remote` holds
// the pages it has, `uploads` what it received. Saves of a page pass
// `saveGate` and fail while `savesFail` is set. A read of a page answers
// with what the store held when it read, after `readGate`; once
// `readsBeforeHold` more reads have passed (when it is not negative), the
// gate closes by itself.
class RemotePages final : public PageReposity {
  public:
    explicit RemotePages(PageReposity& local) : _local(local) {}

    Gate gate;
    Gate saveGate;
    Gate readGate;
    // Counts down with each `get`; a negative value switches the counting off.
    int readsBeforeHold = -1;
    bool savesFail = false;
    QList<Page> saved;
    // Keyed by page id. Only the test fills it: an upload is recorded in `uploads` and does not
    // appear here.
    QMap<QString, Page> remote;
    QList<Page> uploads;
    // Affects `fetchPage` alone; `syncLocal` does not look at it.
    bool transportFails = false;

    QCoro::Task<DataResponse<Page>> fetchPage(QString id) override
    {
        co_await gate.pass();
        // Both the flag and `remote` are read after the gate, so a test can still decide the
        // outcome while the download waits. A broken connection throws to the awaiting caller,
        // whereas an unknown id is an ordinary failed response.
        if (transportFails)
            throw TransportError(0, QStringLiteral("GET /pages: connection refused"));
        if (!remote.contains(id))
            co_return DataResponse<Page>{.success = false,
                                         .failure = Failure{.message = "not found"}};
        co_return DataResponse<Page>{.success = true, .data = remote.value(id)};
    }
    QCoro::Task<DataResponse<Page>> syncLocal(QString id, std::optional<PageText> text) override
    {
        // Reads the store directly, so this neither waits at `readGate` nor uses up
        // `readsBeforeHold`.
        DataResponse<Page> stored = co_await _local.get(id);
        if (!stored.data)
            co_return DataResponse<Page>{.success = false};
        // Text handed in replaces the stored title and content only when it belongs to this very
        // page; otherwise the stored text goes up.
        if (text && text->pageId == id) {
            stored.data->title = text->title;
            stored.data->content = text->content;
        }
        // As the real upload, what goes is kept with the page first.
        const QList<Page> sent{*stored.data};
        co_await _local.keepSent(sent);
        // What is uploaded was settled before this wait: a save made while the gate is closed does
        // not change it. By now the store has been told of the sending, but `uploads` does not
        // show it yet.
        co_await gate.pass();
        uploads.append(*stored.data);
        co_return DataResponse<Page>{.success = true, .data = stored.data};
    }

    QCoro::Task<DataResponse<Page>> get(QString id) override
    {
        QCoro::Task<DataResponse<Page>> reading = _local.get(id);
        DataResponse<Page> stored = co_await std::move(reading);
        // With `readsBeforeHold` at 1, the first read finds 1, lowers it to 0 and passes; the
        // second finds 0, closes the gate, lowers it to -1 and waits. Being negative, the count
        // then leaves the gate alone, so once reopened it stays open for later reads.
        if (readsBeforeHold == 0)
            readGate.close();
        if (readsBeforeHold >= 0)
            --readsBeforeHold;
        // The answer was taken before this wait, so a save or deletion made meanwhile leaves the
        // reader with an outdated page.
        co_await readGate.pass();
        co_return stored;
    }
    QList<Page> getListFromJson(const QList<QByteArray>& o) override
    {
        return _local.getListFromJson(o);
    }
    // Bulk writes pass no gate, ignore `savesFail` and are not listed in `saved`.
    QCoro::Task<DataResponse<bool>> createMany(QList<Page> i) override
    {
        return _local.createMany(i);
    }
    QCoro::Task<DataResponse<bool>> updateMany(QList<Page> i) override
    {
        return _local.updateMany(i);
    }
    QCoro::Task<DataResponse<bool>> deleteMany(QStringList ids, bool soft) override
    {
        return _local.deleteMany(ids, soft);
    }
    QCoro::Task<DataResponse<QList<Page>>> getCreatedListForSync(QString u) override
    {
        return _local.getCreatedListForSync(u);
    }
    QCoro::Task<DataResponse<QList<Page>>> getUpdatedListForSync(QString u) override
    {
        return _local.getUpdatedListForSync(u);
    }
    QCoro::Task<DataResponse<QStringList>> getDeletedListForSync(QString u) override
    {
        return _local.getDeletedListForSync(u);
    }
    QCoro::Task<DataResponse<bool>> acknowledgeDeletions(QStringList ids) override
    {
        return _local.acknowledgeDeletions(ids);
    }
    QCoro::Task<DataResponse<QStringList>> deleteManyFromAccount(QStringList ids) override
    {
        return _local.deleteManyFromAccount(ids);
    }
    QCoro::Task<DataResponse<QStringList>> markSyncedIfUnchanged(QList<Page> pushed) override
    {
        return _local.markSyncedIfUnchanged(pushed);
    }
    QCoro::Task<DataResponse<bool>> keepSent(QList<Page> items) override
    {
        return _local.keepSent(items);
    }
    QCoro::Task<DataResponse<bool>> keepSentDeletions(QStringList ids) override
    {
        return _local.keepSentDeletions(ids);
    }
    QCoro::Task<DataResponse<QStringList>> takeOwnDeletions(QStringList ids) override
    {
        return _local.takeOwnDeletions(ids);
    }
    QCoro::Task<DataResponse<QStringList>> takeOwnCopies(QList<Page> incoming) override
    {
        return _local.takeOwnCopies(incoming);
    }
    QCoro::Task<DataResponse<bool>> acknowledgeSent(QList<Page> echoed) override
    {
        return _local.acknowledgeSent(echoed);
    }
    // Lists are not held at `readGate` and do not count as reads.
    QCoro::Task<DataResponse<QList<Page>>> getListByStory(PageListParams p) override
    {
        return _local.getListByStory(p);
    }
    QCoro::Task<DataResponse<QList<Page>>> getListByParent(PageListParams p) override
    {
        return _local.getListByParent(p);
    }
    QCoro::Task<DataResponse<Page>> create(Page p) override { return _local.create(p); }
    QCoro::Task<DataResponse<bool>> update(Page p, std::optional<int> interval) override
    {
        // The store is untouched while a save waits here, so other changes can get in ahead of it.
        // `savesFail` is checked afterwards and can be set during the wait.
        co_await saveGate.pass();
        if (savesFail)
            co_return DataResponse<bool>{.success = false};
        // Noted before the store answers, so an entry means that the save was passed on, not that
        // it succeeded. Saves refused by `savesFail` are not listed.
        saved.append(p);
        QCoro::Task<DataResponse<bool>> stored = _local.update(p, interval);
        co_return co_await std::move(stored);
    }
    // The account's copy stored: not one of the editor's saves.
    QCoro::Task<DataResponse<bool>> updateFromAccount(Page p) override
    {
        return _local.updateFromAccount(p);
    }
    // Not gated, so a deletion can reach the store while a save, read or upload of the same page
    // is held.
    QCoro::Task<DataResponse<bool>> delete_(QString id, bool soft) override
    {
        return _local.delete_(id, soft);
    }
    QCoro::Task<DataResponse<bool>> deleteByStories(QStringList ids, bool soft) override
    {
        return _local.deleteByStories(ids, soft);
    }
    QCoro::Task<DataResponse<RecycleBinList>> getRestorePageList(PageListParams p) override
    {
        return _local.getRestorePageList(p);
    }
    QCoro::Task<DataResponse<bool>> clearRestorePageList(QString u, QStringList ids) override
    {
        return _local.clearRestorePageList(u, ids);
    }
    QCoro::Task<DataResponse<bool>> restore(QString id) override { return _local.restore(id); }
    QCoro::Task<DataResponse<Page>> getUserRecentPage(QString u) override
    {
        return _local.getUserRecentPage(u);
    }
    QCoro::Task<DataResponse<QList<Page>>> getUserRecentPageList(QString u) override
    {
        return _local.getUserRecentPageList(u);
    }
    QCoro::Task<DataResponse<DataListResult<Page>>> search(PageListParams p) override
    {
        return _local.search(p);
    }
    QCoro::Task<DataResponse<int>> countOnDemand(QString userId) override
    {
        return _local.countOnDemand(userId);
    }
    QCoro::Task<DataResponse<QList<PageVersion>>> getVersionList(QString id) override
    {
        return _local.getVersionList(id);
    }
    QCoro::Task<DataResponse<bool>> keepVersion(QString id) override
    {
        return _local.keepVersion(id);
    }
    QCoro::Task<DataResponse<QList<ReplacedPage>>> getUntoldReplacements(QString userId) override
    {
        return _local.getUntoldReplacements(userId);
    }
    QCoro::Task<DataResponse<bool>> markReplacementsTold(QStringList versionIds) override
    {
        return _local.markReplacementsTold(versionIds);
    }
    QCoro::Task<DataResponse<bool>> export_(QString id, ExportOptions options) override
    {
        return _local.export_(id, std::move(options));
    }
    QCoro::Task<DataResponse<QList<Page>>> getOnDemandListByStories(QStringList ids) override
    {
        return _local.getOnDemandListByStories(ids);
    }

  private:
    // Not owned; the repository has to outlive this object.
    PageReposity& _local;
};

// Runs the event loop until no handler of the holders is running; false
// when they are still running after a generous time-out.
template <typename... Holders> bool settle(const Holders&... holders)
{
    QDeadlineTimer deadline(15000);
    // Checked before the event loop runs: if no handler is running on entry, the result is true
    // and no event has been processed. The holders are asked again after each turn, since one may
    // start work in another.
    while (!((holders.runningHandlers() == 0) && ...)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The use cases of the writing state over a fresh store, with the account
// played by `remote`.
struct WritingUseCases {
    // Comes first because members are built in order of declaration and destroyed in reverse:
    // `remote` and the use cases are made from its repositories and go before it does.
    ReposityFixture f;
    RemotePages remote{f.pages};
    GetRecentPageUseCase recent{f.pages, f.stories};
    // Built on `remote`, as are `update`, `fetch` and `upload`, so page reads, saves, downloads
    // and uploads made through them meet the gates.
    GetWritingItemUseCase get{f.notebooks, f.stories, remote};
    UpdateWritingItemUseCase update{f.notebooks, f.stories, remote};
    GetRecentPageListUseCase recentList{f.pages};
    FetchPageUseCase fetch{remote};
    GetPageVersionListUseCase versions{f.pages};
    KeepPageVersionUseCase keepVersion{f.pages};
    ExportPageUseCase exportPage{f.pages};
    RestorePageUseCase restore{f.pages};
    GetRestorePageListUseCase restoreList{f.pages};
    ClearRestorePageListUseCase clear{f.pages};
    UploadPageUseCase upload{remote};
    // Uses the store's own page repository, so removing an item is not held by the gates.
    DeleteWritingItemUseCase remove{f.notebooks, f.stories, f.pages};
};

} // namespace testsupport
