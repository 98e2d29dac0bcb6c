// The Socket.IO client against a server on the real socket.io package.
#include "platform/socketio/socketio_socket.h"

#include "support/socketio_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using socketio::Json;
using socketio::Socket;
using testsupport::SocketIoFixture;

namespace {

// Characters that a query must carry encoded, and a text to look for.
const QString secretToken = QStringLiteral("tok+en/with&odd=chars ü#?SECRET");
// Plain letters that percent-encoding leaves as they are, so a search finds a leaked token in its
// raw and in its encoded form.
const QString tokenMarker = QStringLiteral("SECRET");

// Retries follow after 1 ms and without jitter, so that tests which wait for a second or third
// attempt stay quick and even.
socketio::SocketOptions quickOptions(QList<std::pair<QString, QString>> query = {})
{
    socketio::SocketOptions options;
    options.query = std::move(query);
    options.reconnectionDelayMs = 1;
    options.reconnectionDelayMaxMs = 1;
    options.randomizationFactor = 0;
    return options;
}

// Anything but a string becomes an empty text, so a handler that gets an unexpected argument fails
// a comparison instead of throwing.
QString text(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Comparing the dumped text and not the values makes the order of members count.
QByteArray dumped(const Json& value)
{
    return socketio::dump(value);
}

// Records every reserved event and the events a test names.
struct Recorder {
    QStringList connectErrors;
    QStringList disconnects;
    int connects = 0;
    int timeouts = 0;
    QList<std::pair<QString, QByteArray>> events;

    // The handlers keep a pointer to this recorder, so it must not be copied or moved once
    // attached. Attach before open(), or early events are missed.
    void attach(Socket& socket, const QStringList& names = {})
    {
        socket.on(QStringLiteral("connect"), [this](const Json&) { ++connects; });
        socket.on(QStringLiteral("connect_error"),
                  [this](const Json& arg) { connectErrors.append(text(arg)); });
        socket.on(QStringLiteral("connect_timeout"), [this](const Json&) { ++timeouts; });
        socket.on(QStringLiteral("disconnect"),
                  [this](const Json& arg) { disconnects.append(text(arg)); });
        // The name is captured by value, as the list may be a temporary of the caller. An event
        // that is not listed here leaves no trace.
        for (const QString& name : names)
            socket.on(name, [this, name](const Json& arg) { events.append({name, dumped(arg)}); });
    }
    int count(const QString& name) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const auto& event) { return event.first == name; }));
    }
};

bool waitUntil(const std::function<bool()>& done)
{
    return SocketIoFixture::waitUntil(done);
}

// In the order in which the server recorded them, which is what the queueing tests compare.
QStringList eventNames(const SocketIoFixture& server)
{
    QStringList names;
    for (const QJsonObject& record : server.records(QStringLiteral("event")))
        names.append(record.value(QStringLiteral("event")).toString());
    return names;
}

// Every log line of a test, to look for the token in.
QStringList* capturedLines = nullptr;
QtMessageHandler previousHandler = nullptr;

// Qt takes a plain function as message handler, which can't carry state, so the list and the
// former handler are reached through globals. Lines are passed on, and the test's normal output
// stays complete.
void captureLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Captures log lines for as long as it lives. Only one may exist at a time, since a second would
// take over the globals and make captureLine its own previous handler, which would then call
// itself without end.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureLine);
        // Debug lines are switched on because they too must keep the token out. With them off, the
        // search would see only part of what the client can log.
        QLoggingCategory::setFilterRules(QStringLiteral("penmoor.socketio.debug=true"));
    }
    ~LogCapture()
    {
        // The handler goes back first, and only then is the pointer cleared, so no line is added
        // to a list that is about to be destroyed.
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
        QLoggingCategory::setFilterRules(QStringLiteral("penmoor.socketio.debug=false"));
    }
};

// A server and one socket connected to it, watched by a recorder.
struct Session {
    // Members are destroyed from the last to the first: the recorder, then the socket, then the
    // server it talked to.
    SocketIoFixture server;
    std::shared_ptr<Socket> socket;
    Recorder seen;

    // Returns a bool because QVERIFY can't be used in a function that returns a value; callers
    // wrap the call in QVERIFY. False means that the server did not start or that no connect came
    // in time.
    bool begin(const QStringList& names = {}, socketio::SocketOptions options = quickOptions())
    {
        if (!server.start()) {
            qWarning() << server.errorString();
            return false;
        }
        socket = Socket::create(server.syncAddress(), std::move(options));
        seen.attach(*socket, names);
        socket->open();
        return SocketIoFixture::waitUntil([this] { return seen.connects == 1; });
    }
};

} // namespace

