/*
 * Defines the event, state and bloc that carry HTTP failures to listeners. A DioErrored event goes
 * in, and the bloc emits an ErrorState stamped from the clock.
 */
#pragma once

#include "core/date_time.h"
#include "domain/core/failure.h"
#include "platform/state/bloc.h"

#include <optional>

enum class ErrorStatus { none, onDioError };

// Every transport failure that the HTTP hooks report, one state each; the
// time makes two equal failures two states.
struct ErrorState {
    Failure failure;
    ErrorStatus status = ErrorStatus::none;
    // Empty until the first failure is reported.
    std::optional<DateTime> time;

    // Compares the failure field by field; a field added to Failure must be added here too, or
    // changes in it go unnoticed.
    bool operator==(const ErrorState& other) const
    {
        return failure.message == other.failure.message &&
               failure.errorCode == other.failure.errorCode &&
               failure.error == other.failure.error &&
               failure.stackTrace == other.failure.stackTrace &&
               failure.errorType == other.failure.errorType && status == other.status &&
               time == other.time;
    }
};

struct DioErrored {
    Failure failure;
};

class Clock;

class ErrorBloc : public Bloc<DioErrored, ErrorState> {
    Q_OBJECT
  public:
    explicit ErrorBloc(const Clock& clock);

  protected:
    QCoro::Task<void> onEvent(DioErrored event) override;

  private:
    // Held by reference, so the clock must outlive the bloc.
    const Clock& _clock;
};
