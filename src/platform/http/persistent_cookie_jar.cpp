/*
 * Keeps Qt's in-memory cookie jar in step with one text file per domain and with the secret store.
 * Each public coroutine first awaits _ensureLoaded(), which fills the jar from the files. A save
 * then changes the jar and hands the touched domains to _persistDomain(), which updates the store
 * before _writeFile() builds the file anew from the jar. The key from domainKey() ties together a
 * cookie, its file and its store entry.
 */
#include "platform/http/persistent_cookie_jar.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>
#include <utility>

namespace {

constexpr QLatin1StringView kSuffix(".cookies");

QString domainKey(const QString& domain)
{
    // ".example.org" and "example.org" give the same key, so both forms share one file and one
    // store entry.
    return domain.startsWith(u'.') ? domain.mid(1) : domain;
}

bool isExpired(const QNetworkCookie& cookie, const QDateTime& now)
{
    // A session cookie has no expiration date to compare, so it never counts as expired here.
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

} // namespace

PersistentCookieJar::PersistentCookieJar(QString folder, SecretStore& secrets,
                                         QByteArray secretCookie, QObject* parent)
    : QNetworkCookieJar(parent), _folder(std::move(folder)), _secrets(secrets),
      _secretCookie(std::move(secretCookie))
{
}

QString PersistentCookieJar::secretName(const QString& domain) const
{
    return QStringLiteral("penmoor/cookie/") + QString::fromLatin1(_secretCookie) + u'@' +
           domainKey(domain);
}

QString PersistentCookieJar::_fileFor(const QString& domain) const
{
    // Percent-encoding turns a '/' into "%2F", so the domain stays a single path component.
    return QDir(_folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(domainKey(domain))) +
                                  kSuffix);
}

QCoro::Task<void> PersistentCookieJar::_ensureLoaded()
{
    if (_loadState == LoadState::done)
        co_return;
    if (_loadState == LoadState::loading) {
        auto loaded = qCoro(this, &PersistentCookieJar::loadFinished);
        co_await std::move(loaded);
        // The load may have failed; then this caller tries it again.
        co_await _ensureLoaded();
        co_return;
    }
    // Set before the first suspension, so that a caller arriving while _load() awaits the store
    // waits for it instead of reading the files a second time.
    _loadState = LoadState::loading;
    try {
        co_await _load();
    } catch (...) {
        // A store that cannot be read now may answer later: try again then.
        _loadState = LoadState::idle;
        // Waiting callers are suspended on this signal, so it must fire on failure too. The state
        // is already idle, so a resumed caller starts a new load rather than waiting again.
        emit loadFinished();
        throw;
    }
    _loadState = LoadState::done;
    emit loadFinished();
}

QCoro::Task<void> PersistentCookieJar::_load()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir dir(_folder);
    QSet<QString> rewrite;
    const QStringList names = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            for (QNetworkCookie cookie : QNetworkCookie::parseCookies(line)) {
                if (cookie.domain().isEmpty() || isExpired(cookie, now)) {
                    rewrite.insert(domainKey(cookie.domain()));
                    continue;
                }
                const QString domain = domainKey(cookie.domain());
                if (_isSecret(cookie)) {
                    _secretDomains.insert(domain);
                    // Named first: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
                    const QString entry = secretName(domain);
                    if (!cookie.value().isEmpty()) {
                        const QString secret = QString::fromUtf8(cookie.value());
                        // The store takes the value before the file loses it: if this throws, no
                        // file has been rewritten yet and the value is still on disk.
                        co_await _secrets.write(entry, secret);
                        rewrite.insert(domain);
                    } else {
                        const QString value = co_await _secrets.read(entry);
                        if (value.isEmpty()) {
                            // The store forgot the token (it kept it in memory
                            // only): the cookie is gone with it.
                            rewrite.insert(domain);
                            continue;
                        }
                        cookie.setValue(value.toUtf8());
                    }
                }
                insertCookie(cookie);
            }
        }
    }
    // Rewriting waits until the files have been read, because _writeFile() replaces a file with
    // what the jar holds; done earlier, it could drop cookies not yet inserted.
    for (const QString& domain : rewrite)
        _writeFile(domain);
}

void PersistentCookieJar::_writeFile(const QString& domain)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray text;
    for (QNetworkCookie cookie : allCookies()) {
        if (domainKey(cookie.domain()) != domain || isExpired(cookie, now))
            continue;
        // The loop variable is a copy, so blanking it leaves the real value in the jar, where
        // requests need it.
        if (_isSecret(cookie))
            cookie.setValue({});
        text += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    const QString path = _fileFor(domain);
    if (text.isEmpty()) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(_folder))
        throw std::runtime_error("the cookie folder cannot be created");
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
    // keeps the previous cookies.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("a cookie file cannot be written");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text);
    if (!file.commit())
        throw std::runtime_error("a cookie file cannot be written");
}

QCoro::Task<void> PersistentCookieJar::_persistDomain(QString domain)
{
    // Stays empty when the jar no longer has a secret cookie for the domain, which below clears a
    // store entry known from before.
    QString token;
    for (const QNetworkCookie& cookie : allCookies())
        if (_isSecret(cookie) && domainKey(cookie.domain()) == domain)
            token = QString::fromUtf8(cookie.value());
    if (!token.isEmpty() || _secretDomains.contains(domain)) {
        // An empty text removes the entry.
        const QString entry = secretName(domain);
        co_await _secrets.write(entry, token);
        _secretDomains.insert(domain);
    }
    _writeFile(domain);
}

QCoro::Task<QList<QNetworkCookie>> PersistentCookieJar::loadForRequest(QUrl url)
{
    co_await _ensureLoaded();
    co_return cookiesForUrl(url);
}

QCoro::Task<void> PersistentCookieJar::saveFromResponse(QUrl url, QList<QNetworkCookie> cookies)
{
    co_await _ensureLoaded();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A set, so that three cookies for one domain cause one write, after all three are in the jar.
    QSet<QString> touched;
    for (QNetworkCookie cookie : cookies) {
        // Fills in a missing domain or path from the address; validateCookie() and domainKey()
        // below need them.
        cookie.normalize(url);
        // A reply may set or delete cookies of its own domain only.
        if (!validateCookie(cookie, url))
            continue;
        // Qt keeps a cookie whose expiry is this very millisecond ("Max-Age=0").
        if (isExpired(cookie, now))
            deleteCookie(cookie);
        else
            insertCookie(cookie);
        touched.insert(domainKey(cookie.domain()));
    }
    for (const QString& domain : touched)
        co_await _persistDomain(domain);
}

QCoro::Task<void> PersistentCookieJar::deleteAll()
{
    co_await _ensureLoaded();
    for (const QNetworkCookie& cookie : allCookies())
        if (_isSecret(cookie))
            _secretDomains.insert(domainKey(cookie.domain()));
    setAllCookies({});
    QDir dir(_folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files))
        dir.remove(name);
    // Emptied before the first suspension, so that a save running while a removal is awaited
    // records its domain in the new set and does not disturb this loop.
    const QSet<QString> domains = std::exchange(_secretDomains, {});
    for (const QString& domain : domains) {
        const QString entry = secretName(domain);
        co_await _secrets.remove(entry);
    }
}
