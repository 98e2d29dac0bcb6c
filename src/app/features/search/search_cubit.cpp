/*
 * Runs one page search per call as a coroutine and turns its answer into emitted states. The
 * loading state goes out at once; then the pages are awaited, then the optional count, then a
 * pause, and only then is the result emitted. After each wait the code checks that the cubit still
 * exists, and at the end that no newer search has begun.
 */
#include "app/features/search/search_cubit.h"

#include "app/core/timing/delays.h"

#include <QPointer>

SearchCubit::SearchCubit(SearchUseCase& searchPageUseCase, CountUseCase* countOnDemand,
                         QObject* parent)
    : Cubit<SearchState>(SearchState{}, parent), _searchPageUseCase(searchPageUseCase),
      _countOnDemand(countOnDemand)
{
}

QCoro::Task<void> SearchCubit::search(PageListParams params)
{
    QPointer<SearchCubit> self(this);
    const quint64 mine = ++_latest;
    ++_running;
    // Counted down however the search ends, unless the holder has gone.
    struct Running {
        QPointer<SearchCubit> holder;
        ~Running()
        {
            if (holder)
                --holder->_running;
        }
    } running{self};

    emitState(SearchState::loading());
    // Copied out now, because `params` is moved away by the call below and the count still needs
    // the id.
    const QString userId = params.userId;
    QCoro::Task<DataResponse<DataListResult<Page>>> call =
        _searchPageUseCase.call(std::move(params));
    const DataResponse<DataListResult<Page>> result = co_await std::move(call);
    if (!self)
        co_return;
    int onlyOnAccount = 0;
    if (_countOnDemand) {
        QCoro::Task<DataResponse<int>> counting = _countOnDemand->call(userId);
        const DataResponse<int> counted = co_await std::move(counting);
        if (!self)
            co_return;
        onlyOnAccount = counted.data.value_or(0);
    }
    QCoro::Task<void> pause = Delays::wait(Delays::searchResultMs);
    co_await std::move(pause);
    // With two searches started, the first holds 1 while `_latest` is 2, so it leaves without
    // emitting.
    if (!self || mine != _latest)
        co_return;
    if (!result.data) {
        emitState(state().copyWith(std::nullopt, std::nullopt, onlyOnAccount));
        co_return;
    }
    if (result.data->items.isEmpty()) {
        emitState(SearchState::noHit(onlyOnAccount));
        co_return;
    }
    QList<SearchResultItem> items;
    items.reserve(result.data->items.size());
    for (const Page& page : result.data->items)
        items.append(SearchResultItem{.id = page.id, .title = page.title});
    emitState(state().copyWith(std::move(items), result.data->total, onlyOnAccount));
}
