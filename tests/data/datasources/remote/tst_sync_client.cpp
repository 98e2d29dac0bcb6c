// The sync channel's client and the channel side of the sync repository,
// against a small server on the socket.io package, and the readers of what
// the channel receives.
#include "core/utils/helper.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/sync_client.h"
#include "data/datasources/remote/token_interceptor.h"
#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"
#include "data/models/sync_payload_reader.h"
#include "data/reposities/sync_reposity_impl.h"
#include "domain/core/errors.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/socketio_fixture.h"
#include "support/stand_in_service.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using testsupport::SocketIoFixture;

namespace {

// The expected pull text in pullsAndPushesAsTheServiceReadsThem spells this id out again, so the
// two have to change together.
const QString userId = QStringLiteral("5f00000000000000000000aa");

// Keeps the object's own member order, which the push test compares. A sorted list would hide a
// change in the order sent to the service.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// As a byte array, a mismatch is printed in full by QCOMPARE, and member order and the way numbers
// are written count as well.
QByteArray text(const Json& value)
{
    return json::dump(value);
}

bool waitUntil(const std::function<bool()>& done)
{
    return SocketIoFixture::waitUntil(done);
}

// A channel client and the sync repository over a fresh data folder, the
// web API base pointing at the fixture.
struct Channel {
    // Members are destroyed in reverse order, and each one below uses some of those above it: the
    // repository goes before the local data source and the API object it points to, those before
    // the database, the HTTP client and the jar, and the server last. Keep this order when adding
    // a member.
    SocketIoFixture server;
    QTemporaryDir dir;
    MemorySecretStore secrets;
    PersistentCookieJar jar{dir.path() + QStringLiteral("/.cookies"), secrets,
                            TokenInterceptor::kCookie};
    HttpClient http;
    std::unique_ptr<ApiDataSource> api;
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<LocalDataSource> local;
    std::unique_ptr<SyncReposityImpl> syncs;

    // For tests that talk to the fixture's server. It has to start first, because its address
    // becomes the API base. Tests that need another address skip this method and call build() with
    // settings of their own. On failure api stays null, so callers must check the result.
    bool begin()
    {
        if (!server.start()) {
            qWarning() << server.errorString();
            return false;
        }
        // A copy, so the changed base stays inside this Channel and does not leak into the
        // settings other tests read.
        AppSettings settings = AppSettings::current();
        settings.apiBase = server.base().toString();
        build(settings);
        return true;
    }

    void build(const AppSettings& settings)
    {
        // The 1 ms delays let a lost connection be retried almost at once, so the tests that watch
        // several attempts do not wait for real back-off times.
        api = std::make_unique<ApiDataSource>(
            http, jar, [](Failure) {}, settings,
            ApiDataSourceOptions{
                .isConnected = []() -> QCoro::Task<bool> { co_return true; },
                .dataFolder = dir.path(),
                .syncSocket = {.reconnectionDelayMs = 1, .reconnectionDelayMaxMs = 1}});
        db = LocalDatabase::open(dir.path());
        local = std::make_unique<LocalDataSource>(*db);
        // The repository is given the local data source and a plain pointer to the API object.
        // Both stay owned by this struct, so the repository has to be built last.
        syncs = std::make_unique<SyncReposityImpl>(*local, api.get());
    }

    // Reads the address the API object was built with, so it needs build() to have run.
    QUrl base() const { return QUrl(api->settings.apiBase); }
    // Takes Set-Cookie text, with several cookies separated by line breaks. An empty address means
    // the API base. It returns only after the jar has finished saving, so the next connection can
    // already use the cookie.
    void setCookie(const QByteArray& setCookie, const QUrl& url = {})
    {
        testsupport::waitFor(jar.saveFromResponse(url.isEmpty() ? base() : url,
                                                  QNetworkCookie::parseCookies(setCookie)));
    }
    // Returns a list and not a single cookie, so that a renewal that added a second token cookie
    // instead of replacing the first would show.
    QList<QNetworkCookie> tokenCookies() const
    {
        QList<QNetworkCookie> found;
        for (const QNetworkCookie& cookie : jar.cookiesForUrl(base()))
            if (cookie.name() == TokenInterceptor::kCookie)
                found.append(cookie);
        return found;
    }
    // Counts over the server's whole record: two connections and one disconnect leave one live. It
    // is the server's view, so it may trail the client for a moment and is best polled.
    int liveConnections() const
    {
        return int(server.records(QStringLiteral("connection")).size() -
                   server.records(QStringLiteral("disconnect")).size());
    }
    // The server logs each client event under the one kind "event", with the event's name inside
    // the record. The result keeps the order of the log.
    QList<QJsonObject> events(const QString& name) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& record : server.records(QStringLiteral("event")))
            if (record.value(QStringLiteral("event")).toString() == name)
                found.append(record);
        return found;
    }
    // The count runs from the start of the channel and not from this call: a count of 2 waits for
    // the second event of that name and returns that one. A null Json means that it did not come
    // in time.
    Json waitForEvent(const QString& name, int count = 1)
    {
        waitUntil([&] { return events(name).size() >= count; });
        const QList<QJsonObject> found = events(name);
        if (found.size() < count)
            return Json();
        // The server keeps the argument as JSON text. Parsing it here, and not going through
        // QJsonObject, which sorts its members, keeps the order the client sent.
        return Json::parse(
            found.at(count - 1).value(QStringLiteral("argText")).toString().toStdString());
    }
};

