// Bodies are written as plain literals: moc cannot read raw strings.
#include "api_fixture.h"
#include "platform/http/canned_server.h"
#include "support/hostile_server.h"

#include "core/app_settings.h"
#include "data/datasources/remote/qiniu_uploader.h"
#include "data/datasources/remote/signature_interceptor.h"
#include "domain/core/errors.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>

using testsupport::ApiFixture;
using testsupport::lastRequest;
using testsupport::StandInService;

namespace {

// Gives upper-case hex of the digest over the text's UTF-8 bytes. The signature is compared as a
// string, so the letter case has to match too.
QString md5(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Lists the member names in the object's own iteration order. The signature tests compare the
// result with an ordered list, so a member that moves fails them just as a missing one does.
QStringList keys(const Json& object)
{
    QStringList names;
    for (auto it = object.begin(); it != object.end(); ++it)
        names.append(json::toQString(it.key()));
    return names;
}

// Sends a request and notes, in the handler that first sees the error, what
// had been reported by then.
struct Outcome {
    // Null when the request succeeded; failureReports checks for that before it rethrows.
    std::exception_ptr error;
    // A snapshot of the kinds, copied out of the fixture, so a report made later doesn't show up
    // in it.
    QStringList reportsAtCatch;
};

// Takes the request by value, so the task lives in this coroutine's frame across the await. The
// snapshot is taken inside the catch block: taken after waitFor returned, it could no longer show
// whether the report came before or after the caller saw the error. The fixture has to outlive the
// task.
QCoro::Task<Outcome> attempt(QCoro::Task<HttpReply<NoData>> request, ApiFixture* fixture)
{
    Outcome outcome;
    try {
        co_await std::move(request);
    } catch (...) {
        outcome.error = std::current_exception();
        outcome.reportsAtCatch = fixture->reportKinds();
    }
    co_return outcome;
}

} // namespace

// One service is started for the whole class and reset before each test row, while the tests that
// send through the app's client build an ApiFixture of their own, with a fresh folder, cookie jar
// and list of reports. Most checks read the service's request log, so they see what really went
// over the wire and not what the client meant to send.
class TestApiDataSource : public QObject {
    Q_OBJECT

    StandInService _service;

  private slots:
    // The settings are applied only once the service has started, because a failed QVERIFY2
    // returns at once. ApiFixture copies AppSettings::current() when it is built, so a fixture
    // made before this step would not use the service's address and key.
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    // Qt Test runs this before each data row, not just before each test function. The checks that
    // the request log is empty rely on it.
    void init() { QVERIFY(_service.reset()); }

    void signature_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("order"); // of the signed body's members
        // With no members to sign, the digest is taken over "&key=...&timestamp=...", with the
        // leading ampersand kept.
        QTest::newRow("empty") << QByteArray("{}") << "" << QStringList{"sign", "timestamp"};
        // Both members are missing from the signed text but keep their places in the body, so the
        // query is empty while the body has four members.
        QTest::newRow("null and empty are left out, yet sent")
            << QByteArray("{\"a\":null,\"b\":\"\"}") << ""
            << QStringList{"a", "b", "sign", "timestamp"};
        // 0 and false count as values, unlike null and the empty text. The query is sorted by
        // name, while the body keeps the order it was given.
        QTest::newRow("integers and booleans")
            << QByteArray("{\"zero\":0,\"order\":-1,\"flag\":false,\"on\":true}")
            << "flag=false&on=true&order=-1&zero=0"
            << QStringList{"zero", "order", "flag", "on", "sign", "timestamp"};
        // By code unit, B is 0x42, _ is 0x5F, a is 0x61 and b is 0x62. A sort that ignores case or
        // follows a locale would give another order and another digest.
        QTest::newRow("code-unit order")
            << QByteArray("{\"b\":\"1\",\"B\":\"2\",\"a\":\"3\",\"_\":\"4\"}") << "B=2&_=4&a=3&b=1"
            << QStringList{"b", "B", "a", "_", "sign", "timestamp"};
        // The space, the brackets, the non-ASCII letter and the lone percent sign are escaped,
        // while ?, =, & and # stay. The & inside the value is therefore signed as it stands,
        // although it looks like a separator.
        QTest::newRow("addresses are encoded like encodeURI")
            << QByteArray("{\"u\":\"https://x.cn/a b/中?q=1&r=[2]#f\",\"v\":\"http://%\"}")
            << "u=https://x.cn/a%20b/%E4%B8%AD?q=1&r=%5B2%5D#f&v=http://%25"
            << QStringList{"u", "v", "sign", "timestamp"};
        QTest::newRow("capital scheme is no address")
            << QByteArray("{\"u\":\"HTTPS://x y\",\"w\":\" http://z\"}")
            << "u=HTTPS://x y&w= http://z" << QStringList{"u", "w", "sign", "timestamp"};
        // Values left over from an earlier signing are kept out of the signed text and overwritten
        // where they stand. Only when they are absent are sign and timestamp appended, in that
        // order.
        QTest::newRow("old sign and timestamp keep their places")
            << QByteArray("{\"timestamp\":\"1\",\"x\":\"y\",\"sign\":\"old\"}") << "x=y"
            << QStringList{"timestamp", "x", "sign"};
    }

