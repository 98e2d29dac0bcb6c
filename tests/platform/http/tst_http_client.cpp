/*
 * Sends requests through HttpClient to servers on the loopback address and checks both what the
 * caller gets and what the interceptors are shown. StandInService is started once and reset before
 * every test, and can be told to fail in chosen ways; CannedServer takes over where a test needs
 * exact reply bytes or the raw request. testsupport::waitFor runs a send to its end and returns
 * its reply or throws its error, so failures are read in catch blocks. The hooks write through
 * plain pointers into locals of the test, so no request may still be running when those locals go.
 */
#include "platform/http/http_client.h"

#include "canned_server.h"
#include "support/stand_in_service.h"
#include "support/task_wait.h"

#include <QBuffer>
#include <QTest>

using testsupport::StandInService;

namespace {

// Records each step into a shared log; optionally ends one chain early.
class RecordingHook : public HttpInterceptor {
  public:
    // The log is borrowed and shared by several hooks, which is what makes their order relative to
    // each other visible in one list. It must outlive the requests.
    RecordingHook(QString name, QStringList* log) : _name(std::move(name)), _log(log) {}
    // Left empty, the hook passes every failure on. A test may set it after the client has taken
    // the hook, to change the turn between two requests.
    std::function<HttpTurn(HttpFailure*)> onErrorTurn;

    QCoro::Task<HttpTurn> onRequest(HttpRequest*) override
    {
        _log->append(_name + QStringLiteral(":request"));
        co_return HttpTurn::pass();
    }
    QCoro::Task<HttpTurn> onResponse(HttpRawResponse*) override
    {
        _log->append(_name + QStringLiteral(":response"));
        co_return HttpTurn::pass();
    }
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override
    {
        _log->append(_name + QStringLiteral(":error"));
        // The test for an empty function is needed because calling an empty std::function throws
        // std::bad_function_call, which would replace the failure being handled.
        co_return onErrorTurn ? onErrorTurn(failure) : HttpTurn::pass();
    }

  private:
    QString _name;
    QStringList* _log;
};

HttpRequest get(const QString& url)
{
    return HttpRequest{.method = "GET", .url = QUrl(url)};
}

// Keeps a copy of the failure that the error hooks are shown.
struct FailureSpy : HttpInterceptor {
    // Owned by the test, which reads it once the request is over. Still empty then means that no
    // failure reached this hook.
    std::optional<HttpFailure>* seen;
    explicit FailureSpy(std::optional<HttpFailure>* seen) : seen(seen) {}
    QCoro::Task<HttpTurn> onError(HttpFailure* failure) override
    {
        *seen = *failure;
        // Passing leaves the failure as it was, so the caller still gets the HttpError that the
        // test goes on to check.
        co_return HttpTurn::pass();
    }
};

// Announces the true size of the body, so a body of 1024 bytes is sent with "Content-Length:
// 1024". The rows about the cap in boundedReplies_data depend on that figure being exact.
QByteArray jsonReply(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

    StandInService _service;

    QString content(const QString& path) const
    {
        return _service.contentServer().toString() + path;
    }

  private slots:
    // When this check fails, Qt Test runs none of the test functions, so a service that did not
    // start is reported once with its reason.
    void initTestCase() { QVERIFY2(_service.start(), qPrintable(_service.errorString())); }
    // Qt Test calls this before each test function and before each data row, so a failure injected
    // for one row is not meant to reach the next.
    void init() { QVERIFY(_service.reset()); }

    void hooksRunInOrderAndEndTheirChain()
    {
        HttpClient client;
        QStringList log;
        // The client owns the hook once it is added; this plain pointer is kept to set onErrorTurn
        // later and is valid as long as the client lives.
        auto* second = new RecordingHook(QStringLiteral("2"), &log);
        client.addInterceptor(std::make_unique<RecordingHook>(QStringLiteral("1"), &log));
        client.addInterceptor(std::unique_ptr<HttpInterceptor>(second));
        client.addInterceptor(std::make_unique<RecordingHook>(QStringLiteral("3"), &log));

        const HttpRawResponse ok =
            testsupport::waitFor(client.send(get(content("/sound/rain.mp3"))));
        QCOMPARE(ok.status, 200);
        // Replies pass the hooks in the order they were added, the same as requests, not in
        // reverse.
        QCOMPARE(log, QStringList({"1:request", "2:request", "3:request", "1:response",
                                   "2:response", "3:response"}));

        // A failure passes every error hook, and the caller gets the error.
        log.clear();
        try {
            testsupport::waitFor(client.send(get(content("/missing"))));
            QFAIL("a 404 reply is a failure");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 404);
        }
        QCOMPARE(log, QStringList({"1:request", "2:request", "3:request", "1:error", "2:error",
                                   "3:error"}));

        // A rejection skips the rest of the chain and fails with its error.
        log.clear();
        // From here the second hook ends the error chain, while the first and third still pass.
        second->onErrorTurn = [](HttpFailure*) {
            return HttpTurn::reject(std::make_exception_ptr(std::logic_error("rejected")));
        };
        // The exception must arrive with the type the hook gave it, not wrapped in an HttpError.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 testsupport::waitFor(client.send(get(content("/missing")))));
        // The first three entries are the request hooks, which run as before. What follows stops
        // at the second hook: "3:error" is missing because the rejection ended the chain.
        QCOMPARE(log.mid(3), QStringList({"1:error", "2:error"}));

        // A resolution answers the caller with its reply instead.
        second->onErrorTurn = [](HttpFailure*) {
            // The service answers this path with 404, so a status of 299 can only have come from
            // the hook.
            return HttpTurn::resolve(HttpRawResponse{.status = 299});
        };
        QCOMPARE(testsupport::waitFor(client.send(get(content("/missing")))).status, 299);
    }

