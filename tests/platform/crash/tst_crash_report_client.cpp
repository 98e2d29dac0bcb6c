#include "platform/crash/crash_report_client.h"

#include "platform/crash/envelope_receiver.h"
#include "support/hostile_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

struct Envelope {
    QJsonObject header;
    QJsonObject itemHeader;
    QByteArray payload;
    QJsonObject event;
};

// Splits a body into its three lines the way the service does: the item
// header's length, not a newline, says where the payload ends.
Envelope parseEnvelope(const QByteArray& body)
{
    Envelope e;
    const qsizetype first = body.indexOf('\n');
    const qsizetype second = body.indexOf('\n', first + 1);
    e.header = QJsonDocument::fromJson(body.left(first)).object();
    e.itemHeader = QJsonDocument::fromJson(body.mid(first + 1, second - first - 1)).object();
    e.payload = body.mid(second + 1, e.itemHeader.value(u"length").toInteger());
    e.event = QJsonDocument::fromJson(e.payload).object();
    return e;
}

} // namespace

class TestCrashReportClient : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { CrashReportClient::close(); }

    void parsesEndpoint_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");

        QTest::newRow("with port")
            << "http://abc@127.0.0.1:9000/42" << true << "http://127.0.0.1:9000/api/42/envelope/"
            << "abc";
        QTest::newRow("default https port") << "https://k1@sentry.example.com/5" << true
                                            << "https://sentry.example.com:443/api/5/envelope/"
                                            << "k1";
        QTest::newRow("path before project") << "https://k@host.example/prefix/7" << true
                                             << "https://host.example:443/prefix/api/7/envelope/"
                                             << "k";
        QTest::newRow("no key") << "https://host.example/7" << false << ""
                                << "";
        QTest::newRow("no project") << "https://k@host.example/" << false << ""
                                    << "";
        QTest::newRow("not http") << "ftp://k@host.example/7" << false << ""
                                  << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("not a url") << "just words" << false << ""
                                   << "";
    }

    void parsesEndpoint()
    {
        QFETCH(QString, dsn);
        QFETCH(bool, valid);
        const auto endpoint = CrashReportClient::Endpoint::parse(dsn);
        QCOMPARE(endpoint.has_value(), valid);
        if (!valid)
            return;
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(endpoint->envelopeUrl.toString(), url);
        QCOMPARE(endpoint->publicKey, key);
    }

    void secretKeyOfOldEndpointStaysOutOfEnvelope()
    {
        const auto endpoint = CrashReportClient::Endpoint::parse(
            QStringLiteral("https://pub:secretpart@host.example/3"));
        QVERIFY(endpoint);
        const QByteArray body = CrashReportClient::buildEnvelope(
            *endpoint, QStringLiteral("1.0"), QStringLiteral("0123456789abcdef0123456789abcdef"),
            {QStringLiteral("Error"), QStringLiteral("x")}, std::nullopt);
        QVERIFY(!body.contains("secretpart"));
        QCOMPARE(parseEnvelope(body).header.value(u"dsn").toString(),
                 QStringLiteral("https://pub@host.example/3"));
    }

    void postsEnvelopeToService()
    {
        EnvelopeReceiver receiver;
        CrashReportClient::init(receiver.dsn(), QStringLiteral("1.2.3"));
        QVERIFY(CrashReportClient::isEnabled());

        CrashReportClient::captureException(
            {QStringLiteral("DatabaseError"), QStringLiteral("insert refused for 文档 ✓")},
            QStringLiteral("#0 PageReposityImpl::create\n#1 main"));
        QTRY_COMPARE(receiver.requests.size(), 1);

        const ReceivedRequest& r = receiver.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/api/7/envelope/"));
        QCOMPARE(r.headers.value("x-sentry-auth"),
                 QByteArray("Sentry sentry_version=7, sentry_key=pubkey42, "
                            "sentry_client=penmoor/1.2.3"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-sentry-envelope"));
        QVERIFY(!r.headers.contains("cookie"));

        const Envelope e = parseEnvelope(r.body);
        const QString eventId = e.header.value(u"event_id").toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(eventId).hasMatch());
        QCOMPARE(e.header.value(u"dsn").toString(), receiver.dsn());
        QVERIFY(!e.header.value(u"sent_at").toString().isEmpty());
        QCOMPARE(e.itemHeader.value(u"type").toString(), QStringLiteral("event"));
        QCOMPARE(e.itemHeader.value(u"length").toInteger(), e.payload.size());
        QVERIFY(!e.event.isEmpty());

        QCOMPARE(e.event.value(u"event_id").toString(), eventId);
        QCOMPARE(e.event.value(u"platform").toString(), QStringLiteral("native"));
        QCOMPARE(e.event.value(u"level").toString(), QStringLiteral("error"));
        QCOMPARE(e.event.value(u"release").toString(), QStringLiteral("1.2.3"));
        QVERIFY(!e.event.value(u"timestamp").toString().isEmpty());
        const QJsonObject exception =
            e.event.value(u"exception").toObject().value(u"values").toArray().at(0).toObject();
        QCOMPARE(exception.value(u"type").toString(), QStringLiteral("DatabaseError"));
        QCOMPARE(exception.value(u"value").toString(), QStringLiteral("insert refused for 文档 ✓"));
        QCOMPARE(e.event.value(u"extra").toObject().value(u"stack_trace").toString(),
                 QStringLiteral("#0 PageReposityImpl::create\n#1 main"));
    }

    void secretsInErrorNeverReachService()
    {
        EnvelopeReceiver receiver;
        CrashReportClient::init(receiver.dsn(), QStringLiteral("1.0"));
        CrashReportClient::captureException(
            {QStringLiteral("HttpError"),
             QStringLiteral("POST http://127.0.0.1:1/api/login?token=tok-77aa failed: "
                            "{\"username\":\"ann\",\"password\":\"hunter2\",\"sign\":\"d1g35t\"}")},
            QStringLiteral("Authorization: Bearer tok-77aa\nCookie: accessToken=tok-77aa"));
        QTRY_COMPARE(receiver.requests.size(), 1);

        const QByteArray body = receiver.requests.first().body;
        for (const char* secret : {"tok-77aa", "hunter2", "d1g35t"})
            QVERIFY2(!body.contains(secret), secret);
        // What failed is still told.
        QVERIFY(body.contains("/api/login"));
        QVERIFY(body.contains("ann"));
    }

    void dropsReportsWhenOff()
    {
        EnvelopeReceiver receiver;
        CrashReportClient::init(QString(), QStringLiteral("1.0"));
        QVERIFY(!CrashReportClient::isEnabled());
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("dropped")},
                                            std::nullopt);
        CrashReportClient::init(receiver.dsn(), QStringLiteral("1.0"));
        CrashReportClient::close();
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("dropped")},
                                            std::nullopt);

        // Only a report sent while the client is on arrives.
        CrashReportClient::init(receiver.dsn(), QStringLiteral("1.0"));
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("sent")},
                                            std::nullopt);
        QTRY_COMPARE(receiver.requests.size(), 1);
        QVERIFY(receiver.requests.first().body.contains("sent"));
    }

    void unreachableServiceIsSwallowed()
    {
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closedPort = probe.serverPort();
        }
        CrashReportClient::init(QStringLiteral("http://k@127.0.0.1:%1/1").arg(closedPort),
                                QStringLiteral("1.0"));
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("lost")},
                                            std::nullopt);
        // The refused connection is handled inside the event loop and goes
        // nowhere; a report after it still works.
        QTest::qWait(100);
        EnvelopeReceiver receiver;
        CrashReportClient::init(receiver.dsn(), QStringLiteral("1.0"));
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("after")},
                                            std::nullopt);
        QTRY_COMPARE(receiver.requests.size(), 1);
    }

    // A report's request keeps the web API client's limits: a service that
    // takes it and never answers is left after the stall time, one that
    // answers without end is cut off at the reply cap.
    void reportsKeepTheClientLimits_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("the service stalls") << true;
        QTest::newRow("the service answers without end") << false;
    }
    void reportsKeepTheClientLimits()
    {
        QFETCH(bool, stall);
        using testsupport::HostileServer;
        HostileServer service(stall ? HostileServer::Mode::stall : HostileServer::Mode::flood);
        if (stall)
            CrashReportClient::init(service.dsn(), QStringLiteral("1.0"), 200);
        else
            CrashReportClient::init(service.dsn(), QStringLiteral("1.0"));
        CrashReportClient::captureException({QStringLiteral("E"), QStringLiteral("x")},
                                            std::nullopt);
        // A guard against a hang only: 32 MiB go through one busy event loop.
        QTRY_COMPARE_WITH_TIMEOUT(service.cutByClient, 1, 60000);
        QCOMPARE(service.requests, 1);
        if (!stall)
            QVERIFY(service.sent < 80LL * 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestCrashReportClient)
#include "tst_crash_report_client.moc"
