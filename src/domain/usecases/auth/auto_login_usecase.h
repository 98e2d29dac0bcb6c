#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/user_reposity.h"

// Renews the sign-in with the stored cookie. Never throws: an error becomes a
// failed result of type common.
class AutoLoginUseCase : public UseCase<bool, NoParams> {
  public:
    explicit AutoLoginUseCase(UserReposity& users) : _users(users) {}
    QCoro::Task<DataResponse<bool>> call(NoParams = {}) override
    {
        try {
            const DataResponse<NoData> reply = co_await _users.autoLogin();
            co_return DataResponse<bool>{.success = reply.success, .data = reply.success};
        } catch (...) {
            co_return DataResponse<bool>{.success = false,
                                         .failure = Failure{.error = std::current_exception(),
                                                            .errorType = ErrorType::common}};
        }
    }

  private:
    UserReposity& _users;
};
