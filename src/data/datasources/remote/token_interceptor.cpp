/*
 * Attaches the stored access token to a request when its origin matches the base address, and lets
 * other requests pass unchanged.
 */
#include "data/datasources/remote/token_interceptor.h"

namespace {

// Fills in the default port, so that an https address without a port equals the same one with 443.
// Another scheme without a port gives -1.
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

} // namespace

TokenInterceptor::TokenInterceptor(PersistentCookieJar& cookieJar, QUrl baseUrl)
    : _cookieJar(cookieJar), _baseUrl(std::move(baseUrl))
{
}

bool TokenInterceptor::sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

QCoro::Task<HttpTurn> TokenInterceptor::onRequest(HttpRequest* request)
{
    if (!sameOrigin(request->url, _baseUrl))
        co_return HttpTurn::pass();
    QByteArray token;
    // Awaited on its own, not inside the loop's range: the GCC 12 rule of
    // DESIGN.md (Coroutines on GCC 12).
    const QList<QNetworkCookie> cookies = co_await _cookieJar.loadForRequest(_baseUrl);
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.name() == kCookie) {
            token = cookie.value();
            break;
        }
    }
    // Without a token the request still goes out, just without the header, as it must for a login.
    if (!token.isEmpty())
        request->setHeader("authorization", "Bearer " + token);
    co_return HttpTurn::pass();
}
