#pragma once

#include "platform/http/persistent_cookie_jar.h"

#include <QString>

// The sync channel's client. The channel itself comes with the sync engine;
// for now it holds what it will connect with: the cookie store, whose
// "accessToken" it reads and renews, and the web API's address.
class SyncClient {
  public:
    SyncClient(PersistentCookieJar& cookieJar, QString baseUrl)
        : _cookieJar(cookieJar), _baseUrl(std::move(baseUrl))
    {
    }

    PersistentCookieJar& cookieJar() const { return _cookieJar; }
    QString baseUrl() const { return _baseUrl; }

  private:
    PersistentCookieJar& _cookieJar;
    QString _baseUrl;
};