// What the handlers of one socket saw.
struct Replies {
    // One object can serve several connections, because each handler appends to the same lists.
    QList<SyncReply<SyncPulledPayload>> pulled;
    QList<SyncReply<SyncPushedPayload>> pushed;
    // The handler holds a pointer to this object, so the object has to stay where it is while
    // replies can still arrive.
    SyncReposity::PulledHandler onPulled()
    {
        return [this](SyncReply<SyncPulledPayload> reply) { pulled.append(std::move(reply)); };
    }
    SyncReposity::PushedHandler onPushed()
    {
        return [this](SyncReply<SyncPushedPayload> reply) { pushed.append(std::move(reply)); };
    }
};

// Returns false both when nothing is thrown and when the error is of another type. Subclasses of E
// count as a match, which lets one check on PenmoorError cover the type and the format errors.
template <typename E, typename F> bool throwsA(F&& f)
{
    try {
        f();
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

// Turns what the reader throws into the text used in the data tables. No error gives a null
// QString, which compares equal to the empty text in the rows.
QString errorKind(const std::function<void()>& read)
{
    try {
        read();
    } catch (const FormatError&) {
        return QStringLiteral("format");
    } catch (const TypeError&) {
        return QStringLiteral("type");
    } catch (...) {
        return QStringLiteral("other");
    }
    return QString();
}

// A well-formed reply with no changes. Several tests emit it last as a marker: once it has
// arrived, the events emitted before it on that connection have been delivered too.
const QByteArray kPulled = R"({"timestamp":5,"changes":{},"schemaVersion":"1.0.0"})";

} // namespace

// The first three tests feed JSON straight to the readers. The channel tests each build a Channel
// of their own, so no socket, cookie or record passes from one test to the next. What the server
// recorded shows what the client sent, and emitted events show what the handlers receive.
class TestSyncClient : public QObject {
    Q_OBJECT

  private slots:
    // A "type" error means a value of the wrong JSON kind or a missing member; a "format" error
    // means a text that is no whole 64-bit decimal number. Rows that fail carry a time stamp of 0,
    // which is not compared.
    void readsPulled_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error"); // "", "type" or "format"
        QTest::addColumn<qint64>("timestamp");
        QTest::newRow("integer time stamp") << QByteArray(kPulled) << "" << qint64(5);
        // A time stamp may come as a number or as text, and both end up as the same 64-bit
        // integer.
        QTest::newRow("decimal text") << QByteArray(R"({"timestamp":"1700000000123","changes":{}})")
                                      << "" << qint64(1700000000123);
        QTest::newRow("negative text")
            << QByteArray(R"({"timestamp":"-3","changes":{}})") << "" << qint64(-3);
        QTest::newRow("1.5") << QByteArray(R"({"timestamp":1.5,"changes":{}})") << "type"
                             << qint64(0);
        // The value is whole, but JSON parses 2.0 as a floating-point number, and the kind
        // decides, not the value.
        QTest::newRow("2.0") << QByteArray(R"({"timestamp":2.0,"changes":{}})") << "type"
                             << qint64(0);
        QTest::newRow("\"1.5\"") << QByteArray(R"({"timestamp":"1.5","changes":{}})") << "format"
                                 << qint64(0);
        // The whole text has to be the number; surrounding space is not trimmed away.
        QTest::newRow("text with space")
            << QByteArray(R"({"timestamp":" 5","changes":{}})") << "format" << qint64(0);
        QTest::newRow("empty text")
            << QByteArray(R"({"timestamp":"","changes":{}})") << "format" << qint64(0);
        // Twenty nines exceed the largest signed 64-bit value, 9223372036854775807. The text is
        // refused, not wrapped or clamped.
        QTest::newRow("text beyond 64 bits")
            << QByteArray(R"({"timestamp":"99999999999999999999","changes":{}})") << "format"
            << qint64(0);
        QTest::newRow("bool") << QByteArray(R"({"timestamp":true,"changes":{}})") << "type"
                              << qint64(0);
        QTest::newRow("no time stamp") << QByteArray(R"({"changes":{}})") << "type" << qint64(0);
        QTest::newRow("missing changes") << QByteArray(R"({"timestamp":5})") << "type" << qint64(0);
        QTest::newRow("changes not an object")
            << QByteArray(R"({"timestamp":5,"changes":[]})") << "type" << qint64(0);
        QTest::newRow("created not an array")
            << QByteArray(
                   R"({"timestamp":5,"changes":{"pages":{"created":{},"updated":[],"deleted":[]}}})")
            << "type" << qint64(0);
        // A collection may be left out, but one that is there needs all three of its arrays.
        QTest::newRow("a set without deleted")
            << QByteArray(R"({"timestamp":5,"changes":{"stories":{"created":[],"updated":[]}}})")
            << "type" << qint64(0);
        QTest::newRow("a set that is no object")
            << QByteArray(R"({"timestamp":5,"changes":{"notebooks":[]}})") << "type" << qint64(0);
        QTest::newRow("schema version not a text")
            << QByteArray(R"({"timestamp":5,"changes":{},"schemaVersion":1})") << "type"
            << qint64(0);
        QTest::newRow("payload not an object") << QByteArray(R"([1])") << "type" << qint64(0);
    }
    void readsPulled()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        QFETCH(qint64, timestamp);
        const Json value = Json::parse(payload.toStdString());
        QCOMPARE(errorKind([&] { syncpayload::readPulled(value); }), error);
        // readPulled() throws, while pulledReply() keeps the failure inside the reply and throws
        // it only from get(). This lets a socket handler receive a malformed message without an
        // exception passing through the socket's code.
        const SyncReply<SyncPulledPayload> reply = syncpayload::pulledReply(value);
        QCOMPARE(reply.isValid(), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(reply.get().timestamp, timestamp);
        else
            QVERIFY(throwsA<PenmoorError>([&] { reply.get(); }));
    }

    void readsChangeMaps()
    {
        // The pages hold one good item with an unknown member z, three items that are no objects,
        // and one whose title is a number. The stories lack nothing, and the notebooks are null.
        const Json value = Json::parse(R"({"timestamp":5,"schemaVersion":"2.0.0","changes":{
            "pages":{"created":[{"_id":"p1","title":"One","z":1},5,"x",null,{"_id":"p3","title":7}],
                     "updated":[{"_id":"p2","content":"Two"}],"deleted":["d1",7]},
            "stories":{"created":[{"_id":"s1","title":"Story"}],"updated":[],"deleted":[]},
            "notebooks":null}})");
        const SyncPulledPayload pulled = syncpayload::readPulled(value);
        QCOMPARE(pulled.schemaVersion, QStringLiteral("2.0.0"));
        // A missing or null collection is empty.
        QVERIFY(pulled.changes.notebooks.created.isEmpty());
        QVERIFY(pulled.changes.stories.updated.isEmpty());
        // Each item is read once, into the entity of its collection; one that
        // is no object, or holds a member of the wrong kind, keeps why it
        // could not be read, for the engine to skip it alone.
        const QList<SyncItem>& created = pulled.changes.pages.created;
        // All five items stay in the list, the unreadable ones as errors in their own positions,
        // so one bad item does not cost the others.
        QCOMPARE(created.size(), 5);
        QVERIFY(std::holds_alternative<Page>(created[0]));
        QCOMPARE(std::get<Page>(created[0]).id, QStringLiteral("p1"));
        QCOMPARE(std::get<Page>(created[0]).title, QStringLiteral("One"));
        for (int i = 1; i < 5; ++i) {
            QVERIFY2(std::holds_alternative<SyncItemError>(created[i]),
                     qPrintable(QString::number(i)));
            QVERIFY(!std::get<SyncItemError>(created[i]).reason.isEmpty());
        }
        QCOMPARE(pulled.changes.pages.updated.size(), 1);
        QCOMPARE(std::get<Page>(pulled.changes.pages.updated[0]).content, QStringLiteral("Two"));
        QCOMPARE(std::get<Story>(pulled.changes.stories.created[0]).title, QStringLiteral("Story"));
        // The number 7 in the list of deleted ids is taken as the text "7" and not refused.
        QCOMPARE(pulled.changes.pages.deleted,
                 (QStringList{QStringLiteral("d1"), QStringLiteral("7")}));
    }

    // The last three columns say which parts of the reply are present. Rows that fail leave them
    // false, and the test returns before looking at them.
    void readsPushed_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("hasChanges");
        QTest::addColumn<bool>("hasDelta");
        // When the changes were not applied, the time stamp is not read at all, so "junk" in it
        // does no harm.
        QTest::newRow("refused") << QByteArray(R"({"changesApplied":false,"timestamp":"junk"})")
                                 << "" << false << false << false;
        QTest::newRow("applied, echo only")
            << QByteArray(
                   R"({"changesApplied":true,"timestamp":"9","schemaVersion":"1.0.0","changes":{"pages":{"created":[],"updated":[{"id":"p"}],"deleted":[]}}})")
            << "" << true << true << false;
        // Null counts as absent and an empty object as present, so changes has no value here while
        // deltaChanges has one.
        QTest::newRow("applied, with others' changes")
            << QByteArray(
                   R"({"changesApplied":true,"timestamp":9,"changes":null,"deltaChanges":{}})")
            << "" << true << false << true;
        QTest::newRow("no changesApplied")
            << QByteArray(R"({"timestamp":9})") << "type" << false << false << false;
        QTest::newRow("changesApplied a text")
            << QByteArray(R"({"changesApplied":"true","timestamp":9})") << "type" << false << false
            << false;
        QTest::newRow("applied without time stamp")
            << QByteArray(R"({"changesApplied":true})") << "type" << false << false << false;
        QTest::newRow("applied, time stamp 1.5")
            << QByteArray(R"({"changesApplied":true,"timestamp":1.5})") << "type" << false << false
            << false;
        // The others' changes are held to the same rule as a pulled map: this pages set lacks
        // updated and deleted, and that fails the whole reply.
        QTest::newRow("malformed others' changes")
            << QByteArray(
                   R"({"changesApplied":true,"timestamp":9,"deltaChanges":{"pages":{"created":[]}}})")
            << "type" << false << false << false;
        QTest::newRow("payload a text")
            << QByteArray(R"("pushed")") << "type" << false << false << false;
    }
    void readsPushed()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        QFETCH(bool, applied);
        QFETCH(bool, hasChanges);
        QFETCH(bool, hasDelta);
        const Json value = Json::parse(payload.toStdString());
        QCOMPARE(errorKind([&] { syncpayload::readPushed(value); }), error);
        const SyncReply<SyncPushedPayload> reply = syncpayload::pushedReply(value);
        QCOMPARE(reply.isValid(), error.isEmpty());
        if (!error.isEmpty())
            return;
        const SyncPushedPayload& pushed = reply.get();
        QCOMPARE(pushed.changesApplied, applied);
        // The time stamp has a value exactly when the changes were applied, so code that reads it
        // has to check changesApplied or the optional first.
        QCOMPARE(pushed.timestamp.has_value(), applied);
        // Rows that are applied have to use 9, as a number or as text, because the expected value
        // is fixed here.
        if (applied)
            QCOMPARE(*pushed.timestamp, qint64(9));
        QCOMPARE(pushed.changes.has_value(), hasChanges);
        QCOMPARE(pushed.deltaChanges.has_value(), hasDelta);
    }

    // The first sync's order: connect, then pull at once; the pull waits for
    // the connection. Then a push of every kind of change.
    void pullsAndPushesAsTheServiceReadsThem()
    {
        Channel channel;
        QVERIFY(channel.begin());
        Replies replies;
        const auto connected =
            testsupport::waitFor(channel.syncs->connect(replies.onPulled(), userId));
        QVERIFY(connected.success);
        QVERIFY(connected.data && *connected.data);
        channel.syncs->pull(0, QStringLiteral("1.0.0"), userId);
        const Json pull = channel.waitForEvent(QStringLiteral("pull"));
        // Comparing bytes fixes the member order too, and shows that lastPulledAt travels as a
        // number and not as text.
        QCOMPARE(
            QByteArray::fromStdString(pull.dump()),
            QByteArray(
                R"({"userId":"5f00000000000000000000aa","lastPulledAt":0,"schemaVersion":"1.0.0"})"));

        Notebook notebook{.title = QStringLiteral("Atlas"), .id = QStringLiteral("nb1")};
        Story story{.title = QStringLiteral("Part one"), .id = QStringLiteral("st1")};
        Page page;
        page.id = QStringLiteral("pg1");
        page.title = QStringLiteral("Chapter");
        page.content = QStringLiteral("It was a dark night.");
        Page changed = page;
        changed.id = QStringLiteral("pg2");
        // push() takes the notebooks, then the pages, then the stories, but the message lists the
        // stories before the pages. Swapping the last two arguments is an easy slip, which the
        // deleted ids st0 and pg0 below would reveal.
        channel.syncs->push(42, SyncChange<Notebook>{.created = {notebook}},
                            SyncChange<Page>{.updated = {changed},
                                             .created = {page},
                                             .deletedIds = {QStringLiteral("pg0")}},
                            SyncChange<Story>{
                                .deletedIds = {QStringLiteral("st0")},
                            },
                            userId);
        const Json push = channel.waitForEvent(QStringLiteral("push"));
        QCOMPARE(keysOf(push), (QStringList{"userId", "lastPulledAt", "changes"}));
        QCOMPARE(text(push["userId"]), text(Json(userId.toStdString())));
        QCOMPARE(text(push["lastPulledAt"]), text(Json(42)));
        // The changes travel as JSON text inside the JSON message, so they have to be parsed a
        // second time.
        QVERIFY(push["changes"].is_string());
        const Json changes = Json::parse(push["changes"].get<std::string>());
        QCOMPARE(keysOf(changes), (QStringList{"notebooks", "stories", "pages"}));
        // Each collection has the same three arrays in the same order, also where the entity lists
        // given to push() were empty.
        for (const auto& [name, set] : changes.items())
            QCOMPARE(keysOf(set), (QStringList{"created", "updated", "deleted"}));
        // The expected items come from the same model classes that the app uses for its entities.
        // This checks that the right entity lands in the right array, not how a model writes its
        // members.
        QCOMPARE(text(changes["notebooks"]["created"]),
                 text(Json::array({NotebookModel::fromEntity(notebook).toJson()})));
        QCOMPARE(text(changes["stories"]["deleted"]), text(Json::array({"st0"})));
        QCOMPARE(text(changes["pages"]["created"]),
                 text(Json::array({PageModel::fromEntity(page).toJson()})));
        QCOMPARE(text(changes["pages"]["updated"]),
                 text(Json::array({PageModel::fromEntity(changed).toJson()})));
        QCOMPARE(text(changes["pages"]["deleted"]), text(Json::array({"pg0"})));
        QVERIFY(changes["notebooks"]["updated"].empty() && changes["stories"]["created"].empty());

        // Nothing to send is still sent, with every array there.
        channel.syncs->push(43, {}, {}, {}, userId);
        const Json empty = channel.waitForEvent(QStringLiteral("push"), 2);
        QCOMPARE(QByteArray::fromStdString(empty["changes"].get<std::string>()),
                 QByteArray(R"({"notebooks":{"created":[],"updated":[],"deleted":[]},)"
                            R"("stories":{"created":[],"updated":[],"deleted":[]},)"
                            R"("pages":{"created":[],"updated":[],"deleted":[]}})"));

        // Replies reach the handler read, a malformed one as its error.
        QVERIFY(channel.server.emitEvent(QStringLiteral("pulled"),
                                         QStringLiteral(R"({"timestamp":1.5,"changes":{}})")));
        QVERIFY(channel.server.emitEvent(
            QStringLiteral("pulled"),
            QStringLiteral(
                R"({"timestamp":"77","changes":{"pages":{"created":[{"_id":"x"}],"updated":[],"deleted":[]}}})")));
        QVERIFY(waitUntil([&] { return replies.pulled.size() == 2; }));
        // The malformed reply takes the first place in the list and does not stop the second one
        // from being delivered. Its error appears only when get() is called.
        QVERIFY(!replies.pulled[0].isValid());
        QVERIFY(throwsA<TypeError>([&] { replies.pulled[0].get(); }));
        QCOMPARE(replies.pulled[1].get().timestamp, qint64(77));
        QCOMPARE(replies.pulled[1].get().changes.pages.created.size(), 1);
        QCOMPARE(std::get<Page>(replies.pulled[1].get().changes.pages.created[0]).id,
                 QStringLiteral("x"));
    }

    void carriesTheAccessTokenInTheQuery()
    {
        Channel channel;
        QVERIFY(channel.begin());
        // Starts the client directly, without the repository and without a handler for pushed
        // replies.
        testsupport::waitFor(channel.api->sync.start([](auto) {}, {}, userId));
        QJsonObject query = channel.server.waitFor(QStringLiteral("connection"))
                                .value(QStringLiteral("query"))
                                .toObject();
        QCOMPARE(query.value(QStringLiteral("userId")).toString(), userId);
        // value() gives an empty text for a missing member as well, so contains() is needed to
        // show that the parameter is there although nobody is signed in.
        QVERIFY(query.contains(QStringLiteral("token")));
        QCOMPARE(query.value(QStringLiteral("token")).toString(), QString());
        // Checks the raw address too: userId comes before token, and the empty token ends the
        // address.
        QVERIFY(channel.server.records(QStringLiteral("connection"))
                    .front()
                    .value(QStringLiteral("url"))
                    .toString()
                    .endsWith(QStringLiteral("&userId=%1&token=").arg(userId)));

        // A plus sign in a query is commonly read as a space, so getting the same text back on the
        // server shows that it was escaped. The theme cookie is there to show that only the
        // token's value is taken.
        channel.setCookie("accessToken=tok+1/2; Path=/; HttpOnly\ntheme=dark; Path=/");
        testsupport::waitFor(channel.api->sync.start([](auto) {}, {}, userId));
        query = channel.server.waitFor(QStringLiteral("connection"), 2)
                    .value(QStringLiteral("query"))
                    .toObject();
        QCOMPARE(query.value(QStringLiteral("token")).toString(), QStringLiteral("tok+1/2"));
    }

    void aNewConnectReplacesTheSocket()
    {
        Channel channel;
        QVERIFY(channel.begin());
        Replies first;
        Replies second;
        const auto one = testsupport::waitFor(
            channel.syncs->connect(first.onPulled(), userId, first.onPushed()));
        QVERIFY(one.success);
        QVERIFY(!channel.server.waitFor(QStringLiteral("connection")).isEmpty());
        const auto two = testsupport::waitFor(
            channel.syncs->connect(second.onPulled(), userId, second.onPushed()));
        QVERIFY(two.success);
        // A second connect gives a new socket object and does not reuse the first one.
        QVERIFY(*one.data != *two.data);
        QVERIFY(!channel.server.waitFor(QStringLiteral("connection"), 2).isEmpty());
        // Waits until the server has seen the old connection go, so that the events emitted next
        // can reach only the new one.
        QVERIFY(waitUntil([&] { return channel.liveConnections() == 1; }));

        QVERIFY(channel.server.emitEvent(QStringLiteral("pulled"), QString::fromUtf8(kPulled)));
        QVERIFY(channel.server.emitEvent(QStringLiteral("pushed"),
                                         QStringLiteral(R"({"changesApplied":false})")));
        // The pulled event was emitted first, so once the pushed one has arrived the pulled one
        // has too, and its count can be checked without waiting.
        QVERIFY(waitUntil([&] { return second.pushed.size() == 1; }));
        QCOMPARE(second.pulled.size(), 1);
        QVERIFY(first.pulled.isEmpty());
        QVERIFY(first.pushed.isEmpty());

        // Emits go to the new socket only.
        channel.syncs->pull(5, QStringLiteral("1.0.0"), userId);
        QVERIFY(!channel.waitForEvent(QStringLiteral("pull")).is_null());
        // The id in the event's record is that of the connection it came in on. It has to match
        // the second connection record, at index 1.
        QCOMPARE(
            channel.events(QStringLiteral("pull")).front().value(QStringLiteral("id")),
            channel.server.records(QStringLiteral("connection")).at(1).value(QStringLiteral("id")));
    }

    void withoutAPushedHandlerAPushedIsDropped()
    {
        Channel channel;
        QVERIFY(channel.begin());
        Replies replies;
        QVERIFY(testsupport::waitFor(channel.syncs->connect(replies.onPulled(), userId)).success);
        channel.server.waitFor(QStringLiteral("connection"));
        // This payload would also fail to read, since it is applied without a time stamp. Neither
        // that nor the missing handler may keep the pulled event after it from arriving.
        QVERIFY(channel.server.emitEvent(QStringLiteral("pushed"),
                                         QStringLiteral(R"({"changesApplied":true})")));
        QVERIFY(channel.server.emitEvent(QStringLiteral("pulled"), QString::fromUtf8(kPulled)));
        QVERIFY(waitUntil([&] { return replies.pulled.size() == 1; }));
        QVERIFY(replies.pushed.isEmpty());
    }

    void renewsTheAccessToken()
    {
        Channel channel;
        QVERIFY(channel.begin());
        channel.setCookie("accessToken=old-token; Path=/; HttpOnly\ntheme=dark; Path=/");
        Replies replies;
        QVERIFY(testsupport::waitFor(channel.syncs->connect(replies.onPulled(), userId)).success);
        channel.server.waitFor(QStringLiteral("connection"));

        // Without a token text nothing changes.
        QVERIFY(channel.server.emitEvent(QStringLiteral("updateAccessToken"),
                                         QStringLiteral(R"({"token":null})")));
        QVERIFY(channel.server.emitEvent(QStringLiteral("updateAccessToken"),
                                         QStringLiteral(R"({"other":"x"})")));
        QVERIFY(channel.server.emitEvent(QStringLiteral("updateAccessToken"),
                                         QStringLiteral(R"({"token":5})")));
        QVERIFY(channel.server.emitEvent(QStringLiteral("pulled"), QString::fromUtf8(kPulled)));
        QVERIFY(waitUntil([&] { return replies.pulled.size() == 1; }));
        QCOMPARE(channel.tokenCookies().size(), 1);
        QCOMPARE(channel.tokenCookies().front().value(), QByteArray("old-token"));

        QVERIFY(channel.server.emitEvent(QStringLiteral("updateAccessToken"),
                                         QStringLiteral(R"({"token":"new-token"})")));
        // Waits for exactly one cookie with the new value: the renewal has to replace the old
        // cookie, not stand beside it.
        QVERIFY(waitUntil([&] {
            const auto cookies = channel.tokenCookies();
            return cookies.size() == 1 && cookies.front().value() == "new-token";
        }));
        const QString entry = channel.jar.secretName(channel.base().host());
        // The secret store holds the token's real value, so it is checked apart from the jar's
        // list of cookies.
        QVERIFY(waitUntil(
            [&] { return testsupport::waitFor(channel.secrets.read(entry)) == u"new-token"; }));
        QCOMPARE(testsupport::waitFor(channel.api->sync._getToken()), QStringLiteral("new-token"));
        // The other cookies stay; the file never holds the token.
        bool themeKept = false;
        for (const QNetworkCookie& cookie : channel.jar.cookiesForUrl(channel.base()))
            themeKept = themeKept || (cookie.name() == "theme" && cookie.value() == "dark");
        QVERIFY(themeKept);
        QByteArray files;
        for (const QString& name : QDir(channel.jar.folder()).entryList(QDir::Files)) {
            QFile file(QDir(channel.jar.folder()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            files += file.readAll();
        }
        // The file still names the cookie, which is how the jar can know of it, but neither the
        // new nor the old value may be in it.
        QVERIFY(files.contains("accessToken"));
        QVERIFY(!files.contains("new-token"));
        QVERIFY(!files.contains("old-token"));
        // So does a reconnection of the same socket.
        bool renewedInQuery = false;
        // The live socket's query has been changed in place, so a reconnection that does not go
        // through connect() sends the new token as well.
        for (const auto& [name, value] : channel.api->sync.socket()->query())
            renewedInQuery = renewedInQuery || (name == u"token" && value == u"new-token");
        QVERIFY(renewedInQuery);

        // The next connection carries the new token.
        QVERIFY(testsupport::waitFor(channel.syncs->connect(replies.onPulled(), userId)).success);
        const QJsonObject query = channel.server.waitFor(QStringLiteral("connection"), 2)
                                      .value(QStringLiteral("query"))
                                      .toObject();
        QCOMPARE(query.value(QStringLiteral("token")).toString(), QStringLiteral("new-token"));
    }

    void socketHandlersAndDispose()
    {
        Channel channel;
        QVERIFY(channel.begin());
        Replies replies;
        const auto connected =
            testsupport::waitFor(channel.syncs->connect(replies.onPulled(), userId));
        QVERIFY(connected.success);
        // The data is an optional that holds a pointer to the socket, hence the two stars. The
        // client keeps the same socket, which is why the test can also reach it through
        // channel.api->sync.
        SyncSocket& socket = **connected.data;
        QStringList disconnects;
        QStringList errors;
        socket.onDisconnect([&](QString reason) { disconnects.append(reason); });
        // The flag is true when the service itself turned the connection down. The prefix marks
        // the other case, so a mix-up fails the comparison below with a readable text.
        socket.onConnectError([&](QString message, bool refused) {
            errors.append(refused ? message : QStringLiteral("unanswered: ") + message);
        });
        channel.server.waitFor(QStringLiteral("connection"));
        // The server's record alone is not enough: the client learns of the connection a little
        // later, and the steps below need both ends to agree.
        QVERIFY(waitUntil([&] { return channel.api->sync.socket()->isConnected(); }));

        // The refusal is switched on before the connection is closed. The other way round, the
        // client's 1 ms reconnection could slip in while the server still accepts.
        QVERIFY(
            channel.server.command({{QStringLiteral("cmd"), QStringLiteral("refuse")},
                                    {QStringLiteral("message"), QStringLiteral("signed out")}}));
        QVERIFY(channel.server.command({{QStringLiteral("cmd"), QStringLiteral("close")}}));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }));
        // The server closed the connection, and that is reported once. The refused attempt after
        // it is a connect error and not a second disconnect.
        QCOMPARE(disconnects, QStringList{QStringLiteral("transport close")});
        // The service's own refusal, told apart from a connection that fails.
        QCOMPARE(errors, QStringList{QStringLiteral("signed out")});

        QVERIFY(channel.server.command({{QStringLiteral("cmd"), QStringLiteral("accept")}}));
        // A refusal by the service ends the automatic attempts, so the socket has to be opened by
        // hand once the server accepts again.
        channel.api->sync.socket()->open();
        QVERIFY(!channel.server.waitFor(QStringLiteral("connection"), 2).isEmpty());
        QVERIFY(waitUntil([&] { return channel.api->sync.socket()->isConnected(); }));
        socket.dispose();
        QVERIFY(!channel.server.waitFor(QStringLiteral("disconnect"), 2).isEmpty());
        // The server records a second disconnect, but the handler's count stays at one: a socket
        // that the app disposes of does not report its own closing.
        QCOMPARE(disconnects.size(), 1);
        // The client keeps the disposed socket: emits go nowhere.
        channel.syncs->pull(1, QStringLiteral("1.0.0"), userId);
        QVERIFY(channel.events(QStringLiteral("pull")).isEmpty());
    }

    // Nothing listens on the service's port: the connect errors say that
    // nothing answered, never that the service refused.
    void anUnreachableServiceIsNoRefusal()
    {
        // Finds a port where nothing listens. The number has to be read while the server is still
        // listening, because serverPort() gives 0 after close().
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        AppSettings settings = AppSettings::current();
        settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        Channel channel;
        // Calls build() without begin(), so the fixture's own server is not started and the
        // settings alone decide where the client connects.
        channel.build(settings);
        const auto connected = testsupport::waitFor(channel.syncs->connect([](auto) {}, userId));
        // connect() succeeds once the socket is set up and does not wait for an answer. An
        // unreachable service shows up only through the handler set below.
        QVERIFY(connected.success);
        QList<bool> refusals;
        (*connected.data)->onConnectError([&](QString, bool refused) { refusals.append(refused); });
        // Two errors show that the client goes on trying when nothing answers, unlike after a
        // refusal.
        QVERIFY(waitUntil([&] { return refusals.size() >= 2; }));
        QVERIFY(!refusals.contains(true));
    }

    // The stand-in service admits the channel with the token that signing in
    // left in the cookie store, and no other.
    void theServiceTakesTheSignedInToken()
    {
        testsupport::StandInService service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        Channel channel;
        // Uses the service's own settings, so that signing in, the cookie's host and the channel
        // share one address.
        channel.build(service.appSettings());
        const auto signedIn = testsupport::waitFor(
            channel.api->user.login(testsupport::StandInService::demoUsername(),
                                    Helper::hmacSha1(testsupport::StandInService::demoPassword())));
        QVERIFY(signedIn.data);
        QVERIFY(!testsupport::waitFor(channel.api->sync._getToken()).isEmpty());

        QStringList errors;
        const auto connected =
            testsupport::waitFor(channel.syncs->connect([](auto) {}, service.demoUserId()));
        QVERIFY(connected.success);
        (*connected.data)->onConnectError([&](QString message, bool) { errors.append(message); });
        // Stops waiting on either outcome, so a refusal fails the test at once with its message
        // and not by running out of time.
        QVERIFY(waitUntil(
            [&] { return channel.api->sync.socket()->isConnected() || !errors.isEmpty(); }));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

        // The token is the same, but the user id is not the one it was issued for, and the service
        // must not admit that pair.
        const auto stranger = testsupport::waitFor(
            channel.syncs->connect([](auto) {}, QStringLiteral("5f00000000000000000000ff")));
        QVERIFY(stranger.success);
        bool refused = false;
        (*stranger.data)->onConnectError([&](QString message, bool byService) {
            errors.append(message);
            refused = byService;
        });
        // The list was empty up to here, so the first entry to appear belongs to this second
        // attempt.
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }));
        QVERIFY(!channel.api->sync.socket()->isConnected());
        QVERIFY(refused);
    }

    void refusesPlainWsToAnotherHostWithoutTheToken()
    {
        QTemporaryDir dir;
        MemorySecretStore secrets;
        PersistentCookieJar jar(dir.path(), secrets, TokenInterceptor::kCookie);
        const QUrl remote(QStringLiteral("http://sync.example.com"));
        testsupport::waitFor(jar.saveFromResponse(
            remote, QNetworkCookie::parseCookies("accessToken=SECRET-TOKEN; Path=/")));
        SyncClient client(jar, remote.toString());
        // Shows that the jar does hand out a token for this host, so the failure below cannot come
        // from a missing token.
        QCOMPARE(testsupport::waitFor(client._getToken()), QStringLiteral("SECRET-TOKEN"));
        try {
            // A plain connection to a host other than this machine would carry the token readably
            // in its query. start() throws before a socket exists, and its message must not repeat
            // the token either.
            testsupport::waitFor(client.start([](auto) {}, {}, userId));
            QFAIL("the address was taken");
        } catch (const TransportError& error) {
            QVERIFY(error.message().contains(QStringLiteral("loopback")));
            QVERIFY(!error.message().contains(QStringLiteral("SECRET")));
        }
        // The failed start leaves no socket behind, so the two calls below also show that pull and
        // push cope with a null socket.
        QVERIFY(!client.socket());
        // Without a socket, pull and push do nothing.
        client.pull(0, QStringLiteral("1.0.0"), userId);
        client.push(Json::object(), 0, userId);
    }

    void withoutTheWebApiThereIsNoChannel()
    {
        QTemporaryDir dir;
        auto db = LocalDatabase::open(dir.path());
        LocalDataSource local(*db);
        // A null API object is a supported state of the repository: connect() returns an
        // unsuccessful result without data and does not throw.
        SyncReposityImpl syncs(local, nullptr);
        const auto connected = testsupport::waitFor(syncs.connect([](auto) {}, userId));
        QVERIFY(!connected.success);
        QVERIFY(!connected.data);
        // There is nothing to compare afterwards; the test passes if both calls return without
        // touching the null pointer.
        syncs.pull(0, QStringLiteral("1.0.0"), userId);
        syncs.push(0, {}, {}, {}, userId);
    }
};

// The sockets, the server's records and the coroutines all depend on the event loop of the
// QCoreApplication made here. The moc file follows because the test class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestSyncClient)
#include "tst_sync_client.moc"
