/*
 * Carries cookies between the store and the web requests. Stored cookies for the address are
 * joined into one request header, and those set by a reply go back to the store, through one
 * shared helper for successes and failures. The hooks never end the turn themselves; they pass it
 * on.
 */
#include "data/datasources/remote/cookie_interceptor.h"

#include "core/utils/logger.h"

QCoro::Task<HttpTurn> CookieInterceptor::onRequest(HttpRequest* request)
{
    const QList<QNetworkCookie> cookies = co_await _cookieJar.loadForRequest(request->url);
    if (!cookies.isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : cookies)
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        // Two cookies are sent as one header, for example "a=1; b=2", without their path or
        // expiry.
        request->setHeader("cookie", pairs.join("; "));
    }
    co_return HttpTurn::pass();
}

QCoro::Task<void> CookieInterceptor::_save(const HttpRawResponse& response)
{
    QList<QNetworkCookie> cookies;
    // A reply can carry several set-cookie headers; they are gathered first so that the store is
    // called once.
    for (const QByteArray& line : response.headerValues("set-cookie"))
        cookies.append(QNetworkCookie::parseCookies(line));
    if (!cookies.isEmpty())
        co_await _cookieJar.saveFromResponse(response.url, cookies);
}

QCoro::Task<HttpTurn> CookieInterceptor::onResponse(HttpRawResponse* response)
{
    co_await _save(*response);
    co_return HttpTurn::pass();
}

QCoro::Task<HttpTurn> CookieInterceptor::onError(HttpFailure* failure)
{
    if (!failure->response)
        co_return HttpTurn::pass();
    // The caller is owed the transport error, not a failure of the store.
    try {
        co_await _save(*failure->response);
    } catch (...) {
        Logger::error(QStringLiteral("cookies of a failed reply were not stored"),
                      std::current_exception());
    }
    co_return HttpTurn::pass();
}
