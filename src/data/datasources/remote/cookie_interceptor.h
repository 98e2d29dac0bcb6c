#pragma once

#include "platform/http/http_client.h"
#include "platform/http/persistent_cookie_jar.h"

// Sends the stored cookies of the request's address and stores the cookies
// that a reply sets, a failure's reply included.
class CookieInterceptor : public HttpInterceptor {
  public:
    explicit CookieInterceptor(PersistentCookieJar& cookieJar) : _cookieJar(cookieJar) {}
    QCoro::Task<HttpTurn> onRequest(HttpRequest* request) override;
    QCoro::Task<HttpTurn> onResponse(HttpRawResponse* response) override;
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override;

  private:
    QCoro::Task<void> _save(const HttpRawResponse& response);

    PersistentCookieJar& _cookieJar;
};
