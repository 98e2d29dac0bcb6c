/*
 * Turns each reported failure into a new state whose time is strictly later than the last one's.
 * If the last time was 1000 µs and the clock still says 1000 or less, the state gets 1001.
 */
#include "app/core/error/error_bloc.h"

#include "core/clock.h"

ErrorBloc::ErrorBloc(const Clock& clock) : Bloc(ErrorState{}), _clock(clock) {}

QCoro::Task<void> ErrorBloc::onEvent(DioErrored event)
{
    DateTime now = _clock.now();
    // Two reports within one clock tick are still two reports.
    if (state().time && now.microsecondsSinceEpoch() <= state().time->microsecondsSinceEpoch())
        now = DateTime::fromMicrosecondsSinceEpoch(state().time->microsecondsSinceEpoch() + 1)
                  .toLocal();
    emitState(ErrorState{.failure = event.failure, .status = ErrorStatus::onDioError, .time = now});
    co_return;
}
