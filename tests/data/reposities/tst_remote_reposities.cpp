// Bodies are written as plain literals: moc cannot read raw strings.
#include "data/datasources/remote/api_fixture.h"

#include "core/app_settings.h"
#include "data/datasources/local/local_data_source.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/user_reposity_impl.h"
#include "data/reposities/utility_reposity_impl.h"
#include "domain/core/errors.h"
#include "domain/usecases/utility/download_usecase.h"
#include "domain/usecases/utility/upload_image_qiniu_usecase.h"
#include "domain/usecases/writing/fetch_page_usecase.h"
#include "domain/usecases/writing/upload_page_usecase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using testsupport::ApiFixture;
using testsupport::lastRequest;
using testsupport::StandInService;

namespace {

// 24 lowercase hex digits, the same form that userRecords() expects of a generated id.
const QString seededId = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa");

// One client with its own data folder, database and repositories. Members are initialised in the
// order they are declared and destroyed in reverse, and the later ones are built from the earlier
// ones, so the order must stay: fixture, database, local source, repositories.
struct Repos {
    ApiFixture fixture;
    std::unique_ptr<LocalDatabase> database = LocalDatabase::open(fixture.dataFolder());
    LocalDataSource local{*database};
    UserReposityImpl users{local, fixture.api};
    PageReposityImpl pages{local, &fixture.api, nullptr};
    UtilityReposityImpl utility{fixture.api};

    // Puts a page into the local database without involving the service, and returns the stored
    // form so that tests can compare against it later. The title and text differ from what the
    // service is seeded with, which shows which copy a result came from.
    Page storePage(const QString& id, SyncItemStatus status)
    {
        Page page;
        page.id = id;
        page.title = QStringLiteral("Local title");
        page.content = QStringLiteral("local text");
        // Different from the -1 that syncLocal() expects in the request, so the stored order
        // cannot be mistaken for the sent one.
        page.order = 3;
        page.status = 0;
        page.syncStatus = status;
        testsupport::waitFor(pages.create(page));
        // As read back, which is what the repository hands on.
        return *testsupport::waitFor(pages.get(id)).data;
    }
};

// The service records a body as text. Text that is not a JSON object gives an empty object here,
// so a wrong body shows up as missing fields in the comparisons and not as a parse error.
QJsonObject bodyOf(const QJsonObject& request)
{
    return QJsonDocument::fromJson(request["body"].toString().toUtf8()).object();
}

} // namespace

class TestRemoteReposities : public QObject {
    Q_OBJECT

    StandInService _service;

  private slots:
    // Runs once, before any test. The settings are taken from the service after it has started,
    // and before the first Repos is built.
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    // Runs before every test and every data row. The service is shared by the whole class, so
    // pages, accounts or failures set up by one row must not reach the next.
    void init() { QVERIFY(_service.reset()); }

