#pragma once

#include "platform/http/http_client.h"
#include "platform/http/persistent_cookie_jar.h"

#include <QUrl>

// Adds "authorization: Bearer <accessToken>" to requests for the web API's
// own origin (scheme, host and port), so the token never goes elsewhere.
class TokenInterceptor : public HttpInterceptor {
  public:
    // The cookie the web API keeps its access token in; the cookie store is
    // told to keep its value in the credential store.
    static constexpr const char* kCookie = "accessToken";

    TokenInterceptor(PersistentCookieJar& cookieJar, QUrl baseUrl);
    QCoro::Task<HttpTurn> onRequest(HttpRequest* request) override;

    static bool sameOrigin(const QUrl& a, const QUrl& b);

  private:
    PersistentCookieJar& _cookieJar;
    QUrl _baseUrl;
};