    // The kind and answered columns are read for failing rows only, so their values in the "200"
    // row are fillers.
    void statusDecidesSuccess_data()
    {
        QTest::addColumn<QString>("mode"); // injected failure, or "" for none
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        // Whether the server answered: a whole reply, though an error.
        QTest::addColumn<bool>("answered");
        // The kinds are stored as int so that QCOMPARE can print them when a row fails.
        const int status = int(HttpFailure::Kind::status);
        const int connection = int(HttpFailure::Kind::connection);
        const int unreadable = int(HttpFailure::Kind::unreadable);
        QTest::newRow("200") << ""
                             << "/sound/rain.mp3" << true << 200 << 0 << true;
        QTest::newRow("404 with a body") << ""
                                         << "/nothing" << false << 404 << status << true;
        QTest::newRow("500") << "500"
                             << "/sound/rain.mp3" << false << 500 << status << true;
        QTest::newRow("503 from a gateway, the server down")
            << "503"
            << "/sound/rain.mp3" << false << 503 << status << false;
        // The status line did arrive, so the failure keeps status 200 although its kind is
        // connection. Status alone therefore does not tell success from failure.
        QTest::newRow("cut after the status line")
            << "cut"
            << "/sound/rain.mp3" << false << 200 << connection << false;
        // The reply is whole and its status is 200, so the server counts as having answered; the
        // body is what fails it.
        QTest::newRow("claims JSON, is not")
            << "notJson"
            << "/sound/rain.mp3" << false << 200 << unreadable << true;
    }

    void statusDecidesSuccess()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(bool, succeeds);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(bool, answered);
        // A new mode in the data needs an entry here: looking up a missing key in a const QMap
        // gives a default Failure value instead of an error.
        const QMap<QString, StandInService::Failure> modes{
            {"500", StandInService::Failure::ServerError},
            {"503", StandInService::Failure::Unavailable},
            {"cut", StandInService::Failure::Cut},
            {"notJson", StandInService::Failure::NotJson}};
        // A cut is injected for every try, so that a repeated try is cut as well and cannot turn
        // the row into a success. The other modes are used up by one request.
        if (!mode.isEmpty())
            QVERIFY(_service.injectFailure(modes[mode],
                                           mode == u"cut" ? StandInService::everyTry : 1, path,
                                           QStringLiteral("content")));