class TestSocketIo : public QObject {
    Q_OBJECT

  private slots:
    // A frame starts with 4, the Engine.IO type of a message, followed by the Socket.IO type. In
    // 42/sync,12["pull",{}] the 2 is an event, /sync, the namespace with its comma, 12 the ack id,
    // and the rest the data.
    void encodesPackets_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<qint64>("id"); // -1: none
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("connect") << 0 << "/sync" << qint64(-1) << QByteArray()
                                 << QByteArray("40/sync,");
        // The root namespace is not written out, and no comma follows, so the whole frame is 40.
        QTest::newRow("connect, root")
            << 0 << "/" << qint64(-1) << QByteArray() << QByteArray("40");
        QTest::newRow("disconnect")
            << 1 << "/sync" << qint64(-1) << QByteArray() << QByteArray("41/sync,");
        // The members are in no alphabetical order on purpose: a JSON type that sorts its keys
        // would turn z, a, m into a, m, z and fail here.
        QTest::newRow("event keeps member order")
            << 2 << "/sync" << qint64(-1) << QByteArray(R"(["push",{"z":1,"a":[],"m":"x"}])")
            << QByteArray(R"(42/sync,["push",{"z":1,"a":[],"m":"x"}])");
        QTest::newRow("event with ack id")
            << 2 << "/sync" << qint64(12) << QByteArray(R"(["pull",{}])")
            << QByteArray(R"(42/sync,12["pull",{}])");
    }
    void encodesPackets()
    {
        QFETCH(int, type);
        QFETCH(QString, nsp);
        QFETCH(qint64, id);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        socketio::Packet packet{.type = socketio::PacketType(type), .nsp = nsp};
        // A negative id and empty data leave the fields unset, so that the encoder's way of
        // omitting them is tested, not that of writing an empty value.
        if (id >= 0)
            packet.id = id;
        if (!data.isEmpty())
            packet.data = Json::parse(data.toStdString());
        QCOMPARE(socketio::encode(packet), frame);
        // And back, without the Engine.IO type.
        const socketio::Decoded decoded = socketio::decode(QByteArrayView(frame).sliced(1));
        QVERIFY2(decoded.packet, qPrintable(decoded.error));
        // Encoding the decoded packet again and comparing frames checks type, namespace, id and
        // data in one step.
        QCOMPARE(socketio::encode(*decoded.packet), frame);
    }

    // These texts come without the leading Engine.IO type, as decode() expects them. The rows
    // marked false must be refused with an error and without a packet.
    void decodesPackets_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("connect ack") << QByteArray(R"(0/sync,{"sid":"abc"})") << true;
        QTest::newRow("connect error") << QByteArray(R"(4/sync,{"message":"no"})") << true;
        QTest::newRow("ack") << QByteArray(R"(3/sync,7[{"ok":true}])") << true;
        QTest::newRow("event without arg") << QByteArray(R"(2/sync,["ping"])") << true;
        QTest::newRow("not JSON") << QByteArray(R"(2/sync,["pulled",{)") << false;
        QTest::newRow("event not an array") << QByteArray(R"(2/sync,{"a":1})") << false;
        // The first element of an event is its name and has to be a string; a number in its place
        // is refused although the array is valid JSON.
        QTest::newRow("event without a name") << QByteArray(R"(2/sync,[1,2])") << false;
        QTest::newRow("empty event") << QByteArray(R"(2/sync,[])") << false;
        QTest::newRow("connect not an object") << QByteArray(R"(0/sync,[1])") << false;
        // Without an id there is no telling which callback an acknowledgement belongs to.
        QTest::newRow("ack without id") << QByteArray(R"(3/sync,[1])") << false;
        // Type 5 is an event with binary attachments. The client does not take these, even when
        // the packet announces them correctly.
        QTest::newRow("binary") << QByteArray(R"(51-/sync,["a",{"_placeholder":true,"num":0}])")
                                << false;
        QTest::newRow("unknown type") << QByteArray("9") << false;
        // The number does not fit in 64 bits. It must be refused and not wrap round to some other
        // callback's id.
        QTest::newRow("id out of range") << QByteArray(R"(3/sync,99999999999999999999[])") << false;
        // The brackets balance, so this is valid JSON 601 arrays deep, refused for its depth
        // alone. Unlimited nesting could exhaust the stack of a recursive parser.
        QTest::newRow("too deep") << QByteArray("2/sync,[\"a\"," + QByteArray(600, '[') +
                                                QByteArray(600, ']') + "]")
                                  << false;
    }
    void decodesPackets()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        const socketio::Decoded decoded = socketio::decode(text);
        // Packet and error exclude each other: a decoded text has a packet and no error, a refused
        // one an error and no packet.
        QCOMPARE(decoded.packet.has_value(), ok);
        QCOMPARE(decoded.error.isEmpty(), ok);
        if (ok)
            QCOMPARE(decoded.packet->nsp, QStringLiteral("/sync"));
    }

    void backoffGrowsWithJitterAndCap()
    {
        // With a factor of 0 the random number has no effect. The wait doubles with each attempt:
        // 1000, 2000, 4000, and then 8000 is cut to the cap of 5000.
        QCOMPARE(socketio::backoffDelay(0, 1000, 5000, 0, 0.3), 1000);
        QCOMPARE(socketio::backoffDelay(1, 1000, 5000, 0, 0.3), 2000);
        QCOMPARE(socketio::backoffDelay(2, 1000, 5000, 0, 0.3), 4000);
        QCOMPARE(socketio::backoffDelay(3, 1000, 5000, 0, 0.3), 5000);
        // Doubling 1000 times goes far beyond an int, so the cap has to hold before the value is
        // converted. Jitter must not lift the wait above the cap either.
        QCOMPARE(socketio::backoffDelay(1000, 1000, 5000, 0.5, 0.99), 5000);
        QCOMPARE(socketio::backoffDelay(5, 0, 0, 0.5, 0.5), 0);
        // Attempt 1 waits 2000 ms before jitter, and a factor of 0.5 may move that by up to 1000
        // ms either way, hence 1000 to 3000. The cap of 100000 is too high to play a part.
        for (double random : {0.0, 0.15, 0.25, 0.55, 0.95}) {
            const int delay = socketio::backoffDelay(1, 1000, 100000, 0.5, random);
            QVERIFY2(delay >= 1000 && delay <= 3000, qPrintable(QString::number(delay)));
        }
        // The jitter moves the wait both ways.
        QVERIFY(socketio::backoffDelay(1, 1000, 100000, 0.5, 0.15) > 2000);
        QVERIFY(socketio::backoffDelay(1, 1000, 100000, 0.5, 0.25) < 2000);
    }

    // Plain ws and http are allowed only to the machine itself, as the query carries a token that
    // would otherwise cross the network readable. With wss and https any host will do.
    void checksAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("ws loopback") << "ws://127.0.0.1:1234/sync" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:1234/sync" << true;
        QTest::newRow("loopback range") << "http://127.8.9.10:1234/sync" << true;
        QTest::newRow("localhost") << "ws://localhost:1234/sync" << true;
        QTest::newRow("ipv6 loopback") << "ws://[::1]:1234/sync" << true;
        QTest::newRow("wss anywhere") << "wss://sync.example.com/sync" << true;
        QTest::newRow("https anywhere") << "https://sync.example.com/sync" << true;
        QTest::newRow("ws elsewhere") << "ws://sync.example.com/sync" << false;
        QTest::newRow("http elsewhere") << "http://sync.example.com/sync" << false;
        QTest::newRow("ws private address") << "ws://192.168.1.5:80/sync" << false;
        // This host begins like a loopback address but is a name that may lead anywhere, so
        // comparing the start of the text would not do.
        QTest::newRow("loopback look-alike") << "ws://127.0.0.1.example.com/sync" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/sync" << false;
        QTest::newRow("no host") << "ws:///sync" << false;
    }
    void checksAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const QUrl url(address);
        // An empty text means that the address is allowed; otherwise the text gives the reason.
        QCOMPARE(Socket::checkAddress(url).isEmpty(), allowed);
        if (allowed)
            return;
        try {
            // The constructor applies the same check and throws, so a socket for a refused address
            // can't come into being. The token is passed in to see that the error does not quote
            // it.
            Socket socket(url, quickOptions({{QStringLiteral("token"), secretToken}}));
            QFAIL("the address was taken");
        } catch (const socketio::Error& error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(!error.message().contains(tokenMarker));
        }
    }

    void engineUrlEncodesTheQueryInOrder()
    {
        // The path of the given address is the namespace and does not appear in the result, which
        // leads to /socket.io/ instead. https becomes wss, and the port stays.
        const QUrl url =
            Socket::engineUrl(QUrl(QStringLiteral("https://sync.example.com:8443/sync")),
                              {{QStringLiteral("userId"), QStringLiteral("u 1")},
                               {QStringLiteral("token"), QStringLiteral("a+b&c=d")}});
        // The protocol's own parameters come first, then the caller's in the given order. The +
        // must become %2B, since a server reads a bare + in a query as a space, and & and = would
        // split the value.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QStringLiteral("wss://sync.example.com:8443/socket.io/"
                                "?EIO=4&transport=websocket&userId=u%201&token=a%2Bb%26c%3Dd"));
    }

    // Open, namespace connect, the query as the service reads it, and events
    // both ways with their members in order.
    void connectsAndExchangesEvents()
    {
        SocketIoFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto socket = Socket::create(server.syncAddress(),
                                     quickOptions({{QStringLiteral("userId"), QStringLiteral("u1")},
                                                   {QStringLiteral("token"), secretToken}}));
        Recorder seen;
        seen.attach(*socket, {QStringLiteral("news")});
        QSignalSpy connected(socket.get(), &Socket::connected);
        socket->open();
        // Waiting on the signal runs the event loop, in which the handshake and the namespace
        // connect take place.
        QVERIFY(connected.wait(20000));
        QCOMPARE(seen.connects, 1);
        QVERIFY(socket->isConnected());
        QVERIFY(!socket->id().isEmpty());

        const QJsonObject connection = server.waitFor(QStringLiteral("connection"));
        const QJsonObject query = connection.value(QStringLiteral("query")).toObject();
        QCOMPARE(query.value(QStringLiteral("userId")).toString(), QStringLiteral("u1"));
        // The server's decoded value equals the original, so each special character survived
        // encoding and decoding.
        QCOMPARE(query.value(QStringLiteral("token")).toString(), secretToken);
        QCOMPARE(query.value(QStringLiteral("EIO")).toString(), QStringLiteral("4"));
        QCOMPARE(query.value(QStringLiteral("transport")).toString(), QStringLiteral("websocket"));
        const QString url = connection.value(QStringLiteral("url")).toString();
        // The raw address is compared only up to the token, whose encoded form the check above has
        // already covered by its decoded value.
        QVERIFY(url.startsWith(
            QStringLiteral("/socket.io/?EIO=4&transport=websocket&userId=u1&token=")));

        // The keys are added out of alphabetical order, and the server reports the argument as
        // text, so a client that sorts members would be found out.
        Json arg = Json::object();
        arg["zeta"] = 1;
        arg["alpha"] = Json::array({1, 2});
        arg["mid"] = "ü";
        socket->send(QStringLiteral("hello"), arg);
        const QJsonObject received = server.waitFor(QStringLiteral("event"));
        QCOMPARE(received.value(QStringLiteral("event")).toString(), QStringLiteral("hello"));
        QCOMPARE(received.value(QStringLiteral("argText")).toString().toUtf8(), dumped(arg));
        QCOMPARE(received.value(QStringLiteral("count")).toInt(), 1);

        const QByteArray sent =
            R"({"timestamp":7,"changes":{"pages":{"deleted":[],"created":[]}},"a":null})";
        QVERIFY(server.emitEvent(QStringLiteral("news"), QString::fromUtf8(sent)));
        QVERIFY(waitUntil([&] { return seen.count(QStringLiteral("news")) == 1; }));
        // Byte for byte what the server sent, with the order of members, the empty arrays and the
        // null intact.
        QCOMPARE(seen.events.front().second, sent);

        // An acknowledgement comes back to its own callback.
        Json acked;
        // acked starts out null, so any other value shows that the callback ran. The arguments of
        // an acknowledgement arrive as an array, here with the server's one object in it.
        socket->send(QStringLiteral("withAck"), Json::object({{"n", 3}}),
                     [&acked](const Json& args) { acked = args; });
        QVERIFY(waitUntil([&] { return !acked.is_null(); }));
        QCOMPARE(dumped(acked), QByteArray(R"([{"event":"withAck","arg":{"n":3}}])"));
        QVERIFY(seen.disconnects.isEmpty());
    }

    // wss checks the server's certificate against the trusted ones, and
    // nothing else lets it through.
    void verifiesTheServersCertificate()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl makes the test certificate and is not on PATH");
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess make;
        make.start(openssl,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        SocketIoFixture server;
        QVERIFY2(server.start({.tlsKeyFile = key, .tlsCertFile = cert}),
                 qPrintable(server.errorString()));
        QCOMPARE(server.syncAddress().scheme(), QStringLiteral("https"));
        auto socket = Socket::create(server.syncAddress(),
                                     quickOptions({{QStringLiteral("token"), secretToken}}));
        Recorder seen;
        seen.attach(*socket);
        socket->open();
        // Two errors and not one: a failed TLS check must not stop the attempts, because the
        // second half of this test relies on a later one.
        QVERIFY(waitUntil([&] { return seen.connectErrors.size() >= 2; }));
        QVERIFY2(seen.connectErrors.front().contains(QStringLiteral("TLS")),
                 qPrintable(seen.connectErrors.front()));
        QVERIFY(!seen.connectErrors.front().contains(tokenMarker));
        QCOMPARE(seen.connects, 0);
        // The server saw no connection, so the client gave up before the address with the token
        // was sent.
        QVERIFY(server.records(QStringLiteral("connection")).isEmpty());

        // Once the certificate is trusted, the next attempt gets through.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(cert);
        // The default applies to the whole process. The socket is neither rebuilt nor reopened
        // here, so this also shows that a later attempt picks up the new default.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const bool connected = waitUntil([&] { return seen.connects == 1; });
        // Restored before the QVERIFY, which returns on failure and would leave the certificate
        // trusted in the tests that follow. That is why the result is kept in a variable.
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY(connected);
        QCOMPARE(server.waitFor(QStringLiteral("connection"))
                     .value(QStringLiteral("query"))
                     .toObject()
                     .value(QStringLiteral("token"))
                     .toString(),
                 secretToken);
    }

    void answersPingsAndNoticesASilentServer()
    {
        SocketIoFixture server;
        // In this protocol version the server sends the pings and the client answers. Pings 50 ms
        // apart give three pongs quickly, while 3000 ms of patience keep a slow machine from being
        // taken for a silent server.
        QVERIFY2(server.start({.pingIntervalMs = 50, .pingTimeoutMs = 3000}),
                 qPrintable(server.errorString()));
        auto socket = Socket::create(server.syncAddress(), quickOptions());
        Recorder seen;
        seen.attach(*socket);
        socket->open();
        QVERIFY(!server.waitFor(QStringLiteral("pong"), 3).isEmpty());
        QVERIFY(socket->isConnected());
        QVERIFY(seen.disconnects.isEmpty());

        // The connection stays open but nothing comes through it any more, so only the client's
        // own timer can notice.
        QVERIFY(server.command({{QStringLiteral("cmd"), QStringLiteral("silence")}}));
        QVERIFY(waitUntil([&] { return !seen.disconnects.isEmpty(); }));
        QCOMPARE(seen.disconnects.front(), QStringLiteral("ping timeout"));
        // Then it comes back on a new connection.
        QVERIFY(!server.waitFor(QStringLiteral("connection"), 2).isEmpty());
        QVERIFY(waitUntil([&] { return seen.connects == 2; }));
    }

    void deliversARefusalAndStays()
    {
        SocketIoFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Set up before the socket opens. The message contains the marker on purpose, as a server
        // may repeat the query it refuses.
        QVERIFY(server.command(
            {{QStringLiteral("cmd"), QStringLiteral("refuse")},
             {QStringLiteral("message"), QStringLiteral("bad token=%1").arg(tokenMarker)}}));
        // Created before the socket so that the lines of the whole connection attempt are
        // searched.
        LogCapture log;
        auto socket = Socket::create(server.syncAddress(),
                                     quickOptions({{QStringLiteral("token"), secretToken}}));
        Recorder seen;
        seen.attach(*socket);
        socket->open();
        QVERIFY(waitUntil([&] { return !seen.connectErrors.isEmpty(); }));
        // The reason still reaches the handler in a readable form, but what follows "token=" has
        // been removed.
        QVERIFY(seen.connectErrors.front().startsWith(QStringLiteral("bad token")));
        QVERIFY(!seen.connectErrors.front().contains(tokenMarker));
        QCOMPARE(seen.connects, 0);
        // The server's word is final: no attempt follows.
        QCOMPARE(socket->state(), Socket::State::closed);
        // Tells an owner that the server answered and said no, unlike a failure to reach it, for
        // which this stays false.
        QVERIFY(socket->wasRefusedByServer());
        for (const QString& line : log.lines)
            QVERIFY2(!line.contains(tokenMarker), qPrintable(line));
    }

    void reportsUnreachableServersAndKeepsTrying()
    {
        // Listening on a free port and closing again gives a port number on which nothing answers.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        LogCapture log;
        auto socket = Socket::create(QUrl(QStringLiteral("http://127.0.0.1:%1/sync").arg(port)),
                                     quickOptions({{QStringLiteral("token"), secretToken}}));
        Recorder seen;
        seen.attach(*socket);
        socket->open();
        QVERIFY(waitUntil([&] { return seen.connectErrors.size() >= 2; }));
        // Nothing answered: no refusal of the server's.
        QVERIFY(!socket->wasRefusedByServer());
        // Ends the attempts, so the lists of messages and log lines read below no longer grow.
        socket->destroy();
        for (const QString& message : seen.connectErrors) {
            // The message must help to find the trouble, so the port has to be in it, but the
            // query must not: even the parameter's name is unwanted.
            QVERIFY2(message.contains(QString::number(port)), qPrintable(message));
            QVERIFY2(!message.contains(tokenMarker), qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral("token")), qPrintable(message));
        }
        // An empty log would pass the loop below without having checked a thing.
        QVERIFY(!log.lines.isEmpty());
        for (const QString& line : log.lines)
            QVERIFY2(!line.contains(tokenMarker), qPrintable(line));
    }

    void timesOutASilentHandshakeAndTriesAgain()
    {
        // Takes the connection and never answers the websocket handshake.
        QTcpServer mute;
        // The accepted connections are kept and never closed. Closing one would give the client an
        // error at once, where the test needs silence.
        QList<QTcpSocket*> accepted;
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        connect(&mute, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* peer = mute.nextPendingConnection())
                accepted.append(peer);
        });
        socketio::SocketOptions options = quickOptions();
        // Short enough for a quick test. The connection itself succeeds, so this limit has to
        // cover the handshake as well and not only reaching the host.
        options.connectTimeoutMs = 200;
        auto socket = Socket::create(
            QUrl(QStringLiteral("http://127.0.0.1:%1/sync").arg(mute.serverPort())), options);
        Recorder seen;
        seen.attach(*socket);
        QSignalSpy timedOut(socket.get(), &Socket::connectTimedOut);
        socket->open();
        QVERIFY(timedOut.wait(20000));
        QCOMPARE(seen.timeouts, 1);
        // The second connection proves that a timeout is followed by another attempt.
        QVERIFY(waitUntil([&] { return accepted.size() >= 2; }));
        socket->destroy();
    }

    void reconnectsAfterTheServerClosesAndFlushesWaitingEvents()
    {
        Session session;
        QVERIFY(session.begin({QStringLiteral("news")}));
        auto& [server, socket, seen] = session;

        // Emits made while the connection is down wait for the next one.
        socket->on(QStringLiteral("disconnect"), [&socket](const Json&) {
            // Both are sent while the connection is down and under one name, so the second
            // replaces the first and only n = 2 goes out after the reconnect.
            socket->send(QStringLiteral("pull"), Json::object({{"n", 1}}));
            socket->send(QStringLiteral("pull"), Json::object({{"n", 2}}));
        });
        QVERIFY(server.command({{QStringLiteral("cmd"), QStringLiteral("close")}}));
        QVERIFY(waitUntil([&] { return seen.connects == 2; }));
        // Exactly one disconnect for one lost connection, with the reason that says that the
        // transport went and not the namespace.
        QCOMPARE(seen.disconnects, QStringList{QStringLiteral("transport close")});
        QVERIFY(!server.waitFor(QStringLiteral("connection"), 2).isEmpty());
        server.waitFor(QStringLiteral("event"));
        // A marker sent last: events arrive in order, so once it is there, everything sent before
        // it has been recorded and a surplus "pull" would show.
        socket->send(QStringLiteral("done"), Json());
        server.waitFor(QStringLiteral("event"), [](const QJsonObject& r) {
            return r.value(QStringLiteral("event")).toString() == u"done";
        });
        QCOMPARE(eventNames(server), (QStringList{QStringLiteral("pull"), QStringLiteral("done")}));
        QCOMPARE(server.records(QStringLiteral("event")).front().value(QStringLiteral("argText")),
                 QStringLiteral(R"({"n":2})"));

        // Handlers belong to the socket and not to the connection, so those added before the break
        // still run.
        QVERIFY(server.emitEvent(QStringLiteral("news"), QStringLiteral("{}")));
        QVERIFY(waitUntil([&] { return seen.count(QStringLiteral("news")) == 1; }));
    }

    void queuesTheNewestEmitOfEachNameUntilConnected()
    {
        SocketIoFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto socket = Socket::create(server.syncAddress(), quickOptions());
        // Of these three, "push" and the second "pull" remain. The newer "pull" does not take the
        // place of the older but goes to the end, so the server gets push 1 and then pull 2.
        socket->send(QStringLiteral("pull"), Json::object({{"n", 1}}));
        socket->send(QStringLiteral("push"), Json::object({{"n", 1}}));
        socket->send(QStringLiteral("pull"), Json::object({{"n", 2}}));
        QSignalSpy connected(socket.get(), &Socket::connected);
        socket->open();
        QVERIFY(connected.wait(20000));
        socket->send(QStringLiteral("done"), Json());
        server.waitFor(QStringLiteral("event"), [](const QJsonObject& r) {
            return r.value(QStringLiteral("event")).toString() == u"done";
        });
        const QList<QJsonObject> events = server.records(QStringLiteral("event"));
        QCOMPARE(eventNames(server), (QStringList{QStringLiteral("push"), QStringLiteral("pull"),
                                                  QStringLiteral("done")}));
        QCOMPARE(events.at(0).value(QStringLiteral("argText")).toString(),
                 QStringLiteral(R"({"n":1})"));
        QCOMPARE(events.at(1).value(QStringLiteral("argText")).toString(),
                 QStringLiteral(R"({"n":2})"));
    }

    // A socket destroyed inside its own handler delivers nothing more, not even
    // the events that were already on their way or its own disconnect.
    void aDestroyedSocketIsSilent()
    {
        SocketIoFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto first = Socket::create(server.syncAddress(), quickOptions());
        // The witness: it gets the same broadcasts as the first socket, and its count shows when
        // all three ticks have been sent out.
        auto second = Socket::create(server.syncAddress(), quickOptions());
        Recorder seenFirst;
        Recorder seenSecond;
        seenFirst.attach(*first, {QStringLiteral("tick")});
        seenSecond.attach(*second, {QStringLiteral("tick")});
        // Added after the recorder's handler for the same event, which has counted the first tick
        // by the time the socket is destroyed here. Hence the expected count of 1 and not 0.
        first->on(QStringLiteral("tick"), [&first](const Json&) { first->destroy(); });
        first->open();
        second->open();
        QVERIFY(waitUntil([&] { return seenFirst.connects == 1 && seenSecond.connects == 1; }));

        QVERIFY(server.emitEvent(QStringLiteral("tick"), QStringLiteral("1")));
        QVERIFY(server.emitEvent(QStringLiteral("tick"), QStringLiteral("2")));
        QVERIFY(server.emitEvent(QStringLiteral("tick"), QStringLiteral("3")));
        QVERIFY(waitUntil([&] { return seenSecond.count(QStringLiteral("tick")) == 3; }));
        // The server learns that the first socket has left, although that socket reports no
        // disconnect to its own handlers.
        server.waitFor(QStringLiteral("disconnect"));
        QCOMPARE(seenFirst.count(QStringLiteral("tick")), 1);
        QVERIFY(seenFirst.disconnects.isEmpty());
        QVERIFY(seenFirst.connectErrors.isEmpty());
        QCOMPARE(first->state(), Socket::State::destroyed);
        // A destroyed socket sends nothing and does not come back.
        first->send(QStringLiteral("late"), Json());
        first->open();
        // Sent by the socket that is still alive. If the "late" event had gone out, the server's
        // list would hold it besides "done".
        second->send(QStringLiteral("done"), Json());
        server.waitFor(QStringLiteral("event"));
        QCOMPARE(eventNames(server), QStringList{QStringLiteral("done")});
        // One connection for each socket. A third would mean that open() had revived the destroyed
        // one.
        QCOMPARE(server.records(QStringLiteral("connection")).size(), 2);

        // Dropping the last owner inside a handler is safe too.
        second->on(QStringLiteral("tick"), [&second](const Json&) { second.reset(); });
        // The handler drops the only shared pointer while the socket is still delivering to it, so
        // the socket has to keep itself alive until the call returns.
        QVERIFY(server.emitEvent(QStringLiteral("tick"), QStringLiteral("4")));
        QVERIFY(waitUntil([&] { return !second; }));
        QVERIFY(!server.waitFor(QStringLiteral("disconnect"), 2).isEmpty());
    }

    void disposeDisconnectsAndDropsHandlers()
    {
        Session session;
        QVERIFY(session.begin({QStringLiteral("news")}));
        auto& [server, socket, seen] = session;

        // The signal is watched because dispose() drops the handlers, and the recorder therefore
        // learns nothing of this disconnect.
        QSignalSpy disconnected(socket.get(), &Socket::disconnected);
        socket->dispose();
        // No wait comes before this: the signal is given within dispose(), not from the event loop
        // later.
        QCOMPARE(disconnected.size(), 1);
        QCOMPARE(disconnected.front().front().toString(), QStringLiteral("io client disconnect"));
        QVERIFY(seen.disconnects.isEmpty());
        QCOMPARE(socket->state(), Socket::State::closed);
        // This reason shows that the client took its leave with a disconnect packet. Simply
        // closing the connection would be reported as a transport fault.
        const QJsonObject gone = server.waitFor(QStringLiteral("disconnect"));
        QCOMPARE(gone.value(QStringLiteral("reason")).toString(),
                 QStringLiteral("client namespace disconnect"));

        // Opened again, it connects, but no handler of before runs.
        QSignalSpy connected(socket.get(), &Socket::connected);
        QSignalSpy events(socket.get(), &Socket::eventReceived);
        socket->open();
        QVERIFY(connected.wait(20000));
        QVERIFY(server.emitEvent(QStringLiteral("news"), QStringLiteral("{}")));
        // The event may have come in while the command to the server was under way, and wait()
        // takes only a new signal, so the list is looked at first.
        QVERIFY(!events.isEmpty() || events.wait(20000));
        // Still 1, from before dispose(): the second connection was signalled but reached no old
        // handler.
        QCOMPARE(seen.connects, 1);
        QCOMPARE(seen.count(QStringLiteral("news")), 0);
    }

    void aServerDisconnectLeavesTheReconnectToTheOwner()
    {
        Session session;
        QVERIFY(session.begin());
        auto& [server, socket, seen] = session;
        QVERIFY(server.command({{QStringLiteral("cmd"), QStringLiteral("kick")}}));
        QVERIFY(waitUntil([&] { return !seen.disconnects.isEmpty(); }));
        QCOMPARE(seen.disconnects.front(), QStringLiteral("io server disconnect"));
        // Unlike a lost transport, a disconnect ordered by the server starts no attempt of the
        // client's own.
        QCOMPARE(socket->state(), Socket::State::closed);
        QVERIFY(socket->wasDisconnectedByServer());

        // Its owner may open it again; a disposed one says nothing more.
        QSignalSpy connected(socket.get(), &Socket::connected);
        socket->open();
        // Cleared by open() itself and not only by the connection that follows, so an owner does
        // not act twice on the same disconnect.
        QVERIFY(!socket->wasDisconnectedByServer());
        QVERIFY(connected.wait(20000));
        QVERIFY(server.command({{QStringLiteral("cmd"), QStringLiteral("kick")}}));
        QVERIFY(waitUntil([&] { return socket->wasDisconnectedByServer(); }));
        socket->dispose();
        // Disposing clears the flag too, so an owner that looks at it later finds no reason to
        // reopen.
        QVERIFY(!socket->wasDisconnectedByServer());
    }

    // A frame the client cannot take drops the connection; the next one works.
    void refusesBadFramesAndRecovers_data()
    {
        // "frame" has the server send the given text as it stands, while "big" asks it for an
        // event of a given size. An empty reason means that the text of the disconnect is not
        // compared.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << "frame"
                                  << R"(42/sync,["news",{)"
                                  << "parse error";
        QTest::newRow("event not an array") << "frame"
                                            << R"(42/sync,{"news":1})"
                                            << "parse error";
        // A single digit that is no Engine.IO type, so it fails one layer below the Socket.IO
        // packets.
        QTest::newRow("unknown engine type") << "frame"
                                             << "9"
                                             << "parse error";
        QTest::newRow("empty frame") << "frame"
                                     << ""
                                     << "parse error";
        // About 4000 characters, far below the limit of 64 KiB set in the test, so it is the depth
        // and not the size that gets it refused.
        QTest::newRow("nested too deep")
            << "frame"
            << QString("42/sync,[\"news\"," + QString(2000, '[') + QString(2000, ']') + "]")
            << "parse error";
        // Here 4 is the message, 5 the binary event and 1 the number of attachments announced. The
        // client drops the connection without waiting for the attachment.
        QTest::newRow("binary packet") << "frame"
                                       << R"(451-/sync,["news",{"_placeholder":true,"num":0}])"
                                       << "parse error";
        QTest::newRow("oversized") << "big" << QString() << QString();
    }
    void refusesBadFramesAndRecovers()
    {
        QFETCH(QString, command);
        QFETCH(QString, frame);
        QFETCH(QString, reason);
        socketio::SocketOptions options = quickOptions();
        // The "big" row asks for 100 KiB against this limit of 64 KiB. The other rows stay well
        // under it.
        options.maxPayloadBytes = 64 * 1024;
        Session session;
        // "big" is listened for as well, so an oversized event that got through would be counted
        // among the events at the end.
        QVERIFY(session.begin({QStringLiteral("news"), QStringLiteral("big")}, options));
        auto& [server, socket, seen] = session;
        if (command == u"big")
            QVERIFY(server.command({{QStringLiteral("cmd"), QStringLiteral("big")},
                                    {QStringLiteral("bytes"), 100 * 1024}}));
        else
            QVERIFY(server.sendFrame(frame));
        // The first connect came in begin(), so the second means that the client dropped the
        // connection and made a new one by itself.
        QVERIFY(waitUntil([&] { return seen.connects == 2; }));
        QCOMPARE(seen.disconnects.size(), 1);
        if (!reason.isEmpty())
            QCOMPARE(seen.disconnects.front(), reason);
        QVERIFY(server.emitEvent(QStringLiteral("news"), QStringLiteral("{\"ok\":1}")));
        QVERIFY(waitUntil([&] { return seen.count(QStringLiteral("news")) == 1; }));
        // Only the good event after the reconnect was delivered; nothing of the refused frame
        // reached a handler.
        QCOMPARE(seen.events.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSocketIo)
#include "tst_socketio.moc"