    void signIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("sentPassword"); // "digest": the digest of the trimmed text
        QTest::newRow("exact") << "demo"
                               << "penmoor-demo" << true << "digest";
        // Both fields are trimmed before sending, the password before it is digested, so this row
        // must send the same values as the one above.
        QTest::newRow("spaces around both") << "  demo\t"
                                            << " penmoor-demo  " << true << "digest";
        QTest::newRow("wrong password") << "demo"
                                        << "penmoor" << false << "digest";
        // An empty password is sent as an empty string, not as the digest of an empty text.
        QTest::newRow("empty password") << "demo"
                                        << "" << false << "";
    }

    void signIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, success);
        QFETCH(QString, sentPassword);
        Repos repos;
        const DataResponse<User> result =
            testsupport::waitFor(repos.users.login(username, password));
        QCOMPARE(result.success, success);
        const QJsonObject sent = bodyOf(lastRequest(_service));
        QCOMPARE(sent["username"].toString(), QStringLiteral("demo"));
        // The expected digest is computed from the row's own password. The wrong password is
        // therefore digested correctly too, and it is the service that turns it down.
        QCOMPARE(sent["password"].toString(),
                 sentPassword == u"digest" ? Helper::hmacSha1(password.trimmed()) : sentPassword);
        if (success) {
            QVERIFY(!result.failure);
            QCOMPARE(result.data->id, _service.demoUserId());
            QVERIFY(!result.data->token.isEmpty());
        } else {
            // The service did answer, so the refusal comes back as a failure inside the result;
            // nothing is thrown.
            QCOMPARE(result.failure->errorCode, 30001);
            QCOMPARE(result.failure->errorType, ErrorType::common);
            QVERIFY(repos.fixture.reports.isEmpty()); // a refusal, not a transport failure
        }
    }

    // One session from sign-in to sign-out. The steps build on each other: the login must come
    // first, and the report check in the middle covers every call made up to that point.
    void accountCalls()
    {
        Repos repos;
        QVERIFY(testsupport::waitFor(repos.users.login("demo", "penmoor-demo")).success);
        const QString userId = _service.demoUserId();

        QVERIFY(testsupport::waitFor(repos.users.autoLogin()).success);
        // keys() is sorted, hence the alphabetical list. The body names no user and no password,
        // so the account has to be known from what the login left behind.
        QCOMPARE(bodyOf(lastRequest(_service)).keys(), QStringList({"sign", "timestamp"}));

        // Reads the whole setting, changes two fields and compares the whole again, so an update
        // that lost one of the other fields would show up too.
        DesktopSetting setting = *testsupport::waitFor(repos.users.getDesktopSetting(userId)).data;
        setting.fontSize = QStringLiteral("large");
        setting.snapshotInterval = 1000;
        QVERIFY(testsupport::waitFor(repos.users.updateSetting(userId, setting)).success);
        QCOMPARE(*testsupport::waitFor(repos.users.getDesktopSetting(userId)).data, setting);

        // Another account's setting is refused by the service, as a transport failure.
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 testsupport::waitFor(repos.users.getDesktopSetting(seededId)));
        // Exactly one report: the refused call made it, and the successful calls before it made
        // none.
        QCOMPARE(repos.fixture.reportKinds(), QStringList{"common"});

        QVERIFY(testsupport::waitFor(repos.users.logout()).success);
        QVERIFY(testsupport::waitFor(repos.users.clearCookies()).success);
        // Clearing a second time, with nothing left to clear, must succeed as well.
        QVERIFY(testsupport::waitFor(repos.users.clearCookies()).success);
        QVERIFY(repos.fixture.cookieFiles().isEmpty());
    }

    void userRecords()
    {
        Repos repos;
        // No id is given, so create() has to make one up; the user it returns shows which.
        User user{.username = "ann", .email = "ann@x.invalid", .token = "tok"};
        const User created = *testsupport::waitFor(repos.users.create(user)).data;
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(created.id).hasMatch());
        // The user handed back by create() still has its token, while the one read from the
        // database below has none: the token is not kept in the record.
        QCOMPARE(created.token, QStringLiteral("tok"));
        const auto stored = testsupport::waitFor(repos.users.get(created.id));
        QVERIFY(stored.success);
        QCOMPARE(stored.data->username, QStringLiteral("ann"));
        QVERIFY(stored.data->token.isEmpty());

        user.id = seededId;
        user.username = "bob";
        user.email = "bob@x.invalid";
        // An id that is already set is kept and not replaced by a new one.
        QCOMPARE(testsupport::waitFor(repos.users.create(user)).data->id, seededId);
        user.email = "other@x.invalid";
        user.username = "other";
        // The name and the mail address are new but the id is still seededId, so the clash is over
        // the id. It is thrown, not returned as a failure.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(repos.users.create(user)));

        const auto missing = testsupport::waitFor(repos.users.get("nobody"));
        // An unknown id is not an error: the call succeeds and its data is empty. Callers must
        // test the data before using it.
        QVERIFY(missing.success);
        QVERIFY(!missing.data);
    }

    // Separates two layers: the repository's fetchPage() only brings the service's copy, while
    // FetchPageUseCase also stores it and marks the page as synced.
    void fetchPage()
    {
        Repos repos;
        QVERIFY(testsupport::waitFor(repos.users.login("demo", "penmoor-demo")).success);
        _service.seedPages(QJsonArray{
            QJsonObject{{"_id", seededId}, {"title", "Server title"}, {"content", "server text"}}});
        // The same id as the seeded page but with other text, so an unwanted overwrite would be
        // noticed.
        const Page local = repos.storePage(seededId, SyncItemStatus::onDemand);

        const auto fetched = testsupport::waitFor(repos.pages.fetchPage(seededId));
        QVERIFY(fetched.success);
        QCOMPARE(fetched.data->content, QStringLiteral("server text"));
        QCOMPARE(*testsupport::waitFor(repos.pages.get(seededId)).data, local); // nothing stored

        FetchPageUseCase useCase(repos.pages);
        QCOMPARE(testsupport::waitFor(useCase.call(seededId)).data->title,
                 QStringLiteral("Server title"));
        const Page stored = *testsupport::waitFor(repos.pages.get(seededId)).data;
        QCOMPARE(stored.content, QStringLiteral("server text"));
        // The page was stored as onDemand; the new status is saved along with the fetched text.
        QCOMPARE(stored.syncStatus, SyncItemStatus::synced);

        // A page the account does not have: the envelope's failure, nothing stored.
        repos.storePage("bbbbbbbbbbbbbbbbbbbbbbbb", SyncItemStatus::onDemand);
        const auto missing = testsupport::waitFor(useCase.call("bbbbbbbbbbbbbbbbbbbbbbbb"));
        QVERIFY(!missing.success);
        QCOMPARE(missing.failure->errorCode, 40401);
        // The failed fetch leaves the local text in place, so a page the service does not know is
        // not emptied.
        QCOMPARE(testsupport::waitFor(repos.pages.get("bbbbbbbbbbbbbbbbbbbbbbbb")).data->content,
                 QStringLiteral("local text"));
    }

    // Sends a locally changed page three ways: one that is accepted, one that is not stored here
    // and one that belongs to another account. The stored status is what counts at the end, as it
    // must change only when the service has accepted the page.
    void syncLocal()
    {
        Repos repos;
        QVERIFY(testsupport::waitFor(repos.users.login("demo", "penmoor-demo")).success);
        const Page local = repos.storePage("cccccccccccccccccccccccc", SyncItemStatus::updated);

        const auto sent = testsupport::waitFor(repos.pages.syncLocal(local.id, std::nullopt));
        QVERIFY(sent.success);
        // What comes back is the stored page, not the body that was sent, which has a blank _id
        // and an order of -1.
        QCOMPARE(*sent.data, local);
        const QJsonObject request = lastRequest(_service);
        QCOMPARE(request["path"].toString(), "/pages/" + local.id + "/local");
        const QJsonObject body = bodyOf(request);
        // The id travels in the path. An absent _id would also read as an empty string here.
        QCOMPARE(body["_id"].toString(), QString());
        QCOMPARE(body["title"].toString(), local.title);
        QCOMPARE(body["content"].toString(), local.content);
        QCOMPARE(body["order"].toInt(), -1);
        // A missing key would be undefined, not null, so story has to be sent as an explicit null.
        QVERIFY(body["story"].isNull());

        UploadPageUseCase useCase(repos.pages);
        const auto uploaded = testsupport::waitFor(useCase.call({.pageId = local.id}));
        QVERIFY(uploaded.success);
        // The use case reports success without any data; its effect is the synced status in the
        // database, checked next.
        QVERIFY(!uploaded.data);
        QCOMPARE(testsupport::waitFor(repos.pages.get(local.id)).data->syncStatus,
                 SyncItemStatus::synced);

        // Not stored here: nothing is sent.
        QVERIFY(_service.clearRequests());
        const auto unknown =
            testsupport::waitFor(useCase.call({.pageId = "dddddddddddddddddddddddd"}));
        // Neither success nor failure: the call had nothing to send, which is a third outcome
        // beside accepted and refused. Code that handles a result with success false cannot count
        // on a failure being there.
        QVERIFY(!unknown.success && !unknown.failure);
        QVERIFY(_service.requests().isEmpty());

        // Another account's page: the service answers false, the page stays as stored.
        QVERIFY(
            _service.control("POST", "accounts", {{"username", "eve"}, {"password", "x"}}).ok());
        // The page exists on the service under the other account, while the signed-in user is
        // still the demo one.
        _service.seedPages(QJsonArray{QJsonObject{{"_id", seededId}}}, "eve");
        const Page foreign = repos.storePage(seededId, SyncItemStatus::updated);
        const auto refused = testsupport::waitFor(repos.pages.syncLocal(seededId, std::nullopt));
        QVERIFY(!refused.success);
        // Even when refused, the result carries the local page, so success has to be checked
        // before the data is taken as a sign that it was sent.
        QCOMPARE(*refused.data, foreign);
        QVERIFY(!testsupport::waitFor(useCase.call({.pageId = seededId})).success);
        // Still marked as updated, so the change is not mistaken for one the service has.
        QCOMPARE(testsupport::waitFor(repos.pages.get(seededId)).data->syncStatus,
                 SyncItemStatus::updated);
    }

    // The rows stop the upload at different stages: before any request, at the token request, and
    // at the storage. The answer is an address in just two of them, and the reports show which
    // stops count as transport trouble.
    void uploads_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userId");  // "demo": the demo account's id
        QTest::addColumn<QString>("file");    // "image", "empty" or "missing"
        QTest::addColumn<QString>("failure"); // "", "callback" or "token"
        QTest::addColumn<QString>("answer");  // "url", "quoted key" or ""
        QTest::addColumn<bool>("reachesStorage");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("stored") << true << "demo"
                                << "image"
                                << ""
                                << "url" << true << QStringList{};
        QTest::newRow("no user id") << true << ""
                                    << "image"
                                    << ""
                                    << "" << false << QStringList{};
        QTest::newRow("missing file") << true << "demo"
                                      << "missing"
                                      << ""
                                      << "" << false << QStringList{};
        // Unlike a missing file, an empty one is sent and then refused by the storage. The answer
        // is empty, and no report is made.
        QTest::newRow("empty file refused") << true << "demo"
                                            << "empty"
                                            << ""
                                            << "" << true << QStringList{};
        // The storage has the object but the step after it failed. Its message quotes the key, so
        // the caller still gets an address.
        QTest::newRow("callback failed, key quoted") << true << "demo"
                                                     << "image"
                                                     << "callback"
                                                     << "quoted key" << true << QStringList{};
        // Without a token the storage is not contacted, and the failure is reported once.
        QTest::newRow("token request fails") << true << "demo"
                                             << "image"
                                             << "token"
                                             << "" << false << QStringList{"common"};
        QTest::newRow("not signed in") << false << "demo"
                                       << "image"
                                       << ""
                                       << "" << false << QStringList{"auth"};
    }

    // The result is successful in every row; an upload that did not work shows only as an empty
    // address. The order of the preparation matters: sign in, write the file, set up the failure,
    // then clear the records so that they hold just the upload's own traffic.
    void uploads()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, userId);
        QFETCH(QString, file);
        QFETCH(QString, failure);
        QFETCH(QString, answer);
        QFETCH(bool, reachesStorage);
        QFETCH(QStringList, reports);
        Repos repos;
        if (signedIn)
            QVERIFY(testsupport::waitFor(repos.users.login("demo", "penmoor-demo")).success);
        if (userId == u"demo")
            userId = _service.demoUserId();
        // The path is built even for the "missing" rows, where no file is created behind it.
        const QString path = repos.fixture.dir.filePath(QStringLiteral("picture.png"));
        if (file != u"missing") {
            // The file is closed at the end of this block, so its bytes are on disk before the
            // upload reads them. The "empty" rows create it and write nothing.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (file == u"image")
                out.write(QByteArray("\x89PNG\r\n\x1a\n-bytes-of-a-picture"));
        }
        if (failure == u"callback")
            QVERIFY(_service.injectFailure(StandInService::Failure::CallbackFailure, 1, {},
                                           QStringLiteral("storage")));
        if (failure == u"token")
            QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1,
                                           QStringLiteral("/vendors/qiniu/upload/token")));
        QVERIFY(_service.clearRequests());
        // The reports are kept by the fixture, apart from the service's request list, and need
        // clearing on their own.
        repos.fixture.reports.clear();

        UploadImageQiniuUseCase useCase(repos.utility);
        const auto result = testsupport::waitFor(useCase.call(UploadParams{userId, path}));
        QVERIFY(result.success);
        const QString imageHost = AppSettings::current().imageHost;
        const QJsonArray uploads = _service.requests(QStringLiteral("storage"));
        // Exactly one request for the rows that reach the storage, so a repeated upload would fail
        // here as well.
        QCOMPARE(uploads.size(), reachesStorage ? 1 : 0);
        if (answer.isEmpty()) {
            QCOMPARE(*result.data, QString());
        } else {
            // The object is named "<x:user>/<hash>.png" under the image host.
            const QJsonObject upload = uploads[0].toObject();
            const QJsonObject fields = upload["form"].toObject()["fields"].toObject();
            // No slash is put between the host and the user id, so imageHost has to bring its own.
            QVERIFY(result.data->startsWith(imageHost + fields["x:user"].toString() + u'/'));
            QVERIFY(result.data->endsWith(u".png"));
            // The form asks for no particular key; the object's name is decided on the storage
            // side.
            QVERIFY(!fields.contains("key"));
            const QJsonObject headers = upload["headers"].toObject();
            // The storage is a different server from the API, so the session's headers must not go
            // along. Header names are looked up in lower case.
            QVERIFY(!headers.contains("authorization"));
            QVERIFY(!headers.contains("cookie"));
        }
        // Both cases are settled locally: not even the token is requested.
        if (file == u"missing" || userId.isEmpty())
            QVERIFY(_service.requests().isEmpty());
        QCOMPARE(repos.fixture.reportKinds(), reports);
    }

    void storageRefusalsNameTheStoredObject_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::newRow("quoted key") << "{\"error\":\"callback failed\",\"key\":\"a/b.png\"}"
                                    << "a/b.png";
        QTest::newRow("any letter case") << "{\"KEY\":\"a/b.png\",\"hash\":\"x\"}"
                                         << "a/b.png";
        QTest::newRow("no key") << "{\"error\":\"bad token\"}"
                                << "";
        QTest::newRow("empty key") << "{\"key\":\"\"}"
                                   << "";
    }

    // Calls the parser directly, with no upload around it, to cover message forms that the uploads
    // do not produce.
    void storageRefusalsNameTheStoredObject()
    {
        QFETCH(QString, message);
        QFETCH(QString, key);
        ApiFixture fixture;
        const QString address = fixture.api.utility.imageAddressFromStorageMessage(message);
        // The key is appended to the host as it stands: "a/b.png" gives the host followed by
        // a/b.png. An absent key and an empty one both give an empty address, not the bare host.
        QCOMPARE(address, key.isEmpty() ? QString() : AppSettings::current().imageHost + key);
    }

    // The first two rows arrive, the next three fail in transfer, and the last three name targets
    // that lead out of the data folder. Failed transfers are reported once; refused targets are
    // not reported at all.
    void downloads_data()
    {
        QTest::addColumn<QString>("source");    // path on the content server
        QTest::addColumn<QString>("target");    // under the data folder
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<QStringList>("reports");
        // A null array, which isNull() tells apart from an empty one: it stands for "no file", not
        // for a file without content.
        const QByteArray none;
        QTest::newRow("into a new folder")
            << "/files/a.bin"
            << "fonts/new/a.bin" << none << false << true << QStringList{};
        QTest::newRow("replaces a file")
            << "/files/a.bin"
            << "a.bin" << QByteArray("old") << false << true << QStringList{};
        QTest::newRow("404 keeps the old file")
            << "/files/none"
            << "a.bin" << QByteArray("old") << false << false << QStringList{"common"};
        QTest::newRow("cut keeps the old file")
            << "/files/a.bin"
            << "a.bin" << QByteArray("old") << true << false << QStringList{"common"};
        QTest::newRow("cut leaves no file")
            << "/files/a.bin"
            << "a.bin" << none << true << false << QStringList{"common"};
        QTest::newRow("outside the data folder")
            << "/files/a.bin"
            << "../outside.bin" << none << false << false << QStringList{};
        QTest::newRow("through a link out of it")
            << "/files/a.bin"
            << "link/a.bin" << none << false << false << QStringList{};
        // The target is itself a link, and what it points to does not exist. An existence check
        // says there is no file, yet writing through the link would create one outside.
        QTest::newRow("through a dangling link")
            << "/files/a.bin"
            << "dangling" << none << false << false << QStringList{};
    }

    // Each row is judged by what is on disk afterwards: the whole new file or exactly what was
    // there before, with nothing in between.
    void downloads()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QByteArray, before);
        QFETCH(bool, cut);
        QFETCH(bool, arrives);
        QFETCH(QStringList, reports);
        Repos repos;
        // 11 bytes repeated 20,000 times make 220,000, so a cut transfer can leave a partial file
        // behind if the download writes straight to the target.
        const QByteArray bytes = QByteArray("font bytes ").repeated(20000);
        QVERIFY(_service.putContent(QStringLiteral("/files/a.bin"), bytes));
        const QString data = repos.fixture.dataFolder();
        // Beside the data folder and empty at first; both links lead here, so anything written
        // through them can be found by looking into this one folder.
        const QString outside = repos.fixture.dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, data + QStringLiteral("/link")));
        QVERIFY(QFile::link(outside + QStringLiteral("/none"), data + QStringLiteral("/dangling")));
        const QString path = data + u'/' + target;
        if (!before.isNull()) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        // Cuts every try, because a single cut could be hidden by a resend that succeeds.
        if (cut)
            QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry,
                                           source, QStringLiteral("content")));
        // Forgets the requests made during the preparation, so the last check sees only what the
        // download sent.
        QVERIFY(_service.clearRequests());

        // One address, not "localhost": with both ::1 and 127.0.0.1 to try,
        // the HTTP layer races two connections and, when the first is cut
        // while the other still connects, sends the request again on the
        // other one (and may send it again on its own when a connection
        // breaks early, which the switch above covers).
        QUrl server = _service.contentServer();
        server.setHost(QStringLiteral("127.0.0.1"));
        DownloadUseCase useCase(repos.utility);
        const auto result =
            testsupport::waitFor(useCase.call(DownloadParams{server.toString() + source, path}));
        QVERIFY(result.success);
        QVERIFY(result.data->success);
        // Both success flags are true even when nothing was fetched. Whether the file arrived can
        // be told only from the inner data being present.
        QCOMPARE(result.data->data.has_value(), arrives);
        if (arrives)
            QCOMPARE(result.data->data->statusCode, 200);
        QCOMPARE(repos.fixture.reportKinds(), reports);

        QFile file(QFileInfo(path).absoluteFilePath());
        // The row with the 404, for example, expects "old" again, while the cut without an earlier
        // file expects null, meaning no file at all.
        const QByteArray expected = arrives ? bytes : before;
        if (expected.isNull()) {
            // In the dangling row the link itself may stay; it is what it points to that must not
            // have been created.
            QVERIFY(!file.exists() || QFileInfo(path).isSymLink());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), expected);
        }
        // Nothing was written outside, and no temporary file stayed behind.
        QVERIFY(QDir(outside).isEmpty());
        // The place "../outside.bin" leads to when seen from the data folder.
        QVERIFY(!QFile::exists(repos.fixture.dir.filePath(QStringLiteral("outside.bin"))));
        const QStringList left =
            QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        // A leftover is recognised by the target's full name followed by a dot and more, such as
        // "a.bin.x". The finished "a.bin" has no further dot and passes.
        for (const QString& name : left)
            QVERIFY2(!name.startsWith(QFileInfo(path).fileName() + u'.'), qPrintable(name));
        // These targets have to be turned down before the content server is asked, not after the
        // bytes have been loaded.
        if (target.startsWith(u"..") || target.startsWith(u"link") || target == u"dangling")
            QVERIFY(_service.requests(QStringLiteral("content")).isEmpty());
    }
};

// Supplies main() with an event loop but no GUI, which the network calls need. The .moc include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRemoteReposities)
#include "tst_remote_reposities.moc"
