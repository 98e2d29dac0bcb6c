#pragma once

#include "platform/http/http_client.h"
#include "platform/http/persistent_cookie_jar.h"

#include <QUrl>

// Adds "authorization: Bearer <accessToken>" to requests for the web API's
// own origin (scheme, host and port), so the token never goes elsewhere.
class TokenInterceptor : public HttpInterceptor {
  public:
    TokenInterceptor(PersistentCookieJar& cookieJar, QUrl baseUrl);
    QCoro::Task<HttpTurn> onRequest(HttpRequest* request) override;

    static bool sameOrigin(const QUrl& a, const QUrl& b);

  private:
    PersistentCookieJar& _cookieJar;
    QUrl _baseUrl;
};
