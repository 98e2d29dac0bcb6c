/*
 * Keeps the list of replaced pages to show the signed-in writer and empties it once read. A
 * refresh publishes what one use case returns; marking hands the shown ids to the other and then
 * refreshes. Both raise one counter, so an answer asked for before the latest of them is dropped.
 */
#include "app/features/writing/replaced_pages_cubit.h"

#include <QPointer>

ReplacedPagesCubit::ReplacedPagesCubit(GetUntoldReplacementsUseCase& untold,
                                       MarkReplacementsToldUseCase& told,
                                       std::function<QString()> userId, QObject* parent)
    : Cubit(ReplacedPagesState{}, parent), _untold(untold), _told(told), _userId(std::move(userId))
{
}

QCoro::Task<void> ReplacedPagesCubit::refresh()
{
    QPointer<ReplacedPagesCubit> self(this);
    const int generation = ++_generation;
    const QString userId = _userId ? _userId() : QString();
    if (userId.isEmpty()) {
        emitState(ReplacedPagesState{});
        co_return;
    }
    QCoro::Task<DataResponse<QList<ReplacedPage>>> reading = _untold.call(userId);
    const DataResponse<QList<ReplacedPage>> read = co_await std::move(reading);
    // A failed read leaves the shown list as it was.
    if (!self || generation != _generation || !read.success)
        co_return;
    emitState(ReplacedPagesState{.pages = read.data.value_or(QList<ReplacedPage>())});
}

QCoro::Task<void> ReplacedPagesCubit::markRead()
{
    QPointer<ReplacedPagesCubit> self(this);
    QStringList versionIds;
    // Gathered before the state is emptied below, which would leave no ids to mark.
    for (const ReplacedPage& page : state().pages)
        versionIds += page.versionIds;
    // A read still under way would bring the pages just read back.
    ++_generation;
    emitState(ReplacedPagesState{});
    if (versionIds.isEmpty())
        co_return;
    QCoro::Task<DataResponse<bool>> marking = _told.call(versionIds);
    co_await std::move(marking);
    // A store that refused the mark tells them again; what came meanwhile
    // shows.
    if (!self)
        co_return;
    QCoro::Task<void> reading = refresh();
    co_await std::move(reading);
}
