#pragma once

#include "app/features/search/search_state.h"
#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/entities/page.h"
#include "platform/state/cubit.h"

#include <QCoro/QCoroTask>

// The search of the overlay, which makes its own and ends it when it closes.
// With each result it counts the writer's pages whose texts are only on the
// account (when given the use case that counts them): their titles were
// searched, their texts were not, and the overlay says so.
//
// Searches are not cancelled: one may start while an earlier one still runs.
// The results of the search started last are the ones shown; an earlier
// search that finishes later is dropped, so a slow short query ("a") cannot
// replace the hits of the longer one typed after it ("ab").
class SearchCubit : public Cubit<SearchState> {
    Q_OBJECT

  public:
    using SearchUseCase = UseCase<DataListResult<Page>, PageListParams>;
    // The user id in, the number of pages only on the account out.
    using CountUseCase = UseCase<int, QString>;

    explicit SearchCubit(SearchUseCase& searchPageUseCase, CountUseCase* countOnDemand = nullptr,
                         QObject* parent = nullptr);

    // Completes once the result is shown (or dropped for a newer search). A
    // failure of the search leaves the loading state and reaches the caller.
    QCoro::Task<void> search(PageListParams params);

    int runningSearches() const { return _running; }

  private:
    SearchUseCase& _searchPageUseCase;
    CountUseCase* _countOnDemand;
    quint64 _latest = 0;
    int _running = 0;
};
