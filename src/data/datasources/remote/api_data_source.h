#pragma once

#include "data/datasources/remote/error_interceptors.h"
#include "data/datasources/remote/page_client.h"
#include "data/datasources/remote/sync_client.h"
#include "data/datasources/remote/user_client.h"
#include "data/datasources/remote/utility_client.h"
#include "platform/http/http_client.h"
#include "platform/http/persistent_cookie_jar.h"

// What the data source can be given besides its own arguments (the HTTP
// client, the cookie store, the error callback and the settings); the
// defaults are the application's own.
struct ApiDataSourceOptions {
    // Whether the machine is online (connectivity::isConnected when empty).
    ConnectivityCheck isConnected;
    // The folder that downloads are confined to (the data folder when empty).
    QString dataFolder;
    // The sync channel's reconnection back-off and time-outs (tests shorten
    // them); its query is the channel's own.
    socketio::SocketOptions syncSocket;
};

// Everything that reaches the web API: the shared HTTP client with its six
// hooks, the cookie store, the error callback and the four clients. Start-up
// builds it once, right after the app-wide error state holder:
//
//   PersistentCookieJar jar(dataFolder + "/.cookies/", secretStore, TokenInterceptor::kCookie);
//   HttpClient http({.stallTimeoutMs = settings.requestTimeoutMs});
//   ApiDataSource api(http, jar, [](Failure f) { /* hand to ErrorBloc */ }, settings);
//
// The client must come without hooks; the data source appends them.
class ApiDataSource {
  public:
    // `settings` gives the web API's address and the request-signing key.
    ApiDataSource(HttpClient& httpClient, PersistentCookieJar& cookieJar, OnFailure onFailure,
                  const AppSettings& settings, ApiDataSourceOptions options = {});
    ApiDataSource(const ApiDataSource&) = delete;
    ApiDataSource& operator=(const ApiDataSource&) = delete;

    HttpClient& httpClient;
    PersistentCookieJar& cookieJar;
    OnFailure onFailure;
    const AppSettings settings;
    UserClient user;
    SyncClient sync;
    PageClient page;
    UtilityClient utility;
};
