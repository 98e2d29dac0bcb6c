#pragma once

#include "domain/core/connectivity_check.h"
#include "domain/core/failure.h"
#include "platform/http/http_client.h"

#include <functional>

using OnFailure = std::function<void(Failure)>;

// The three error hooks that report each transport failure through the error
// callback, within their turn, so that every report is made before the caller
// of the failed request resumes. None replaces the error: the reports carry
// the very error object that the caller receives.

// While the machine is offline, reports network first.
class NetworkErrorInterceptor : public HttpInterceptor {
  public:
    NetworkErrorInterceptor(OnFailure onFailure, ConnectivityCheck isConnected);
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override;

  private:
    OnFailure _onFailure;
    ConnectivityCheck _isConnected;
};

// A reply with status 401 is reported as auth and ends the error chain.
class AuthErrorInterceptor : public HttpInterceptor {
  public:
    explicit AuthErrorInterceptor(OnFailure onFailure);
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override;

  private:
    OnFailure _onFailure;
};

// Every other failure is reported as common.
class CommonErrorInterceptor : public HttpInterceptor {
  public:
    explicit CommonErrorInterceptor(OnFailure onFailure);
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override;

  private:
    OnFailure _onFailure;
};
