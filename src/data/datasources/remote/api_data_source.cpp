/*
 * Prepares the shared HTTP client for the web API and builds the clients that use it. The
 * constructor first sends the HTTP client through a helper that sets the error factory and
 * installs the hooks, then creates the members that depend on it. The sync client is the
 * exception: it gets the cookie store and the address, not the HTTP client.
 */
#include "data/datasources/remote/api_data_source.h"

#include "core/app_settings.h"
#include "data/datasources/remote/cookie_interceptor.h"
#include "data/datasources/remote/signature_interceptor.h"
#include "data/datasources/remote/token_interceptor.h"
#include "domain/core/errors.h"
#include "platform/network/connectivity.h"

#include <stdexcept>

namespace {

// The hooks go in before any client exists, so no request can run without them.
HttpClient& withHooks(HttpClient& http, PersistentCookieJar& jar, const OnFailure& onFailure,
                      const AppSettings& settings, ConnectivityCheck isConnected)
{
    // A second data source on the same client would run every hook twice.
    if (http.interceptorCount() != 0)
        throw std::logic_error("the HTTP client already has hooks");
    if (!isConnected)
        isConnected = [] { return connectivity::isConnected(); };
    const QString base = settings.apiBase;
    // A failure without a response becomes a TransportError with status 0, so callers can tell it
    // from a reply such as 500.
    http.setErrorFactory([](const HttpFailure& failure) {
        return std::make_exception_ptr(TransportError(
            failure.response ? failure.response->status : 0, failure.message, failure.answered));
    });
    // The order of the error hooks matters: the auth hook ends the chain on a 401, so the common
    // hook behind it does not report the same failure again.
    http.addInterceptor(
        std::make_unique<NetworkErrorInterceptor>(onFailure, std::move(isConnected)));
    http.addInterceptor(std::make_unique<AuthErrorInterceptor>(onFailure));
    http.addInterceptor(std::make_unique<CommonErrorInterceptor>(onFailure));
    http.addInterceptor(std::make_unique<SignatureInterceptor>(settings.signingKey));
    http.addInterceptor(std::make_unique<TokenInterceptor>(jar, QUrl(base)));
    http.addInterceptor(std::make_unique<CookieInterceptor>(jar));
    return http;
}

} // namespace

// Members are initialised in the order of their declaration, so the hooks are in place before the
// clients are built, and onFailure is copied into the hooks before it is moved into its member.
ApiDataSource::ApiDataSource(HttpClient& httpClient, PersistentCookieJar& cookieJar,
                             OnFailure onFailure, const AppSettings& settings,
                             ApiDataSourceOptions options)
    : httpClient(
          withHooks(httpClient, cookieJar, onFailure, settings, std::move(options.isConnected))),
      cookieJar(cookieJar), onFailure(std::move(onFailure)), settings(settings),
      user(httpClient, settings.apiBase), sync(cookieJar, settings.apiBase, options.syncSocket),
      page(httpClient, settings.apiBase),
      utility(httpClient, settings, std::move(options.dataFolder))
{
}