        HttpClient client;
        std::optional<HttpFailure> seen;
        client.addInterceptor(std::make_unique<FailureSpy>(&seen));
        try {
            const HttpRawResponse reply = testsupport::waitFor(client.send(get(content(path))));
            // Reaching this line means that send returned a reply, so a row that expects a failure
            // stops here.
            QVERIFY(succeeds);
            QCOMPARE(reply.status, status);
            QVERIFY(!seen);
        } catch (const HttpError& error) {
            QVERIFY(!succeeds);
            QCOMPARE(error.status(), status);
            QVERIFY(seen);
            QCOMPARE(int(seen->kind), kind);
            QCOMPARE(seen->answered, answered);
            QCOMPARE(error.answered(), answered);
            // Each failing row of this test got at least a status line, so a response is present.
            // In stalledRequestFailsAsNoConnection there is none.
            QCOMPARE(seen->response->status, status);
            QVERIFY(!QByteArray(error.what()).contains("content"));
        }
    }

    void noReplyIsAConnectionFailure()
    {
        // Listening without a port lets the system choose a free one. Closing the server again
        // leaves a port on which nothing is expected to listen.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port has to be read before close(), after which serverPort() returns 0.
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/?token=secret").arg(closed.serverPort());
        closed.close();
        HttpClient client;
        try {
            testsupport::waitFor(client.send(get(url)));
            QFAIL("nothing listens");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 0);
            QVERIFY(!error.answered());
            // The query of the URL carries a token, and error texts tend to end up in logs, so the
            // message must not repeat it.
            QVERIFY2(!QByteArray(error.what()).contains("secret"), error.what());
        }
    }

    // Replies that would take the program down are failures of the request,
    // shown to the hooks like any other. `kind` -1: the reply is taken.
    void boundedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toSink");
        const qint64 standard = HttpClientOptions::kDefaultMaxReplyBytes;
        const int connection = int(HttpFailure::Kind::connection);
        // 200 KB of brackets: a recursive copy of that value overflows the stack.
        const int depth = 100000;
        // Runs with the default cap, and the expected kind is unreadable rather than connection:
        // the depth is what refuses this reply, not its 200,000 bytes.
        QTest::newRow("nested 100,000 deep")
            << jsonReply(QByteArray(depth, '[') + QByteArray(depth, ']')) << standard
            << int(HttpFailure::Kind::unreadable) << 200 << false;
        // Two quotes and 1022 letters make 1024 bytes, exactly the cap used below. The space added
        // in the next row makes 1025 and is still valid JSON, so only the size can refuse it.
        const QByteArray text = '"' + QByteArray(1022, 'x') + '"';
        // Without a Content-Length the body ends when the connection closes, so the excess shows
        // only by counting bytes as they arrive: 4096 against a cap of 1024.
        const QByteArray unannounced =
            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(4096, 'x');
        for (const bool toSink : {false, true}) {
            const char* where = toSink ? ", to a sink" : "";
            QTest::addRow("at the cap%s", where)
                << jsonReply(text) << qint64(1024) << -1 << 200 << toSink;
            QTest::addRow("announced past the cap%s", where)
                << jsonReply(text + ' ') << qint64(1024) << connection << 200 << toSink;
            QTest::addRow("past the cap, unannounced%s", where)
                << unannounced << qint64(1024) << connection << 200 << toSink;
        }
    }

    void boundedReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, maxBytes);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, toSink);
        CannedServer server(reply);
        HttpClient client({.maxReplyBytes = maxBytes});
        std::optional<HttpFailure> seen;
        client.addInterceptor(std::make_unique<FailureSpy>(&seen));
        QByteArray written;
        QBuffer sink(&written);
        QVERIFY(sink.open(QIODevice::WriteOnly));
        try {
            const HttpRawResponse taken =
                testsupport::waitFor(client.send(get(server.url()), toSink ? &sink : nullptr));
            QCOMPARE(kind, -1);
            // A reply of exactly the cap must arrive whole, in the sink if one was given and
            // otherwise in the reply's own bytes.
            QCOMPARE(toSink ? written.size() : taken.bytes.size(), maxBytes);
        } catch (const HttpError& error) {
            QVERIFY2(kind != -1, error.what());
            QCOMPARE(error.status(), status);
            QVERIFY(seen);
            QCOMPARE(int(seen->kind), kind);
            // Too much is still the server's answer.
            QVERIFY(seen->answered);
            // A refused reply may already have put its beginning into the sink, but no more than
            // the cap. Without a sink this is 0.
            QVERIFY(written.size() <= maxBytes);
        }
    }

    // A server that takes the request and never answers: the request ends
    // like one that found nothing listening, through the error hooks.
    void stalledRequestFailsAsNoConnection()
    {
        QVERIFY(_service.injectFailure(StandInService::Failure::Stall, 1, "/sound/rain.mp3",
                                       QStringLiteral("content")));
        // The short limit keeps the test quick; the stall is injected for one try, so the request
        // at the end finds the service working.
        HttpClient client({.stallTimeoutMs = 300});
        std::optional<HttpFailure> seen;
        client.addInterceptor(std::make_unique<FailureSpy>(&seen));
        try {
            testsupport::waitFor(client.send(get(content("/sound/rain.mp3"))));
            QFAIL("nothing answers");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 0);
            QVERIFY(!error.answered());
        }
        QVERIFY(seen);
        QCOMPARE(int(seen->kind), int(HttpFailure::Kind::connection));
        QVERIFY(!seen->response);
        QVERIFY(!seen->answered);
        // The next request is answered as usual.
        QCOMPARE(testsupport::waitFor(client.send(get(content("/sound/rain.mp3")))).status, 200);
    }

    // The two servers differ in their port. The first would record any request that followed the
    // Location header, and the authorization header would have gone along with it.
    void redirectsAreNotFollowed()
    {
        CannedServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        CannedServer redirect("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url().toLatin1() +
                              "\r\nContent-Length: 0\r\n\r\n");
        HttpClient client;
        HttpRequest request = get(redirect.url());
        request.setHeader("authorization", "Bearer secret");
        try {
            testsupport::waitFor(client.send(request));
            QFAIL("a redirect is not a success");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 302);
        }
        QCOMPARE(redirect.requests.size(), 1);
        QVERIFY(elsewhere.requests.isEmpty());
    }

    void qtKeepsNoCookiesOfItsOwn()
    {
        CannedServer server("HTTP/1.1 200 OK\r\nSet-Cookie: accessToken=secret; Path=/\r\n"
                            "Content-Length: 0\r\n\r\n");
        HttpClient client;
        testsupport::waitFor(client.send(get(server.url())));
        testsupport::waitFor(client.send(get(server.url())));
        // Checked before requests[1] is read, since indexing past the end of a QList is undefined.
        QCOMPARE(server.requests.size(), 2);
        // The first reply set a cookie for this host and path, so a jar inside Qt's network access
        // would have sent it back here.
        QVERIFY2(!server.requests[1].toLower().contains("cookie:"), server.requests[1].constData());
    }

    void mapBodiesTravelAsJson()
    {
        CannedServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                            "Content-Length: 11\r\n\r\n{\"a\":[1,2]}");
        HttpClient client;
        // The method is given in lower case on purpose: the request line must still begin with
        // "POST ".
        HttpRequest request{.method = "post", .url = QUrl(server.url())};
        // ordered_json keeps keys in the order they were added, so "b" has to be sent before "a".
        // A map that sorts its keys would fail the last check.
        request.body = nlohmann::ordered_json{{"b", 1}, {"a", "x"}};
        const HttpRawResponse reply = testsupport::waitFor(client.send(request));
        QVERIFY(reply.data == nlohmann::ordered_json::parse(R"({"a":[1,2]})"));
        const QByteArray sent = server.requests[0];
        QVERIFY(sent.startsWith("POST "));
        QVERIFY(sent.contains("application/json"));
        // CannedServer records a request once its head and the announced number of body bytes are
        // in, so the body is complete here and ends the text.
        QVERIFY(sent.endsWith(R"({"b":1,"a":"x"})"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
