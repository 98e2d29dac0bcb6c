#pragma once

#include "platform/secrets/secret_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSet>
#include <QString>
#include <QUrl>

// A cookie store kept across runs in one file per domain inside `folder`,
// session cookies included and expired ones dropped. The value of the one
// cookie its caller names secret is a credential: it lives in the SecretStore,
// one entry per domain, and its file line keeps the cookie's attributes with an
// empty value.
// A file written before that rule, with the value in the clear, is read as
// usual; the value then moves to the store and the file is written again.
//
// The operations wait for the first read of the files and the store, which
// happens on first use. They never touch the network.
class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT

  public:
    PersistentCookieJar(QString folder, SecretStore& secrets, QByteArray secretCookie,
                        QObject* parent = nullptr);

    QString folder() const { return _folder; }

    // The cookies that a request to the address carries.
    QCoro::Task<QList<QNetworkCookie>> loadForRequest(QUrl url);
    // Stores cookies set by a reply from the address (validated as a browser
    // would: a reply cannot set cookies for another domain). An expired
    // cookie deletes the stored one.
    QCoro::Task<void> saveFromResponse(QUrl url, QList<QNetworkCookie> cookies);
    // Every cookie, its file and the store's entries.
    QCoro::Task<void> deleteAll();

    // The store's entry that holds the secret cookie of a domain.
    QString secretName(const QString& domain) const;

  signals:
    void loadFinished();

  private:
    QCoro::Task<void> _ensureLoaded();
    QCoro::Task<void> _load();
    QCoro::Task<void> _persistDomain(QString domain);
    void _writeFile(const QString& domain);
    QString _fileFor(const QString& domain) const;
    bool _isSecret(const QNetworkCookie& cookie) const { return cookie.name() == _secretCookie; }

    QString _folder;
    SecretStore& _secrets;
    QByteArray _secretCookie;
    enum class LoadState { idle, loading, done } _loadState = LoadState::idle;
    // Domains whose secret entry may exist, so that deleteAll() reaches them.
    QSet<QString> _secretDomains;
};