    void signature()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, query);
        QFETCH(QStringList, order);
        const Json map = json::parse(body);
        QCOMPARE(Signature::toQueryString(map), query);

        const QString key = AppSettings::current().signingKey;
        // A fixed time stamp makes the digest repeatable, so the expected value can be worked out
        // on the next line.
        const Json signed_ = Signature::sign(key, map, 1700000000123);
        QCOMPARE(json::string(signed_, "sign"),
                 md5(query + "&key=" + key + "&timestamp=1700000000123"));
        QCOMPARE(json::string(signed_, "timestamp"), QStringLiteral("1700000000123"));
        QCOMPARE(keys(signed_), order);

        // The service recomputes the signature: a 401 (not signed in) rather
        // than 403 or 400 means it agreed, and the body went out as given.
        ApiFixture fixture;
        HttpRequest request{.method = "POST",
                            .url = QUrl(AppSettings::current().apiBase + "/users/auto-login")};
        // The unsigned map goes in, and signing happens on the way through the client. The sign
        // and timestamp that the service sees are thus not the ones computed above.
        request.body = map;
        try {
            testsupport::waitFor(fixture.http.send(request));
            QFAIL("nobody is signed in");
        } catch (const TransportError& error) {
            QCOMPARE(error.status(), 401);
        }
        const Json sent = json::parse(lastRequest(_service)["body"].toString().toUtf8());
        // The two signing members are skipped because sending replaces them. at() throws for a
        // member that is missing, so null and empty members have to be present in the sent body as
        // well.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key() != "sign" && it.key() != "timestamp")
                QVERIFY(sent.at(it.key()) == it.value());
    }

    // The method is compared without regard to case: "Get" is left alone like "GET", and "post" is
    // signed like "PUT".
    void onlyNonGetMethodsAreSigned_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("signed_");
        QTest::newRow("post") << QByteArray("post") << true;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("Get") << QByteArray("Get") << false;
    }

    void onlyNonGetMethodsAreSigned()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, signed_);
        HttpRequest request{.method = method, .url = QUrl("http://127.0.0.1/")};
        // The interceptor is called directly, so the address is never contacted. A request without
        // a body is given one that holds just the two signing members; a GET stays without a body.
        testsupport::waitFor(
            SignatureInterceptor(AppSettings::current().signingKey).onRequest(&request));
        QCOMPARE(request.body.has_value(), signed_);
        if (signed_)
            QCOMPARE(keys(*request.body), QStringList({"sign", "timestamp"}));
    }

    void unsignableMembersFailBeforeSending()
    {
        ApiFixture fixture;
        HttpRequest request{.method = "POST",
                            .url = QUrl(AppSettings::current().apiBase + "/users/auto-login")};
        request.body = json::parse("{\"ratio\":0.5}");
        // A fraction such as 0.5 has no signed form, so send() ends in a TypeError. The empty log
        // on the next line shows that the error came before anything reached the service.
        QVERIFY_THROWS_EXCEPTION(TypeError, testsupport::waitFor(fixture.http.send(request)));
        QVERIFY(_service.requests().isEmpty());
    }

    // When the machine is offline, a "network" report comes before the one for the failure itself.
    // A status of 0 means that no reply began; the cut and the not-JSON replies keep 200, because
    // their status line arrived before the trouble did.
    void failureReports_data()
    {
        QTest::addColumn<int>("failure"); // StandInService::Failure, or -1: nothing listens
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<int>("status");
        using F = StandInService::Failure;
        QTest::newRow("online 500") << int(F::ServerError) << true << QStringList{"common"} << 500;
        QTest::newRow("offline 500")
            << int(F::ServerError) << false << QStringList{"network", "common"} << 500;
        QTest::newRow("online 401") << int(F::Unauthorized) << true << QStringList{"auth"} << 401;
        QTest::newRow("offline 401")
            << int(F::Unauthorized) << false << QStringList{"network", "auth"} << 401;
        QTest::newRow("online cut") << int(F::Cut) << true << QStringList{"common"} << 200;
        QTest::newRow("online not JSON") << int(F::NotJson) << true << QStringList{"common"} << 200;
        QTest::newRow("online, never answers")
            << int(F::Stall) << true << QStringList{"common"} << 0;
        QTest::newRow("offline, never answers")
            << int(F::Stall) << false << QStringList{"network", "common"} << 0;
        QTest::newRow("offline, nothing listens")
            << -1 << false << QStringList{"network", "common"} << 0;
        QTest::newRow("online, nothing listens") << -1 << true << QStringList{"common"} << 0;
    }

    void failureReports()
    {
        QFETCH(int, failure);
        QFETCH(bool, online);
        QFETCH(QStringList, reports);
        QFETCH(int, status);
        // A short wait for the stalled replies; a roomy one for the others,
        // which must not end early on a busy machine.
        const bool stalls = failure == int(StandInService::Failure::Stall);
        ApiFixture fixture({.stallTimeoutMs = stalls ? 300 : 30000});
        // Signing in comes before the failure is set up and while the fixture is still online, so
        // it adds no report of its own. It also provides a real token to look for in the error
        // message further down.
        const QString token = fixture.signIn();
        QVERIFY(!token.isEmpty());
        // The connectivity callback reads this member each time it is called, so the change takes
        // effect without building the fixture again.
        fixture.online = online;

        QString base = AppSettings::current().apiBase;
        if (failure < 0) {
            // Listening on a free port and closing it again yields an address where a connection
            // is refused. The port number has to be read before close().
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        } else {
            // A cut request may be sent again by the transport: every try is cut.
            const bool cut = failure == int(StandInService::Failure::Cut);
            QVERIFY(_service.injectFailure(StandInService::Failure(failure),
                                           cut ? StandInService::everyTry : 1,
                                           "/users/auto-login"));
        }
        // A client of its own on the fixture's HttpClient: the requests pass the same
        // interceptors, but the base can point at the closed port.
        UserClient client(fixture.http, base);
        const Outcome outcome = testsupport::waitFor(attempt(client.autoLogin(), &fixture));

        QVERIFY(outcome.error);
        // Equal lists here mean that every report was made before the caller saw the error. The
        // same comparison on the next line catches one that came afterwards.
        QCOMPARE(outcome.reportsAtCatch, reports);
        QCOMPARE(fixture.reportKinds(), reports);
        try {
            // Only TransportError is caught, so an error of another type leaves the test function
            // and fails it.
            std::rethrow_exception(outcome.error);
        } catch (const TransportError& error) {
            QCOMPARE(error.status(), status);
            QVERIFY2(!error.message().contains(token), qPrintable(error.message()));
        }
        for (const Failure& report : fixture.reports) {
            QVERIFY(report.error == outcome.error); // the very object the caller got
            QCOMPARE(report.message, QString());
            QCOMPARE(report.errorCode, 0);
        }
    }

    // The storage upload has a connection of its own, under the web API
    // client's limits: a storage that stalls, or that answers without end,
    // fails the upload as a connection failure instead of holding it (and
    // memory) for ever.
    void storageUploadKeepsTheClientLimits_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("the storage stalls") << true;
        QTest::newRow("the storage answers without end") << false;
    }
    void storageUploadKeepsTheClientLimits()
    {
        QFETCH(bool, stall);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        {
            // The inner block closes the file, which flushes it, before the uploader opens the
            // same path.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray("\x89PNG\r\n\x1a\n-bytes-of-a-picture"));
        }
        // Far more than the cap: on a busy machine the reply's own thread can
        // take in bytes well ahead of the cap's check, and a flood that ran
        // out first would end the connection itself instead of being cut.
        testsupport::HostileServer flood(testsupport::HostileServer::Mode::flood,
                                         512LL * 1024 * 1024);
        QString host = flood.url();
        if (stall) {
            // The empty path limits the failure by server name only, so it hits whatever request
            // reaches the storage next.
            QVERIFY(_service.injectFailure(StandInService::Failure::Stall, 1, {},
                                           QStringLiteral("storage")));
            host = _service.storageUploadHost().toString();
        }
        // A short wait for the stall; a roomy one for the flood, which must
        // end at the size cap and not at a pause of a busy machine.
        QiniuUploader uploader(host, HttpClientOptions{.stallTimeoutMs = stall ? 200 : 30000});
        try {
            testsupport::waitFor(uploader.put(path, QStringLiteral("token"), {}));
            QFAIL("the upload succeeded");
        } catch (const QiniuStorageError& e) {
            // Both limits end in status 0, so the message has to tell them apart: "no progress"
            // for the stall, "more than" for the size cap.
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.message().contains(stall ? u"no progress"_qs : u"more than"_qs),
                     qPrintable(e.message()));
        }
        if (!stall) {
            // A count of one shows that the upload was not sent again after the cut.
            QCOMPARE(flood.requests, 1);
            // A guard against a hang only: the server sees the cut once its
            // backlog has drained on a busy machine.
            QTRY_COMPARE_WITH_TIMEOUT(flood.cutByClient, 1, 60000);
        }
    }

    void failureRepliesStoreCookiesUnlessTheyAre401_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("stored");
        QTest::newRow("500 stores") << QByteArray("500 Internal Server Error") << true;
        QTest::newRow("401 does not") << QByteArray("401 Unauthorized") << false;
    }

    void failureRepliesStoreCookiesUnlessTheyAre401()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, stored);
        CannedServer server("HTTP/1.1 " + status +
                            "\r\nSet-Cookie: hint=1; Path=/\r\nContent-Length: 0\r\n\r\n");
        ApiFixture fixture;
        UserClient client(fixture.http, server.url(QString()));
        // logout() throws in both rows, so the jar's content is the only thing that differs. The
        // client shares the fixture's HttpClient, which is how the reply's cookie can reach
        // fixture.jar.
        QVERIFY_THROWS_EXCEPTION(TransportError, testsupport::waitFor(client.logout()));
        const auto cookies = testsupport::waitFor(fixture.jar.loadForRequest(QUrl(server.url())));
        QCOMPARE(cookies.size(), stored ? 1 : 0);
    }

    void bearerAndCookiesReachTheWebApiOnly()
    {
        ApiFixture fixture;
        const QString token = fixture.signIn();
        QVERIFY(!token.isEmpty());
        // The token's entry in the secret store is named after the host, and the cookie files must
        // not contain the token itself.
        const QString entry = fixture.jar.secretName(QUrl(AppSettings::current().apiBase).host());
        QCOMPARE(testsupport::waitFor(fixture.secrets.read(entry)), token);
        QVERIFY2(!fixture.cookieFiles().contains(token.toUtf8()),
                 fixture.cookieFiles().constData());

        testsupport::waitFor(fixture.api.user.getDesktopSetting(_service.demoUserId()));
        QJsonObject headers = lastRequest(_service)["headers"].toObject();
        QCOMPARE(headers["authorization"].toString(), "Bearer " + token);
        QCOMPARE(headers["cookie"].toString(), "accessToken=" + token);

        // A download from the content server carries neither.
        const auto reply = testsupport::waitFor(fixture.api.utility.download(
            _service.contentServer().toString() + "/fonts/Noto-Regular.ttf",
            fixture.dataFolder() + "/fonts/Noto-Regular.ttf"));
        QVERIFY(reply);
        headers = lastRequest(_service, "content")["headers"].toObject();
        QVERIFY(!headers.contains("authorization"));
        QVERIFY(!headers.contains("cookie"));

        // A renewed token, as the sync channel stores it, is the next bearer.
        testsupport::waitFor(fixture.jar.saveFromResponse(
            QUrl(AppSettings::current().apiBase),
            QNetworkCookie::parseCookies("accessToken=renewed; Path=/")));
        // The service did not issue "renewed" and turns the call down, but it logs the request
        // first, and the headers are all that matters here. The logout() below works the same way.
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 testsupport::waitFor(fixture.api.user.autoLogin()));
        headers = lastRequest(_service)["headers"].toObject();
        QCOMPARE(headers["authorization"].toString(), QStringLiteral("Bearer renewed"));
        QCOMPARE(headers["cookie"].toString(), QStringLiteral("accessToken=renewed"));
        QVERIFY(!fixture.cookieFiles().contains("renewed"));

        // Cleared cookies: neither header.
        testsupport::waitFor(fixture.jar.deleteAll());
        QVERIFY_THROWS_EXCEPTION(TransportError, testsupport::waitFor(fixture.api.user.logout()));
        headers = lastRequest(_service)["headers"].toObject();
        QVERIFY(!headers.contains("authorization"));
        QVERIFY(!headers.contains("cookie"));
    }

    void idsTravelAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "5f0c2a1b"
                               << "/pages/5f0c2a1b";
        QTest::newRow("slash, query, space") << "a/b?c d#e"
                                             << "/pages/a%2Fb%3Fc%20d%23e";
        // Dots are not changed by percent-encoding, so ".." would still mean the parent folder in
        // a path. The id is refused instead, and the empty path column marks that case.
        QTest::newRow("parent") << ".."
                                << "";
        QTest::newRow("non-ASCII") << "页"
                                   << "/pages/%E9%A1%B5";
    }

    void idsTravelAsOnePathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        ApiFixture fixture;
        fixture.signIn();
        // Drops the sign-in request from the log, so that an empty log below means that the page
        // request was not sent.
        QVERIFY(_service.clearRequests());
        if (path.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FormatError, testsupport::waitFor(fixture.api.page.get(id)));
            QVERIFY(_service.requests().isEmpty());
            return;
        }
        const auto reply = testsupport::waitFor(fixture.api.page.get(id));
        QCOMPARE(reply.response.statusCode, 200);
        QCOMPARE(lastRequest(_service)["path"].toString(), path);
    }
};

// Provides a QCoreApplication without a GUI; sockets and coroutines need its event loop. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestApiDataSource)
#include "tst_api_data_source.moc"
