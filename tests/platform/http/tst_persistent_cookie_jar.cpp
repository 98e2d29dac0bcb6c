/*
 * Checks where PersistentCookieJar keeps cookies: the value of accessToken belongs in the secret
 * store, the others in text files in a folder. Every test gets a new temporary folder and an empty
 * store in memory. A second call of jar() over the same two plays a later run of the program,
 * because the new jar has nothing else to read from. To see where a value went, the tests also
 * read the store and the raw files without going through the jar.
 */
#include "platform/http/persistent_cookie_jar.h"

#include "platform/secrets/memory_secret_store.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QUrl api(QStringLiteral("http://127.0.0.1:47300/users/login"));
// Built from the cookie's name and host. The port of the URL above is not part of it, as cookies
// are shared between the ports of a host.
const QString apiSecret = QStringLiteral("penmoor/cookie/accessToken@127.0.0.1");

// Takes one cookie per line, so a test can set several at once by joining them with a newline.
QList<QNetworkCookie> parse(const QByteArray& setCookie)
{
    return QNetworkCookie::parseCookies(setCookie);
}

QMap<QByteArray, QByteArray> byName(const QList<QNetworkCookie>& cookies)
{
    QMap<QByteArray, QByteArray> map;
    for (const QNetworkCookie& cookie : cookies)
        map.insert(cookie.name(), cookie.value());
    return map;
}

// Joins the raw contents of the files directly in the folder. A folder that does not exist gives
// empty text.
QByteArray allFiles(const QString& folder)
{
    QByteArray text;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

} // namespace

class TestPersistentCookieJar : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<MemorySecretStore> _store;
    // QTemporaryDir creates only the parent, so this folder is absent until a jar or a test makes
    // it.
    QString folder() const { return _dir->path() + QStringLiteral("/.cookies"); }
    // Uses whatever store _store holds at the time of the call, so a test can swap the store
    // between two runs.
    std::unique_ptr<PersistentCookieJar> jar()
    {
        return std::make_unique<PersistentCookieJar>(folder(), *_store, "accessToken");
    }

  private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<MemorySecretStore>();
    }

    void tokenLivesInTheStoreOnly()
    {
        auto first = jar();
        testsupport::waitFor(first->saveFromResponse(
            api, parse("accessToken=tok-123; Path=/; HttpOnly\ntheme=dark; Path=/")));
        QCOMPARE(testsupport::waitFor(_store->read(apiSecret)), QStringLiteral("tok-123"));
        const QByteArray files = allFiles(folder());
        QVERIFY(files.contains("theme=dark"));
        // The cookie's name stays in the files while its value does not.
        QVERIFY(files.contains("accessToken"));
        QVERIFY2(!files.contains("tok-123"), files.constData());

        // A later run reads both back, the token from the store.
        auto second = jar();
        const auto cookies = byName(testsupport::waitFor(second->loadForRequest(api)));
        QCOMPARE(cookies.value("accessToken"), QByteArray("tok-123"));
        QCOMPARE(cookies.value("theme"), QByteArray("dark"));
        // Cookies ignore ports, not hosts.
        QVERIFY(testsupport::waitFor(second->loadForRequest(QUrl("http://localhost:47300/")))
                    .isEmpty());
    }

    void renewedAndDeletedTokensFollowInTheStore()
    {
        auto cookies = jar();
        testsupport::waitFor(cookies->saveFromResponse(api, parse("accessToken=old; Path=/")));
        testsupport::waitFor(cookies->saveFromResponse(api, parse("accessToken=new; Path=/")));
        QCOMPARE(testsupport::waitFor(_store->read(apiSecret)), QStringLiteral("new"));
        QCOMPARE(byName(testsupport::waitFor(cookies->loadForRequest(api))).value("accessToken"),
                 "new");

        // The sign-out reply expires the cookie.
        testsupport::waitFor(
            cookies->saveFromResponse(api, parse("accessToken=; Path=/; Max-Age=0")));
        // Max-Age=0 expires the cookie at once, and its secret must go with it.
        QVERIFY(testsupport::waitFor(cookies->loadForRequest(api)).isEmpty());
        QVERIFY(testsupport::waitFor(_store->read(apiSecret)).isEmpty());
        // A new jar finds nothing either, so the removal reached the disk and was not just made in
        // memory.
        QVERIFY(testsupport::waitFor(jar()->loadForRequest(api)).isEmpty());
    }

    void aReplyCannotSetCookiesForAnotherHost()
    {
        auto cookies = jar();
        // Both names reach the same machine, but cookies go by the host as written: a reply from
        // localhost may not claim the domain 127.0.0.1.
        testsupport::waitFor(cookies->saveFromResponse(
            QUrl("http://localhost:47301/"), parse("accessToken=evil; Domain=127.0.0.1; Path=/")));
        QVERIFY(testsupport::waitFor(cookies->loadForRequest(api)).isEmpty());
        QVERIFY(testsupport::waitFor(_store->read(apiSecret)).isEmpty());
    }

    void clearTextFilesMoveTheTokenToTheStore()
    {
        QVERIFY(QDir().mkpath(folder()));
        QFile file(folder() + QStringLiteral("/127.0.0.1.cookies"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A token in clear text, a cookie that expired in 2015, and one without an expiry date,
        // which must be kept.
        file.write("accessToken=clear-tok; domain=127.0.0.1; path=/\n"
                   "stale=1; expires=Thu, 01 Jan 2015 00:00:00 GMT; domain=127.0.0.1; path=/\n"
                   "session=1; domain=127.0.0.1; path=/\n");
        file.close();

        // Loading is enough to move the token; nothing is saved in this test.
        const auto cookies = byName(testsupport::waitFor(jar()->loadForRequest(api)));
        QCOMPARE(cookies.value("accessToken"), QByteArray("clear-tok"));
        QCOMPARE(cookies.value("session"), QByteArray("1"));
        QVERIFY(!cookies.contains("stale"));
        QCOMPARE(testsupport::waitFor(_store->read(apiSecret)), QStringLiteral("clear-tok"));
        const QByteArray files = allFiles(folder());
        QVERIFY2(!files.contains("clear-tok"), files.constData());
        QVERIFY(!files.contains("stale"));
    }

    void aForgottenTokenDropsItsCookie()
    {
        testsupport::waitFor(
            jar()->saveFromResponse(api, parse("accessToken=tok; Path=/\nkeep=1; Path=/")));
        // The first jar was a temporary and is gone by now, so nothing still uses the store being
        // replaced. The files still list the token's cookie, but its value can no longer be found.
        _store = std::make_unique<MemorySecretStore>(); // a store that kept nothing
        const auto cookies = byName(testsupport::waitFor(jar()->loadForRequest(api)));
        QVERIFY(!cookies.contains("accessToken"));
        QCOMPARE(cookies.value("keep"), QByteArray("1"));
    }

    void deleteAllReachesFilesAndStore()
    {
        auto cookies = jar();
        testsupport::waitFor(
            cookies->saveFromResponse(api, parse("accessToken=tok; Path=/\nkeep=1; Path=/")));
        testsupport::waitFor(cookies->deleteAll());
        // The second call finds nothing left to delete and must still succeed.
        testsupport::waitFor(cookies->deleteAll());
        QVERIFY(testsupport::waitFor(cookies->loadForRequest(api)).isEmpty());
        QVERIFY(testsupport::waitFor(_store->read(apiSecret)).isEmpty());
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
        QVERIFY(testsupport::waitFor(jar()->loadForRequest(api)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPersistentCookieJar)
#include "tst_persistent_cookie_jar.moc"
