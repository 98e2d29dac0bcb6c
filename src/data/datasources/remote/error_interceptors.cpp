#include "data/datasources/remote/error_interceptors.h"

#include "core/utils/logger.h"

namespace {

void report(const OnFailure& onFailure, const HttpFailure& failure, ErrorType type)
{
    if (!onFailure)
        return;
    // A callback that throws must not turn into a second, different error
    // for the caller, who is owed the transport error itself.
    try {
        onFailure(Failure{.error = failure.error, .errorType = type});
    } catch (...) {
        Logger::error(QStringLiteral("the HTTP error callback failed"), std::current_exception());
    }
}

} // namespace

NetworkErrorInterceptor::NetworkErrorInterceptor(OnFailure onFailure, ConnectivityCheck isConnected)
    : _onFailure(std::move(onFailure)), _isConnected(std::move(isConnected))
{
}

QCoro::Task<HttpTurn> NetworkErrorInterceptor::onError(HttpFailure* failure)
{
    bool online = true;
    try {
        online = co_await _isConnected();
    } catch (...) {
        // An unknown state is no evidence of being offline; the other hooks
        // still report the failure itself.
        online = true;
    }
    if (!online)
        report(_onFailure, *failure, ErrorType::network);
    co_return HttpTurn::pass();
}

AuthErrorInterceptor::AuthErrorInterceptor(OnFailure onFailure) : _onFailure(std::move(onFailure))
{
}

QCoro::Task<HttpTurn> AuthErrorInterceptor::onError(HttpFailure* failure)
{
    if (failure->response && failure->response->status == 401) {
        report(_onFailure, *failure, ErrorType::auth);
        co_return HttpTurn::reject(failure->error);
    }
    co_return HttpTurn::pass();
}

CommonErrorInterceptor::CommonErrorInterceptor(OnFailure onFailure)
    : _onFailure(std::move(onFailure))
{
}

QCoro::Task<HttpTurn> CommonErrorInterceptor::onError(HttpFailure* failure)
{
    report(_onFailure, *failure, ErrorType::common);
    co_return HttpTurn::pass();
}
