#pragma once

#include "domain/entities/replaced_page.h"
#include "domain/usecases/writing/get_untold_replacements_usecase.h"
#include "domain/usecases/writing/mark_replacements_told_usecase.h"
#include "platform/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

struct ReplacedPagesState {
    // In the order the pulls replaced them; empty when there is nothing to tell.
    QList<ReplacedPage> pages;

    bool operator==(const ReplacedPagesState&) const = default;
};

// What pulls took from the writer and the writer has not read of yet: the
// pages whose text or title, not sent from here, the account's replaced
// (their versions keep the writer's). The store keeps them until the writer
// has read the notice, so that the next start tells them still.
class ReplacedPagesCubit : public Cubit<ReplacedPagesState> {
    Q_OBJECT
  public:
    ReplacedPagesCubit(GetUntoldReplacementsUseCase& untold, MarkReplacementsToldUseCase& told,
                       std::function<QString()> userId, QObject* parent = nullptr);

    // Reads again what the signed-in writer has not been told of. Of reads
    // that overlap, the one started last is shown.
    QCoro::Task<void> refresh();
    // The writer has read the notice: the pages it named are told, and
    // leave the state at once. A page replaced again since is told anew.
    QCoro::Task<void> markRead();

  private:
    GetUntoldReplacementsUseCase& _untold;
    MarkReplacementsToldUseCase& _told;
    std::function<QString()> _userId;
    // Counts the reads and the marks: an older read's answer is dropped.
    int _generation = 0;
};
