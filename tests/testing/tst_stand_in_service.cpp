// The stand-in service must refuse what the real service refuses, or client
// tests against it prove nothing. These tests talk to it with plain requests
// signed by a signer of their own, independent of the client's code.

#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"
#include "support/stand_in_service.h"
#include "testing/sync_peer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using testsupport::StandInService;
using testsupport::SyncPeer;

namespace {

// The same key is handed to the service at start, goes into the signed text and keys the password
// digest. If the three uses differed, the sign-in helpers below would be refused.
const QString signingKey = QStringLiteral("penmoor-development-signing-key-00000000");

// Gives a member's value the text it has in the signature. Numbers go through toInteger(), so a
// fraction such as 1.5 would sign as 0; signed bodies here hold whole numbers. Null, arrays and
// objects come out as an empty text.
QString textForm(const QJsonValue& value)
{
    QString text;
    if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.isDouble())
        text = QString::number(value.toInteger());
    else
        text = value.toString();
    static const QRegularExpression url(QStringLiteral("^http(s)?://"));
    if (url.match(text).hasMatch())
        return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'();/?:@&=+$,#"));
    return text;
}

// Joins the members to be signed as "key=value" pairs in key order, so both sides build one text
// whatever order the members came in. A body of username "demo" and theme 1 gives
// "theme=1&username=demo". Keys and values are not escaped, so an "&" inside a value stays as it
// is.
QString queryString(const QJsonObject& body)
{
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) {
        // The signature cannot cover itself, and the timestamp is added to the text separately by
        // signedBody(). Leaving both out here means a body that already carries them signs by the
        // same rule.
        if (it.key() == QLatin1String("sign") || it.key() == QLatin1String("timestamp"))
            continue;
        // Null and empty text are left out of the signed text although they stay in the body.
        // False and 0 are not empty: "isPublished=false" is signed.
        if (it.value().isNull() || it.value() == QJsonValue(QString()))
            continue;
        keys << it.key();
    }
    // The order is by code unit, so capitals sort before small letters. Another order gives
    // another hash and a 403.
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString& key : keys)
        pairs << key + QLatin1Char('=') + textForm(body.value(key));
    return pairs.join(QLatin1Char('&'));
}

// Returns a signed copy; the caller's object is unchanged, which lets a test sign the same members
// twice. The key parameter is there for the test that signs with a wrong one.
QJsonObject signedBody(QJsonObject body, const QString& key = signingKey)
{
    const QString timestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The text is the pairs, then the key, then the timestamp, in that order. For an empty body it
    // starts directly with "&key=", which is the form the auto-login requests use.
    const QString text = queryString(body) + QStringLiteral("&key=") + key +
                         QStringLiteral("&timestamp=") + timestamp;
    // The MD5 sum is sent as 32 hexadecimal digits in capitals; the service compares the case too,
    // as the lower-case row of badSignatureIsRefused shows.
    body.insert(
        QStringLiteral("sign"),
        QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper()));
    // The timestamp goes in as text, not as a number, and must be the same digits that were
    // hashed. The service answers 400 to the numeric form.
    body.insert(QStringLiteral("timestamp"), timestamp);
    return body;
}

// The password travels as the Base64 form of an HMAC-SHA1 keyed with the signing key: 20 bytes, so
// 28 characters. passwordInClearIsRefused checks that the plain password is not taken in its
// place.
QString passwordDigest(const QString& password)
{
    // An empty password stays empty instead of becoming the digest of an empty text. queryString()
    // then leaves it out of the signature, while the body still has the member with "".
    if (password.isEmpty())
        return {};
    return QString::fromLatin1(QMessageAuthenticationCode::hash(
                                   password.toUtf8(), signingKey.toUtf8(), QCryptographicHash::Sha1)
                                   .toBase64());
}

QJsonObject loginBody(const QString& username, const QString& password)
{
    return {{QStringLiteral("username"), username},
            {QStringLiteral("password"), passwordDigest(password)}};
}

// A copy of what a finished network reply held, so tests can look at it after the reply object is
// gone. The status stays 0 when no HTTP status line arrived, as in the stall case.
struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray setCookie;
    // A body that does not parse, or is a bare value such as true, gives an empty object here. Its
    // members then read as undefined, so a comparison with an expected value fails instead of
    // crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Tells a broken body from a valid but empty object, which json() cannot. QJsonDocument takes
    // an object or a list at the top level, so an empty body counts as not JSON.
    bool isJson() const
    {
        QJsonParseError e;
        QJsonDocument::fromJson(body, &e);
        return e.error == QJsonParseError::NoError;
    }
};

// The service wants the same token in both places. They are separate members so that a test can
// leave one out or send two that do not match.
struct Credentials {
    QString cookie; // the accessToken cookie's value; none when empty
    QString bearer; // the bearer token; none when empty
};

// What signInIsRequired sends as the bearer. OtherSignIn is a valid token from a second sign-in of
// the same account, which tells "valid" apart from "belongs with this cookie".
enum class Bearer { None, Same, OtherSignIn, MadeUp };

// The demo ids have to equal those in the service's demo content. firstPullHoldsTheDemoContent
// compares several of them, so a change to that content shows there first.
const QString demoStoryId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d20");
const QString demoNotebookId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d10");
// The group is the parent of the storm page, and the push test deletes the morning page. Both
// facts are relied on below, so exchanging these ids would break tests that look unrelated.
const QString demoGroupId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d31");
const QString demoStormId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d32");
const QString demoMorningId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d33");
// An id the demo content does not use. Tests create items under it, and one row uses it for a
// notebook, since the id itself does not say which collection it belongs to.
const QString newPageId = QStringLiteral("65f0a1b2c3d4e5f60718293b");

// A change map as the client sends it: every collection and key present.
// `sets` gives the non-empty lists, e.g. {"pages": {"created": [...]}}.
QJsonObject changeMap(const QJsonObject& sets = {})
{
    // Missing lists are filled with empty ones because the service turns down a change set that
    // lacks a key. changeMap() without an argument is therefore the exact form of "nothing
    // changed", and tests compare whole replies with it.
    QJsonObject map;
    for (const QString& collection :
         {QStringLiteral("notebooks"), QStringLiteral("stories"), QStringLiteral("pages")}) {
        const QJsonObject given = sets.value(collection).toObject();
        QJsonObject set;
        // A value that is not a list is replaced by an empty list, so this helper cannot make a
        // malformed set. malformedPushChangesNothing writes its broken sets out by hand for that
        // reason.
        for (const QString& key :
             {QStringLiteral("created"), QStringLiteral("updated"), QStringLiteral("deleted")})
            set.insert(key, given.value(key).isArray() ? given.value(key) : QJsonArray());
        map.insert(collection, set);
    }
    return map;
}

// A page in the client's JSON form, with the author as a whole user.
QJsonObject clientPage(const QString& id, const QString& title, const QString& content,
                       const QString& authorId)
{
    // Story and author are nested objects here, while the first pull gives both as plain id
    // strings, so a push made from this page also tests that the service takes the nested form.
    // The empty and null members are sent because the client's form has them.
    return {{QStringLiteral("_id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("status"), 0},
            {QStringLiteral("pageView"), 0},
            {QStringLiteral("shareStatus"), 0},
            {QStringLiteral("sharePassword"), QString()},
            {QStringLiteral("order"), 3},
            {QStringLiteral("isPublished"), false},
            {QStringLiteral("type"), 0},
            {QStringLiteral("cover"), QString()},
            {QStringLiteral("content"), content},
            {QStringLiteral("created"), QStringLiteral("2026-01-02T03:04:05.000Z")},
            {QStringLiteral("updated"), QStringLiteral("2026-01-02T03:04:05.000Z")},
            {QStringLiteral("publishContent"), QString()},
            {QStringLiteral("publishTitle"), QString()},
            {QStringLiteral("published"), QJsonValue::Null},
            {QStringLiteral("description"), QString()},
            {QStringLiteral("parent"), QJsonValue::Null},
            {QStringLiteral("author"),
             QJsonObject{{QStringLiteral("_id"), authorId},
                         {QStringLiteral("username"), StandInService::demoUsername()},
                         {QStringLiteral("token"), QString()}}},
            {QStringLiteral("story"), QJsonObject{{QStringLiteral("_id"), demoStoryId},
                                                  {QStringLiteral("title"), QStringLiteral("S")}}},
            {QStringLiteral("children"), QJsonValue::Null}};
}

// Reduces a list to its ids for both shapes in use: lists of created and updated items hold
// objects with "_id", lists of deleted ones hold the id strings themselves. A value that is not a
// list gives an empty result.
QJsonArray ids(const QJsonValue& items)
{
    QJsonArray result;
    for (const QJsonValue& item : items.toArray())
        result.append(item.isString() ? item : item.toObject().value(QStringLiteral("_id")));
    return result;
}

// Follows a dotted path through nested objects: "pages.created" reads member "pages", then
// "created". A missing or non-object step leads to an undefined value, so a wrong path shows up as
// a failed comparison. It cannot index into lists.
QJsonValue at(const QJsonValue& value, const QString& path)
{
    QJsonValue v = value;
    for (const QString& key : path.split(QLatin1Char('.')))
        v = v.toObject().value(key);
    return v;
}

// The positions of the members in a frame's JSON text, to check their order.
bool inOrder(const QByteArray& raw, const QList<QByteArray>& keys)
{
    // Works on the raw text because QJsonObject keeps its keys sorted and so loses the order sent.
    // A missing key gives position -1, which is not past the starting -1, and the check fails. The
    // first occurrence counts, and the quotes keep "changes" from matching inside "deltaChanges".
    qsizetype last = -1;
    for (const QByteArray& key : keys) {
        // The colon directly after the quote means the frame must be compact JSON; a space before
        // the colon would make the key look missing.
        const qsizetype position = raw.indexOf("\"" + key + "\":");
        if (position <= last)
            return false;
        last = position;
    }
    return true;
}

// The ways badSignatureIsRefused spoils a login body. All but OtherKey are applied after signing,
// so the hash itself was right for the body before the change.
enum class Tamper {
    None,
    OtherKey,
    ChangeMember,
    AddMember,
    LowerCaseSign,
    DropSign,
    NumericTimestamp
};

} // namespace

// QTest keeps the values of data columns as QVariants, so these types have to be known to the
// meta-type system. The declarations stand outside the unnamed namespace because the macro
// specialises a template of the global namespace.
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(Bearer)
Q_DECLARE_METATYPE(StandInService::Failure)
Q_DECLARE_METATYPE(QJsonObject)
Q_DECLARE_METATYPE(QJsonValue)

class TestStandInService : public QObject {
    Q_OBJECT

    StandInService _service;
    // Shared by all tests, also those that talk to a second service. request() turns off the
    // manager's own cookie handling, so a sign-in made by one test does not slip into the requests
    // of the next.
    QNetworkAccessManager _network;

    // Turns an asynchronous reply into a plain value by running a local event loop until it
    // finishes. It takes over the reply: the caller must not use the pointer afterwards.
    Reply wait(QNetworkReply* reply)
    {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A safety net only: the stall case ends through its transfer time-out.
        QTimer::singleShot(30000, reply, &QNetworkReply::abort);
        // The finished signal is not repeated, so a loop entered after it was sent would not be
        // ended by it. The test before exec() covers a reply that is done already.
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        // Without a status line the attribute is invalid and toInt() gives 0, the value the stall
        // row expects.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        // An aborted reply may be closed, and reading from a closed device yields a warning and no
        // data.
        if (reply->isOpen())
            r.body = reply->readAll();
        r.setCookie = reply->rawHeader("set-cookie");
        // Everything needed has been copied into the result. Deleting the reply also cancels the
        // pending 30 second timer, which has the reply as its context, and frees an upload form
        // parented to it.
        reply->deleteLater();
        return r;
    }

    // Builds the headers shared by the GET and POST helpers. Tests that talk to a service other
    // than the shared one call it directly with their own address.
    QNetworkRequest request(const QUrl& url, const Credentials& credentials, int timeoutMs)
    {
        QNetworkRequest req(url);
        // Cookies go only where the test puts them.
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // An empty member leaves its header out altogether, so "no cookie" means an absent header
        // and not an empty token.
        if (!credentials.cookie.isEmpty())
            req.setRawHeader("cookie", "accessToken=" + credentials.cookie.toUtf8());
        if (!credentials.bearer.isEmpty())
            req.setRawHeader("authorization", "Bearer " + credentials.bearer.toUtf8());
        // With 0 no transfer time-out is set, and the 30 second timer in wait() is the remaining
        // limit.
        if (timeoutMs > 0)
            req.setTransferTimeout(timeoutMs);
        return req;
    }

    // Takes raw bytes so that a test can send a body that is no JSON object. The path replaces
    // whatever path the base address has, so it must be given in full from the leading slash.
    Reply post(const QString& path, const QByteArray& body, const Credentials& credentials = {},
               int timeoutMs = 0)
    {
        QUrl url = _service.apiBase();
        url.setPath(path);
        return wait(_network.post(request(url, credentials, timeoutMs), body));
    }

    // The signature covers the members and not the bytes, so compact output here and the indented
    // output in stateSurvivesARestart are both accepted.
    Reply post(const QString& path, const QJsonObject& body, const Credentials& credentials = {},
               int timeoutMs = 0)
    {
        return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact), credentials,
                    timeoutMs);
    }

    // A GET carries no signature; cookie and bearer are all that identify the caller.
    Reply get(const QString& path, const Credentials& credentials = {})
    {
        QUrl url = _service.apiBase();
        url.setPath(path);
        return wait(_network.get(request(url, credentials, 0)));
    }

    // Returns the whole reply, because a refused password also comes back with status 200 and has
    // to be told from the body. The time-out parameter is there for the failure tests.
    Reply login(const QString& username = StandInService::demoUsername(),
                const QString& password = StandInService::demoPassword(), int timeoutMs = 0)
    {
        return post(QStringLiteral("/users/login"), signedBody(loginBody(username, password)), {},
                    timeoutMs);
    }

    // Gives a fresh token with each call; signInIsRequired checks that two in a row differ. If the
    // login fails the chain of missing members ends in an empty text, which later steps show as a
    // refused request or connection.
    QString signIn()
    {
        return login()
            .json()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("token"))
            .toString();
    }

    // A second account beside the demo one; returns its id.
    QString addAccount(const QString& username, const QString& password)
    {
        // Goes through the service's control side, not through the API under test. The result is
        // empty when no account comes back, so callers that depend on the account check for that.
        return _service
            .control(
                "POST", QStringLiteral("accounts"),
                {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}})
            .body.value(QStringLiteral("account"))
            .toObject()
            .value(QStringLiteral("_id"))
            .toString();
    }

    // The account's id is part of the address, which is how otherAccountsSettingIsRefused can ask
    // for a setting that is not its own.
    QString settingPath(const QString& userId) const
    {
        return QStringLiteral("/users/%1/desktop-setting").arg(userId);
    }

  private slots:
    // One service runs for the whole test class. If it does not start, QTest skips the test
    // functions, and the message carries the service's own error text.
    void initTestCase()
    {
        QVERIFY2(_service.start(signingKey), qPrintable(_service.errorString()));
    }

    // QTest calls this before each test function and before each row of its data. The exact
    // request counts below, and creating an account "other" in several tests, depend on starting
    // from a clean service.
    void init() { QVERIFY(_service.reset()); }

    // Follows one sign-in from the signed request to the use of its token. The later tests take
    // these steps for granted through signIn().
    void signedLoginSucceedsAndSetsCookie()
    {
        const Reply reply = login();
        QCOMPARE(reply.status, 200);
        const QJsonObject json = reply.json();
        QCOMPARE(json.value(QStringLiteral("success")), QJsonValue(true));
        QCOMPARE(json.value(QStringLiteral("errorCode")), QJsonValue(0));
        const QJsonObject user = json.value(QStringLiteral("data")).toObject();
        QCOMPARE(user.value(QStringLiteral("username")).toString(), StandInService::demoUsername());
        QCOMPARE(user.value(QStringLiteral("_id")).toString(), _service.demoUserId());
        const QString token = user.value(QStringLiteral("token")).toString();
        QVERIFY(!token.isEmpty());
        // The whole header is compared, so a changed attribute or a token differing from the one
        // in the body fails. The client can thus take the token from either place.
        QCOMPARE(reply.setCookie, "accessToken=" + token.toUtf8() + "; Path=/; HttpOnly");

        const QJsonArray recorded =
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/login"));
        // One entry, since init() has just reset the service. A resend by the transport or a
        // duplicate record would show up here.
        QCOMPARE(recorded.size(), 1);
        const QJsonObject sent =
            QJsonDocument::fromJson(
                recorded[0].toObject().value(QStringLiteral("body")).toString().toUtf8())
                .object();
        // Reads back what the service recorded, to show that the digest and not the password went
        // over the wire.
        QCOMPARE(sent.value(QStringLiteral("password")).toString(),
                 passwordDigest(StandInService::demoPassword()));

        // Status and cookie alone do not prove the token good; a request that needs a sign-in
        // does. The token is sent as cookie and as bearer because both are required.
        const Reply setting = get(settingPath(_service.demoUserId()), {token, token});
        QCOMPARE(setting.status, 200);
        QCOMPARE(setting.json().value(QStringLiteral("success")), QJsonValue(true));
    }

    // Two statuses are kept apart: 403 for a well-formed signature that does not fit the body, 400
    // when the signature is missing or the timestamp has the wrong type.
    void badSignatureIsRefused_data()
    {
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<int>("status");
        QTest::newRow("signed with another key") << Tamper::OtherKey << 403;
        QTest::newRow("member changed after signing") << Tamper::ChangeMember << 403;
        QTest::newRow("member added after signing") << Tamper::AddMember << 403;
        QTest::newRow("signature in lower case") << Tamper::LowerCaseSign << 403;
        QTest::newRow("no signature") << Tamper::DropSign << 400;
        QTest::newRow("timestamp as a number") << Tamper::NumericTimestamp << 400;
    }

    void badSignatureIsRefused()
    {
        QFETCH(Tamper, tamper);
        QFETCH(int, status);
        const QJsonObject plain =
            loginBody(StandInService::demoUsername(), StandInService::demoPassword());
        // The body is signed first and spoilt afterwards. Doing it the other way round would give
        // a valid signature over the changed members, and the service would be right to accept it.
        QJsonObject body =
            signedBody(plain, tamper == Tamper::OtherKey
                                  ? QStringLiteral("another-signing-key-0000000000000000000")
                                  : signingKey);
        const QString sign = body.value(QStringLiteral("sign")).toString();
        switch (tamper) {
        case Tamper::None:
        case Tamper::OtherKey:
            break;
        case Tamper::ChangeMember:
            body.insert(QStringLiteral("username"), QStringLiteral("demo2"));
            break;
        case Tamper::AddMember:
            // The added member is not covered by the hash. The service builds its text from the
            // members it receives, so "isDesktop=true" appears in its text and not in the signed
            // one.
            body.insert(QStringLiteral("isDesktop"), true);
            break;
        case Tamper::LowerCaseSign:
            body.insert(QStringLiteral("sign"), sign.toLower());
            break;
        case Tamper::DropSign:
            body.remove(QStringLiteral("sign"));
            break;
        case Tamper::NumericTimestamp:
            // The digits are the same ones that were signed, so the hash would still match. What
            // is refused is the type alone.
            body.insert(QStringLiteral("timestamp"),
                        body.value(QStringLiteral("timestamp")).toString().toLongLong());
            break;
        }
        const Reply reply = post(QStringLiteral("/users/login"), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(QStringLiteral("success")), QJsonValue(false));
        // A refusal that still set the cookie would hand out a sign-in, so its absence is checked
        // along with the status.
        QVERIFY(reply.setCookie.isEmpty());
    }

    // A list and a text that does not parse both give 400, the same answer as a missing signature
    // and not the 403 of a wrong one.
    void bodyThatIsNotAnObjectIsRefused()
    {
        QCOMPARE(post(QStringLiteral("/users/login"), QByteArrayLiteral("[1,2]")).status, 400);
        QCOMPARE(post(QStringLiteral("/users/login"), QByteArrayLiteral("not json")).status, 400);
    }

    // Values the signature treats specially must verify as the client signs them.
    void signedValuesAreAccepted_data()
    {
        // Each text is stored as the default notebook name. If the service encoded or skipped a
        // value by another rule than textForm() and queryString(), the signature would not match
        // and the update would be refused.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain text") << QStringLiteral("Notes");
        QTest::newRow("address with space and Chinese")
            << QStringLiteral("https://example.invalid/a b/中文?q=1&r=[x]#top");
        // Only small-letter schemes match the pattern in textForm(), so this is signed with its
        // space and capitals as they are.
        QTest::newRow("address in capitals stays unencoded") << QStringLiteral("HTTP://A B");
        // The name is absent from the signed text but present in the body as "", and the stored
        // setting must still contain it.
        QTest::newRow("empty text is left out") << QString();
        // Separators inside a value are not escaped: the signed text begins
        // "defaultNotebookName=a=b&c&editorBackground=default". A service that split the text
        // again instead of building its own would go wrong here.
        QTest::newRow("text with equals and ampersand") << QStringLiteral("a=b&c");
    }

    void signedValuesAreAccepted()
    {
        QFETCH(QString, name);
        const QString token = signIn();
        // Text, whole numbers and a boolean appear together, so one request goes through each
        // branch of textForm().
        const QJsonObject setting{{QStringLiteral("fontSize"), QStringLiteral("large")},
                                  {QStringLiteral("fontFamily"), QStringLiteral("system")},
                                  {QStringLiteral("theme"), 1},
                                  {QStringLiteral("isAutoIndent"), true},
                                  {QStringLiteral("snapshotInterval"), 30000},
                                  {QStringLiteral("editorWidth"), QStringLiteral("wide")},
                                  {QStringLiteral("editorBackground"), QStringLiteral("default")},
                                  {QStringLiteral("defaultNotebookName"), name}};
        const QString path = settingPath(_service.demoUserId());
        const Reply update = post(path, signedBody(setting), {token, token});
        QCOMPARE(update.status, 200);
        QCOMPARE(update.json().value(QStringLiteral("success")), QJsonValue(true));
        const QJsonObject stored =
            get(path, {token, token}).json().value(QStringLiteral("data")).toObject();
        // The comparison is of the whole object. It also fails if the service stored the sign and
        // timestamp members that travelled in the same body.
        QCOMPARE(stored, setting);
    }

    // A failed sign-in is not an HTTP error here, so the rows hold the expected success flag and
    // not a status.
    void passwordIsChecked_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::newRow("demo account")
            << StandInService::demoUsername() << StandInService::demoPassword() << true;
        QTest::newRow("wrong password")
            << StandInService::demoUsername() << QStringLiteral("penmoor-dem0") << false;
        // The digest of an empty password is an empty text, so this row sends "password" as ""
        // with a valid signature. The refusal comes from the password check.
        QTest::newRow("empty password") << StandInService::demoUsername() << QString() << false;
        QTest::newRow("unknown user")
            << QStringLiteral("nobody") << StandInService::demoPassword() << false;
    }

    void passwordIsChecked()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, success);
        const Reply reply = login(username, password);
        // The status is 200 for right and wrong passwords alike; a client that looks at the status
        // alone would take a refusal for a sign-in.
        QCOMPARE(reply.status, 200);
        const QJsonObject json = reply.json();
        QCOMPARE(json.value(QStringLiteral("success")).toBool(), success);
        QCOMPARE(reply.setCookie.isEmpty(), !success);
        // A refusal needs an error code other than 0 and no data member, so no part of the user
        // leaks into a failed login.
        if (!success) {
            QVERIFY(json.value(QStringLiteral("errorCode")).toInt() != 0);
            QVERIFY(!json.contains(QStringLiteral("data")));
        }
    }

    void passwordInClearIsRefused()
    {
        // Starts from an empty password and puts the plain one in before signing. The signature is
        // valid, which leaves the undigested password as the one reason to refuse.
        QJsonObject body = loginBody(StandInService::demoUsername(), {});
        body.insert(QStringLiteral("password"), StandInService::demoPassword());
        QCOMPARE(post(QStringLiteral("/users/login"), signedBody(body))
                     .json()
                     .value(QStringLiteral("success")),
                 QJsonValue(false));
    }

    // One combination is admitted: cookie and bearer with the same token. The other rows each
    // break that pair in one way, and the expected answer is 401, not 403.
    void signInIsRequired_data()
    {
        QTest::addColumn<bool>("cookie");
        QTest::addColumn<Bearer>("bearer");
        QTest::addColumn<int>("status");
        QTest::newRow("cookie and bearer") << true << Bearer::Same << 200;
        QTest::newRow("no bearer") << true << Bearer::None << 401;
        QTest::newRow("no cookie") << false << Bearer::Same << 401;
        QTest::newRow("neither") << false << Bearer::None << 401;
        QTest::newRow("bearer of another sign-in") << true << Bearer::OtherSignIn << 401;
        QTest::newRow("made-up bearer") << true << Bearer::MadeUp << 401;
    }

    void signInIsRequired()
    {
        QFETCH(bool, cookie);
        QFETCH(Bearer, bearer);
        QFETCH(int, status);
        const QString token = signIn();
        // The second sign-in leaves the first one valid, as the first row shows by using the first
        // token afterwards. Both tokens being good is what makes the mixed pair a real test.
        const QString other = signIn();
        QVERIFY(!token.isEmpty() && !other.isEmpty() && token != other);
        QString bearerToken;
        switch (bearer) {
        case Bearer::None:
            break;
        case Bearer::Same:
            bearerToken = token;
            break;
        case Bearer::OtherSignIn:
            bearerToken = other;
            break;
        case Bearer::MadeUp:
            bearerToken = QStringLiteral("0123abcd");
            break;
        }
        const Credentials credentials{cookie ? token : QString(), bearerToken};
        // The same credentials are tried on a signed POST and on an unsigned GET, so a check
        // missing from one kind of request does not hide behind the other.
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), credentials).status,
                 status);
        QCOMPARE(get(settingPath(_service.demoUserId()), credentials).status, status);
    }

    // A token can end in two ways: the user signs out, or the service ends the sessions from its
    // side. In both cases cookie and bearer still match each other, yet 401 is due.
    void endedSignInIsRefused()
    {
        const QString token = signIn();
        QCOMPARE(get(QStringLiteral("/users/logout"), {token, token}).status, 200);
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), {token, token}).status,
                 401);

        // A new sign-in is needed, as the first token has already ended and would give 401
        // whatever revokeSessions() did.
        const QString second = signIn();
        QVERIFY(_service.revokeSessions());
        QCOMPARE(get(settingPath(_service.demoUserId()), {second, second}).status, 401);
    }

    void otherAccountsSettingIsRefused()
    {
        const QString otherId = addAccount(QStringLiteral("other"), QStringLiteral("pw"));
        QVERIFY(!otherId.isEmpty());
        const QString token = signIn();
        // The sign-in is good but the setting belongs to someone else, hence 403 and not the 401
        // of a missing sign-in.
        QCOMPARE(get(settingPath(otherId), {token, token}).status, 403);
    }

    void pagesBelongToTheirAuthor()
    {
        const QString id = QStringLiteral("65f0a1b2c3d4e5f60718293a");
        // The seeded item names no author; the reads below show that it lands with the demo
        // account.
        const QJsonArray seeded = _service.seedPages({QJsonObject{
            {QStringLiteral("_id"), id}, {QStringLiteral("title"), QStringLiteral("T")}}});
        QCOMPARE(seeded.size(), 1);
        const QString token = signIn();
        const QString path = QStringLiteral("/pages/") + id;
        const QJsonObject fetched = get(path, {token, token}).json();
        QCOMPARE(fetched.value(QStringLiteral("success")), QJsonValue(true));
        QCOMPARE(fetched.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")),
                 QJsonValue(QStringLiteral("T")));

        // The upload sends the page's JSON form with every other member at its default.
        const QJsonObject upload{{QStringLiteral("_id"), QString()},
                                 {QStringLiteral("title"), QStringLiteral("New")},
                                 {QStringLiteral("content"), QStringLiteral("text")},
                                 {QStringLiteral("order"), -1},
                                 {QStringLiteral("isPublished"), false},
                                 {QStringLiteral("created"), QJsonValue::Null},
                                 {QStringLiteral("parent"), QJsonValue::Null}};
        // The page is found by the id in the path, as the "_id" in the body is empty. The empty
        // and null members drop out of the signature, leaving
        // "content=text&isPublished=false&order=-1&title=New" before the key.
        const Reply uploaded =
            post(path + QStringLiteral("/local"), signedBody(upload), {token, token});
        QCOMPARE(uploaded.status, 200);
        // This endpoint answers with a bare true or false and not with the usual object.
        // Reply::json() would be empty for it, so the bytes are compared.
        QCOMPARE(uploaded.body, QByteArrayLiteral("true"));
        QCOMPARE(get(path, {token, token})
                     .json()
                     .value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("content")),
                 QJsonValue(QStringLiteral("text")));

        QVERIFY(!addAccount(QStringLiteral("other"), QStringLiteral("pw")).isEmpty());
        const QString other = login(QStringLiteral("other"), QStringLiteral("pw"))
                                  .json()
                                  .value(QStringLiteral("data"))
                                  .toObject()
                                  .value(QStringLiteral("token"))
                                  .toString();
        // Reading someone else's page fails inside the JSON answer, through the success flag;
        // writing it gives the bare "false". The upload is otherwise the one accepted above.
        QCOMPARE(get(path, {other, other}).json().value(QStringLiteral("success")),
                 QJsonValue(false));
        QCOMPARE(post(path + QStringLiteral("/local"), signedBody(upload), {other, other}).body,
                 QByteArrayLiteral("false"));
    }

    // The columns tell three levels apart: the HTTP status, whether Qt reports an error, and
    // whether the body parses. Qt turns 401 and 500 into errors by itself. A stalled reply has no
    // status, so 0; a cut one had sent its 200 before the connection broke.
    void failureSwitches_data()
    {
        QTest::addColumn<StandInService::Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("transportError");
        QTest::addColumn<bool>("json");
        QTest::newRow("401") << StandInService::Failure::Unauthorized << 401 << true << true;
        QTest::newRow("500") << StandInService::Failure::ServerError << 500 << true << true;
        QTest::newRow("not JSON") << StandInService::Failure::NotJson << 200 << false << false;
        QTest::newRow("stall") << StandInService::Failure::Stall << 0 << true << false;
        QTest::newRow("cut") << StandInService::Failure::Cut << 200 << true << false;
    }

    void failureSwitches()
    {
        QFETCH(StandInService::Failure, failure);
        QFETCH(int, status);
        QFETCH(bool, transportError);
        QFETCH(bool, json);
        // The transport may send a cut request again: every try of it is cut.
        const bool cut = failure == StandInService::Failure::Cut;
        // The switch is bound to the login path, so other requests would pass untouched. Apart
        // from the cut case it is used up by one request.
        QVERIFY(_service.injectFailure(failure, cut ? StandInService::everyTry : 1,
                                       QStringLiteral("/users/login")));

        // A short wait for the stall only: the other replies must not be cut
        // short on a busy machine.
        const bool stall = failure == StandInService::Failure::Stall;
        // 1.5 seconds is the time the stall row really waits, as nothing arrives before the
        // transfer time-out ends it.
        const Reply broken = login(StandInService::demoUsername(), StandInService::demoPassword(),
                                   stall ? 1500 : 30000);
        QCOMPARE(broken.status, status);
        QCOMPARE(broken.error != QNetworkReply::NoError, transportError);
        QCOMPARE(broken.isJson(), json);
        // The transfer time-out aborts the request, which Qt reports as a cancelled operation.
        // Another error would mean the service closed the connection instead of holding it.
        if (stall)
            QCOMPARE(broken.error, QNetworkReply::OperationCanceledError);
        if (cut) {
            // Some bytes may arrive before the break; the limit of 100 checks that the reply was
            // really shortened.
            QVERIFY(broken.body.size() < 100);
            // A switch for every try does not run out by itself, so without this the login below
            // would be cut as well.
            QVERIFY(_service.clearFailures());
        }

        // The switch was for its count only.
        const Reply next = login();
        QCOMPARE(next.status, 200);
        QCOMPARE(next.json().value(QStringLiteral("success")), QJsonValue(true));

        const QJsonArray recorded =
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/login"));
        // The failed login and the good one make two records. In the cut case the transport may
        // have sent the request more than once, so the exact count is checked for the others
        // alone.
        if (!cut)
            QCOMPARE(recorded.size(), 2);
        QVERIFY(recorded.size() >= 2);
        // Every record but the last must be marked as injected and the last must not, whatever the
        // number of tries. This ties the broken replies to the switch and not to chance.
        for (qsizetype i = 0; i + 1 < recorded.size(); ++i)
            QVERIFY(!recorded[i].toObject().value(QStringLiteral("injected")).isNull());
        QVERIFY(recorded.last().toObject().value(QStringLiteral("injected")).isNull());
    }

    void failureSwitchKeepsToItsPathAndCount()
    {
        // The sign-in in between goes to another path and must not use up one of the two failures.
        // The three auto-login calls then give 500, 500 and 200; a count spent on the login would
        // make the second of them succeed.
        QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 2,
                                       QStringLiteral("/users/auto-login")));
        const QString token = signIn();
        QVERIFY(!token.isEmpty());
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), {token, token}).status,
                 500);
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), {token, token}).status,
                 500);
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), {token, token}).status,
                 200);
    }

    // The storage names the object; a failed callback still quotes its key.
    void imageUpload_data()
    {
        // Both rows run the same upload. They differ in where the object's key is found: in the
        // JSON answer, or quoted in the text of the error.
        QTest::addColumn<bool>("callbackFails");
        QTest::newRow("stored") << false;
        QTest::newRow("callback failure") << true;
    }

    void imageUpload()
    {
        QFETCH(bool, callbackFails);
        const QString token = signIn();
        // The upload asks for a grant of exactly this many bytes. The bytes are not a real
        // picture; they are compared as they come back.
        const QByteArray image("\x89PNG stand-in image bytes");
        const Reply grant = post(QStringLiteral("/vendors/qiniu/upload/token"),
                                 signedBody({{QStringLiteral("userId"), _service.demoUserId()},
                                             {QStringLiteral("fileSize"), int(image.size())},
                                             {QStringLiteral("isDesktop"), true}}),
                                 {token, token});
        QCOMPARE(grant.status, 200);
        const QJsonObject data = grant.json().value(QStringLiteral("data")).toObject();
        QVERIFY(!data.value(QStringLiteral("token")).toString().isEmpty());
        QVERIFY(!data.value(QStringLiteral("hashId")).toString().isEmpty());
        // The switch is set on the storage side and without a path, after the grant was fetched,
        // so it meets the upload and not the token request.
        if (callbackFails)
            QVERIFY(_service.injectFailure(StandInService::Failure::CallbackFailure, 1, {},
                                           QStringLiteral("storage")));

        // Made on the heap because the upload reads from it after post() has returned. It is given
        // to the reply as its child below, so both go together when wait() deletes the reply.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [form](const QByteArray& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArrayLiteral("form-data; name=\"") + name + '"');
            part.setBody(value);
            form->append(part);
        };
        // The upload is tied to the grant by these two fields: "token" carries the upload token,
        // "x:user" the hashId from the same answer.
        field("token", data.value(QStringLiteral("token")).toString().toUtf8());
        field("x:user", data.value(QStringLiteral("hashId")).toString().toUtf8());
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"file\"; filename=\"a.png\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
        file.setBody(image);
        form->append(file);
        // No cookie and no bearer are sent: the token inside the form is what lets the upload
        // through on the storage host.
        QNetworkReply* pending = _network.post(QNetworkRequest(_service.storageUploadHost()), form);
        form->setParent(pending);
        const Reply upload = wait(pending);

        QString key;
        if (callbackFails) {
            // 579 is the status for "stored, but the callback failed". The upload therefore counts
            // as broken for HTTP although the object exists.
            QCOMPARE(upload.status, 579);
            // The error body is searched as text for a quoted key, in any letter case: a body with
            // "key":"abc" gives abc. The key is the one way to find the stored object after such a
            // failure.
            const QRegularExpression quoted(QStringLiteral("\"key\":\"([^\"]+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = quoted.match(QString::fromUtf8(upload.body));
            QVERIFY(m.hasMatch());
            key = m.captured(1);
        } else {
            QCOMPARE(upload.status, 200);
            QCOMPARE(upload.json().value(QStringLiteral("success")), QJsonValue(true));
            key = upload.json().value(QStringLiteral("key")).toString();
            // The address is the image host directly followed by the key, with nothing put between
            // them; the download below builds it the same way.
            QCOMPARE(upload.json()
                         .value(QStringLiteral("data"))
                         .toObject()
                         .value(QStringLiteral("url"))
                         .toString(),
                     _service.imageHost() + key);
        }
        // Runs for both rows, so it also proves that the image is there after a failed callback.
        const Reply served = wait(_network.get(QNetworkRequest(QUrl(_service.imageHost() + key))));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, image);
    }

    // The sync channel.

    std::unique_ptr<SyncPeer> peer(const QString& token, StandInService* service = nullptr)
    {
        // Connects as the demo account, to the shared service unless another is given. The result
        // of open() is not returned, so the caller has to check admitted() before it relies on the
        // connection.
        StandInService& s = service ? *service : _service;
        auto p = std::make_unique<SyncPeer>();
        p->open(s.apiBase(), s.demoUserId(), token);
        return p;
    }

    QJsonObject pull(SyncPeer& p, qint64 since, const QString& userId = {})
    {
        // Asks for the changes after a given time stamp and waits for the answer; 0 asks for
        // everything. Without a user id it takes the one of the shared service, also on a
        // connection to a second service, so it relies on the demo account having the same id in
        // both.
        p.emitEvent(QStringLiteral("pull"),
                    QJsonObject{{QStringLiteral("userId"),
                                 userId.isEmpty() ? _service.demoUserId() : userId},
                                {QStringLiteral("lastPulledAt"), since},
                                {QStringLiteral("schemaVersion"), QStringLiteral("1.0.0")}});
        // A payload that is not an object reads as an empty one, and stamp() of that is -1. A test
        // that needs the raw frame sends the event itself instead.
        return p.next(QStringLiteral("pulled")).payload.toObject();
    }

    void sendPush(SyncPeer& p, qint64 since, const QJsonValue& changes, const QString& userId = {})
    {
        // The change map travels as JSON text inside a JSON member: an object given here is turned
        // into a string first. Other values go as they are, so a caller with finished text can
        // pass that. An object cannot be sent unconverted through this method.
        const QJsonValue text =
            changes.isObject()
                ? QJsonValue(QString::fromUtf8(
                      QJsonDocument(changes.toObject()).toJson(QJsonDocument::Compact)))
                : changes;
        p.emitEvent(QStringLiteral("push"),
                    QJsonObject{{QStringLiteral("userId"),
                                 userId.isEmpty() ? _service.demoUserId() : userId},
                                {QStringLiteral("lastPulledAt"), since},
                                {QStringLiteral("changes"), text}});
    }

    QJsonObject push(SyncPeer& p, qint64 since, const QJsonValue& changes)
    {
        // Sends and waits in one step. Tests that check the order of members in the frame call
        // sendPush() and read the event themselves.
        sendPush(p, since, changes);
        return p.next(QStringLiteral("pushed")).payload.toObject();
    }

    // A whole number is given back as it is; a missing, textual or fractional time stamp gives -1.
    // Comparisons such as stamp(x) > t0 therefore also fail for a malformed reply.
    static qint64 stamp(const QJsonObject& reply)
    {
        return reply.value(QStringLiteral("timestamp")).toInteger(-1);
    }

    void syncConnectionIsChecked_data()
    {
        // The connection needs a valid token and the id it belongs to. The two "another account's"
        // rows break that link from either side, with a token and an id that are both real.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("own token and id") << QStringLiteral("own") << true;
        QTest::newRow("made-up token") << QStringLiteral("madeUp") << false;
        QTest::newRow("no token") << QStringLiteral("none") << false;
        QTest::newRow("another account's token") << QStringLiteral("otherAccount") << false;
        QTest::newRow("another account's id") << QStringLiteral("otherId") << false;
        QTest::newRow("ended sign-in") << QStringLiteral("signedOut") << false;
    }

    void syncConnectionIsChecked()
    {
        QFETCH(QString, how);
        QFETCH(bool, admitted);
        QString token = signIn();
        QString userId = _service.demoUserId();
        // The second account is made in every row, because the admitted one needs its id as well,
        // for the pull at the end.
        const QString otherId = addAccount(QStringLiteral("other"), QStringLiteral("pw"));
        if (how == QLatin1String("madeUp"))
            token = QStringLiteral("0123abcd");
        else if (how == QLatin1String("none"))
            token.clear();
        else if (how == QLatin1String("otherAccount"))
            token = login(QStringLiteral("other"), QStringLiteral("pw"))
                        .json()
                        .value(QStringLiteral("data"))
                        .toObject()
                        .value(QStringLiteral("token"))
                        .toString();
        else if (how == QLatin1String("otherId"))
            userId = otherId;
        else if (how == QLatin1String("signedOut"))
            QCOMPARE(get(QStringLiteral("/users/logout"), {token, token}).status, 200);

        SyncPeer p;
        // A refusal must also leave its traces: an error text naming the reason, no open
        // connection, and exactly one record of it.
        QCOMPARE(p.open(_service.apiBase(), userId, token), admitted);
        if (!admitted) {
            QVERIFY(p.connectError().contains(QStringLiteral("unauthorized")));
            QVERIFY(_service.syncConnections().isEmpty());
            QCOMPARE(_service.requests(QStringLiteral("sync"), QStringLiteral("refused")).size(),
                     1);
            return;
        }
        const QJsonArray open = _service.syncConnections();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].toObject().value(QStringLiteral("userId")).toString(), userId);
        // A pull for another account on an admitted connection gets nothing.
        p.emitEvent(QStringLiteral("pull"), QJsonObject{{QStringLiteral("userId"), otherId},
                                                        {QStringLiteral("lastPulledAt"), 0}});
        // Waiting for the error first gives the count its meaning: the request has been handled by
        // then, so zero "pulled" events means refused and not merely late.
        QVERIFY(!p.next(QStringLiteral("error")).name.isEmpty());
        QCOMPARE(p.count(QStringLiteral("pulled")), 0);
    }

    // Fixes what a client receives on its first synchronisation: everything listed as created,
    // nothing as updated or deleted, and pages without their text.
    void firstPullHoldsTheDemoContent()
    {
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        p->emitEvent(QStringLiteral("pull"),
                     QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                 {QStringLiteral("lastPulledAt"), 0},
                                 {QStringLiteral("schemaVersion"), QStringLiteral("1.0.0")}});
        const SyncPeer::Event event = p->next(QStringLiteral("pulled"));
        // The raw frame is needed for the order of the members, which the parsed object no longer
        // has. That is why the pull is sent by hand here.
        QVERIFY(inOrder(event.raw, {"timestamp", "changes", "schemaVersion"}));
        QVERIFY(inOrder(event.raw, {"notebooks", "stories", "pages"}));
        const QJsonObject reply = event.payload.toObject();
        QVERIFY(reply.value(QStringLiteral("timestamp")).isDouble());
        QVERIFY(stamp(reply) > 0);
        QCOMPARE(reply.value(QStringLiteral("schemaVersion")).toString(), QStringLiteral("1.0.0"));

        const QJsonObject changes = reply.value(QStringLiteral("changes")).toObject();
        QCOMPARE(ids(at(changes, QStringLiteral("notebooks.created"))), QJsonArray{demoNotebookId});
        QCOMPARE(ids(at(changes, QStringLiteral("stories.created"))), QJsonArray{demoStoryId});
        const QJsonArray pages = at(changes, QStringLiteral("pages.created")).toArray();
        // The five entries count the group as well, so four of them are pages with text.
        QCOMPARE(pages.size(), 5);
        for (const QString& collection :
             {QStringLiteral("notebooks"), QStringLiteral("stories"), QStringLiteral("pages")}) {
            QCOMPARE(at(changes, collection + QStringLiteral(".updated")),
                     QJsonValue(QJsonArray()));
            QCOMPARE(at(changes, collection + QStringLiteral(".deleted")),
                     QJsonValue(QJsonArray()));
        }
        QCOMPARE(at(changes, QStringLiteral("stories.created"))
                     .toArray()[0]
                     .toObject()
                     .value(QStringLiteral("notebook"))
                     .toString(),
                 demoNotebookId);

        // A group, pages inside it, and the text of every page behind the web
        // API's page endpoint: the first download leaves the text out.
        const QString token = signIn();
        int groups = 0;
        for (const QJsonValue& value : pages) {
            const QJsonObject page = value.toObject();
            QCOMPARE(page.value(QStringLiteral("story")).toString(), demoStoryId);
            QCOMPARE(page.value(QStringLiteral("author")).toString(), _service.demoUserId());
            // Type 1 marks a group. It is counted and skipped, because the checks on the text
            // below are meant for pages.
            if (page.value(QStringLiteral("type")).toInt() == 1) {
                ++groups;
                continue;
            }
            // The empty text in the pull and the full text from the web API belong together: a
            // client that stored the pulled page as it is would show it blank.
            QCOMPARE(page.value(QStringLiteral("content")).toString(), QString());
            const QJsonObject fetched =
                get(QStringLiteral("/pages/") + page.value(QStringLiteral("_id")).toString(),
                    {token, token})
                    .json()
                    .value(QStringLiteral("data"))
                    .toObject();
            QVERIFY2(fetched.value(QStringLiteral("content")).toString().size() > 60,
                     qPrintable(page.value(QStringLiteral("title")).toString()));
        }
        QCOMPARE(groups, 1);
        QCOMPARE(ids(pages).contains(demoStormId), true);
        for (const QJsonValue& value : pages) {
            if (value.toObject().value(QStringLiteral("_id")) == demoStormId)
                QCOMPARE(value.toObject().value(QStringLiteral("parent")).toString(), demoGroupId);
        }
        // The page requests in the loop go over the web API and leave no trace in the sync
        // records, so the one pull stays the one entry.
        QCOMPARE(_service.requests(QStringLiteral("sync"), QStringLiteral("pull")).size(), 1);
    }

    // Plays one push through two connections of the same account. t0 is the state before it and t1
    // the state after; almost all checks ask who hears of the change, relative to which of the
    // two.
    void pushIsAppliedEchoedAndSeenByOtherConnections()
    {
        auto a = peer(signIn());
        auto b = peer(signIn()); // another device of the same account
        QVERIFY(a->admitted() && b->admitted());
        const qint64 t0 = stamp(pull(*a, 0));
        // Pulling does not move the service's clock, so both devices start from the same stamp.
        QCOMPARE(stamp(pull(*b, 0)), t0);

        const QString userId = _service.demoUserId();
        const QJsonObject page =
            clientPage(newPageId, QStringLiteral("Harbour notes"),
                       QStringLiteral("First line.\n\nSecond paragraph."), userId);
        // An existing story sent with a few members and its notebook as a nested object. The other
        // device must later see the new title.
        QJsonObject story{
            {QStringLiteral("_id"), demoStoryId},
            {QStringLiteral("title"), QStringLiteral("The Keeper")},
            {QStringLiteral("status"), 0},
            {QStringLiteral("order"), 0},
            {QStringLiteral("notebook"), QJsonObject{{QStringLiteral("_id"), demoNotebookId}}}};
        const QJsonObject changes =
            changeMap({{QStringLiteral("stories"),
                        QJsonObject{{QStringLiteral("updated"), QJsonArray{story}}}},
                       {QStringLiteral("pages"),
                        QJsonObject{{QStringLiteral("created"), QJsonArray{page}},
                                    {QStringLiteral("deleted"), QJsonArray{demoMorningId}}}}});
        // One push carries an update, a creation and a deletion, so the echo and the other
        // device's delta can be checked for the three kinds at once.
        sendPush(*a, t0, changes);
        const SyncPeer::Event pushed = a->next(QStringLiteral("pushed"));
        QVERIFY(inOrder(pushed.raw, {"changesApplied", "timestamp", "schemaVersion", "changes",
                                     "deltaChanges"}));
        const QJsonObject reply = pushed.payload.toObject();
        QCOMPARE(reply.value(QStringLiteral("changesApplied")), QJsonValue(true));
        const qint64 t1 = stamp(reply);
        // An applied change must move the clock forward. If t1 equalled t0, the pull from t0 on
        // the other connection could not be told that something is new.
        QVERIFY(t1 > t0);
        const QJsonObject echo = reply.value(QStringLiteral("changes")).toObject();
        QCOMPARE(ids(at(echo, QStringLiteral("pages.created"))), QJsonArray{newPageId});
        QCOMPARE(at(echo, QStringLiteral("pages.created"))
                     .toArray()[0]
                     .toObject()
                     .value(QStringLiteral("content")),
                 page.value(QStringLiteral("content")));
        QCOMPARE(ids(at(echo, QStringLiteral("stories.updated"))), QJsonArray{demoStoryId});
        QCOMPARE(at(echo, QStringLiteral("pages.deleted")), QJsonValue(QJsonArray{demoMorningId}));
        // The pusher's own changes are in the echo, not among the others'.
        QCOMPARE(reply.value(QStringLiteral("deltaChanges")).toObject(), changeMap());

        // The other device hears of them in its push's delta and in its pull.
        const QJsonObject other = push(*b, t0, changeMap());
        QCOMPARE(other.value(QStringLiteral("changesApplied")), QJsonValue(true));
        QCOMPARE(other.value(QStringLiteral("changes")).toObject(), changeMap());
        // The push of an empty change map leaves the clock at t1. Otherwise an idle device that
        // pushes nothing would advance the time for everyone.
        QCOMPARE(stamp(other), t1);
        const QJsonObject delta = other.value(QStringLiteral("deltaChanges")).toObject();
        QCOMPARE(ids(at(delta, QStringLiteral("pages.created"))), QJsonArray{newPageId});
        QCOMPARE(at(delta, QStringLiteral("stories.updated"))
                     .toArray()[0]
                     .toObject()
                     .value(QStringLiteral("title"))
                     .toString(),
                 QStringLiteral("The Keeper"));
        QCOMPARE(at(delta, QStringLiteral("pages.deleted")), QJsonValue(QJsonArray{demoMorningId}));

        const QJsonObject pulled = pull(*b, t0);
        QCOMPARE(stamp(pulled), t1);
        // The delta of a push and a pull from the same stamp have to list the same changes, so a
        // client may use either.
        QCOMPARE(pulled.value(QStringLiteral("changes")).toObject(), delta);
        // The lower bound is exclusive: changes stamped t1 are not given again to a device that
        // already has t1.
        QCOMPARE(pull(*b, t1).value(QStringLiteral("changes")).toObject(), changeMap());

        // A fresh download has the new page but not the deleted one; its text
        // comes from the web API.
        const QJsonArray all = ids(at(pull(*b, 0), QStringLiteral("changes.pages.created")));
        // The deleted page is simply absent from a full download; it is not listed as deleted for
        // a device that starts at 0.
        QVERIFY(all.contains(newPageId));
        QVERIFY(!all.contains(demoMorningId));
        const QString token = signIn();
        QCOMPARE(at(get(QStringLiteral("/pages/") + newPageId, {token, token}).json(),
                    QStringLiteral("data.content")),
                 page.value(QStringLiteral("content")));

        // A push sent again (its acknowledgement lost) is echoed and changes nothing.
        const QJsonObject again = push(*a, t0, changes);
        QCOMPARE(again.value(QStringLiteral("changesApplied")), QJsonValue(true));
        // The same creation, update and deletion with the old t0 are accepted again, and the stamp
        // stays t1. Without this a client that lost an acknowledgement would make a second change
        // for the other devices.
        QCOMPARE(stamp(again), t1);
        QCOMPARE(ids(at(again, QStringLiteral("changes.pages.created"))), QJsonArray{newPageId});
        // Two pushes from the first connection and the empty one from the second.
        QCOMPARE(_service.requests(QStringLiteral("sync"), QStringLiteral("push")).size(), 3);
    }

    void malformedPushChangesNothing_data()
    {
        // The columns are JSON values and not texts or numbers, because the wrong type is the
        // fault under test in several rows.
        QTest::addColumn<QJsonValue>("changes");
        QTest::addColumn<QJsonValue>("lastPulledAt");
        QTest::addColumn<bool>("ownUser");
        // A correct change map, used in the rows where the fault lies elsewhere, so that one thing
        // at a time is wrong.
        const QJsonValue good(QString::fromUtf8(QJsonDocument(changeMap()).toJson()));
        // The object itself, not its text. The service expects the map as a string even though
        // this one is complete.
        QTest::newRow("changes as an object") << QJsonValue(changeMap()) << QJsonValue(1) << true;
        QTest::newRow("changes not JSON")
            << QJsonValue(QStringLiteral("{nope")) << QJsonValue(1) << true;
        QTest::newRow("changes a list")
            << QJsonValue(QStringLiteral("[]")) << QJsonValue(1) << true;
        QTest::newRow("a change set without deleted")
            << QJsonValue(QStringLiteral(R"({"pages":{"created":[],"updated":[]}})"))
            << QJsonValue(1) << true;
        QTest::newRow("created not a list")
            << QJsonValue(QStringLiteral(R"({"pages":{"created":{},"updated":[],"deleted":[]}})"))
            << QJsonValue(1) << true;
        QTest::newRow("lastPulledAt a fraction") << good << QJsonValue(1.5) << true;
        QTest::newRow("lastPulledAt not a number")
            << good << QJsonValue(QStringLiteral("soon")) << true;
        QTest::newRow("another account's id") << good << QJsonValue(1) << false;
    }

    void malformedPushChangesNothing()
    {
        QFETCH(QJsonValue, changes);
        QFETCH(QJsonValue, lastPulledAt);
        QFETCH(bool, ownUser);
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        const qint64 before = stamp(pull(*p, 0));
        // Sent directly and not through sendPush(), which would turn the object of the first row
        // into valid text.
        p->emitEvent(QStringLiteral("push"),
                     QJsonObject{{QStringLiteral("userId"),
                                  ownUser ? _service.demoUserId()
                                          : QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d99")},
                                 {QStringLiteral("lastPulledAt"), lastPulledAt},
                                 {QStringLiteral("changes"), changes}});
        const QJsonObject reply = p->next(QStringLiteral("pushed")).payload.toObject();
        // The reply has this one member and nothing else; a time stamp here could lead a client to
        // move its own forward.
        QCOMPARE(reply, (QJsonObject{{QStringLiteral("changesApplied"), false}}));
        // The unchanged stamp shows that nothing was applied, not even in part.
        QCOMPARE(stamp(pull(*p, 0)), before);
    }

    // One bad item, or another account's, is left out; the rest is applied.
    void pushKeepsToTheAccountsOwnGoodItems()
    {
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        const qint64 t0 = stamp(pull(*p, 0));
        QVERIFY(!addAccount(QStringLiteral("other"), QStringLiteral("pw")).isEmpty());
        // The page is created through the control side under the other account, as the demo
        // account has no way to do it by pushing.
        const QJsonObject theirs = _service.editAsOtherDevice(
            QStringLiteral("pages"), QStringLiteral("create"),
            {{QStringLiteral("_id"), QStringLiteral("65f0a1b2c3d4e5f60718290f")},
             {QStringLiteral("title"), QStringLiteral("Theirs")},
             {QStringLiteral("content"), QStringLiteral("their text")}},
            QStringLiteral("other"));
        QVERIFY(!theirs.isEmpty());

        // The number as title makes this item unreadable. Its id is used for nothing else, so
        // finding it later would prove that it was stored.
        const QJsonObject bad{{QStringLiteral("_id"), QStringLiteral("65f0a1b2c3d4e5f60718291f")},
                              {QStringLiteral("title"), 42}};
        // A well-formed page that names the demo user as its author but carries the id of the
        // other account's page. The service must go by the stored owner and not by what the item
        // claims.
        QJsonObject hijack =
            clientPage(QStringLiteral("65f0a1b2c3d4e5f60718290f"), QStringLiteral("Mine now"),
                       QStringLiteral("overwritten"), _service.demoUserId());
        const QJsonObject good = clientPage(newPageId, QStringLiteral("Good"),
                                            QStringLiteral("kept"), _service.demoUserId());
        const QJsonObject reply =
            push(*p, t0,
                 changeMap({{QStringLiteral("pages"),
                             QJsonObject{{QStringLiteral("created"), QJsonArray{bad, good}},
                                         {QStringLiteral("updated"), QJsonArray{hijack}}}}}));
        // Leaving items out does not fail the push. The client learns which ones were taken from
        // the echo, where the bad and the foreign one are missing.
        QCOMPARE(reply.value(QStringLiteral("changesApplied")), QJsonValue(true));
        QCOMPARE(ids(at(reply, QStringLiteral("changes.pages.created"))), QJsonArray{newPageId});
        QCOMPARE(at(reply, QStringLiteral("changes.pages.updated")), QJsonValue(QJsonArray()));

        // The whole state of the service is read, since the demo account's own pull would not show
        // the other account's page.
        const QJsonArray pages = _service.state().value(QStringLiteral("pages")).toArray();
        for (const QJsonValue& v : pages) {
            const QJsonObject page = v.toObject();
            if (page.value(QStringLiteral("_id")) == QStringLiteral("65f0a1b2c3d4e5f60718290f"))
                QCOMPARE(page.value(QStringLiteral("content")).toString(),
                         QStringLiteral("their text"));
            QVERIFY(page.value(QStringLiteral("_id")) !=
                    QStringLiteral("65f0a1b2c3d4e5f60718291f"));
        }
    }

    void editsOfAnotherDeviceArePulled_data()
    {
        // The item is what the control side is given, and the last column names the list in which
        // the next pull has to show it.
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("listed");
        QTest::newRow("page created")
            << QStringLiteral("pages") << QStringLiteral("create")
            << QJsonObject{{QStringLiteral("_id"), newPageId},
                           {QStringLiteral("title"), QStringLiteral("Elsewhere")},
                           {QStringLiteral("story"), demoStoryId},
                           {QStringLiteral("content"), QStringLiteral("typed elsewhere")}}
            << QStringLiteral("created");
        QTest::newRow("page updated")
            << QStringLiteral("pages") << QStringLiteral("update")
            << QJsonObject{{QStringLiteral("_id"), demoStormId},
                           {QStringLiteral("content"), QStringLiteral("rewritten")}}
            << QStringLiteral("updated");
        QTest::newRow("page deleted")
            << QStringLiteral("pages") << QStringLiteral("delete")
            << QJsonObject{{QStringLiteral("_id"), demoStormId}} << QStringLiteral("deleted");
        QTest::newRow("story updated")
            << QStringLiteral("stories") << QStringLiteral("update")
            << QJsonObject{{QStringLiteral("_id"), demoStoryId},
                           {QStringLiteral("title"), QStringLiteral("Renamed")}}
            << QStringLiteral("updated");
        QTest::newRow("notebook created")
            << QStringLiteral("notebooks") << QStringLiteral("create")
            << QJsonObject{{QStringLiteral("_id"), newPageId},
                           {QStringLiteral("title"), QStringLiteral("Second")}}
            << QStringLiteral("created");
        QTest::newRow("notebook deleted")
            << QStringLiteral("notebooks") << QStringLiteral("delete")
            << QJsonObject{{QStringLiteral("_id"), demoNotebookId}} << QStringLiteral("deleted");
    }

    void editsOfAnotherDeviceArePulled()
    {
        QFETCH(QString, collection);
        QFETCH(QString, action);
        QFETCH(QJsonObject, item);
        QFETCH(QString, listed);
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        const qint64 t0 = stamp(pull(*p, 0));
        // Makes the change on the service side without a connection. It returns an object with the
        // stamp of the change, or an empty one when it was not made.
        const QJsonObject edit = _service.editAsOtherDevice(collection, action, item);
        QVERIFY(!edit.isEmpty());
        QVERIFY(stamp(edit) > t0);

        const QJsonObject reply = pull(*p, t0);
        // The stamp of the pull is that of the last change, not the moment of asking, so two pulls
        // in a row agree.
        QCOMPARE(stamp(reply), stamp(edit));
        const QJsonObject changes = reply.value(QStringLiteral("changes")).toObject();
        const QString id = item.value(QStringLiteral("_id")).toString();
        QCOMPARE(ids(at(changes, collection + QLatin1Char('.') + listed)), QJsonArray{id});
        // Deleted items come as bare ids, so there are no members to compare.
        if (listed != QLatin1String("deleted")) {
            const QJsonObject pulled =
                at(changes, collection + QLatin1Char('.') + listed).toArray()[0].toObject();
            // The members that were set must come back with the same values; others the service
            // filled in are not looked at.
            for (auto it = item.begin(); it != item.end(); ++it)
                QCOMPARE(pulled.value(it.key()), it.value());
        }
        // Only that one change: every other list is empty.
        int listedItems = 0;
        // Adds up the lengths of the nine lists. For the deleted notebook this means that its
        // story and pages are not reported along with it.
        for (const QString& c :
             {QStringLiteral("notebooks"), QStringLiteral("stories"), QStringLiteral("pages")})
            for (const QString& k :
                 {QStringLiteral("created"), QStringLiteral("updated"), QStringLiteral("deleted")})
                listedItems += int(at(changes, c + QLatin1Char('.') + k).toArray().size());
        QCOMPARE(listedItems, 1);
        QCOMPARE(pull(*p, stamp(reply)).value(QStringLiteral("changes")).toObject(), changeMap());
    }

    void malformedReplies_data()
    {
        // The second column says which of the two replies is broken. The fractional stamp appears
        // for both, because a client reads it in both places.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("event");
        QTest::newRow("not an object") << QStringLiteral("notObject") << QStringLiteral("pulled");
        QTest::newRow("no changes") << QStringLiteral("missingChanges") << QStringLiteral("pulled");
        QTest::newRow("timestamp 1.5")
            << QStringLiteral("fractionalTimestamp") << QStringLiteral("pulled");
        QTest::newRow("timestamp as text")
            << QStringLiteral("textTimestamp") << QStringLiteral("pulled");
        QTest::newRow("created not a list")
            << QStringLiteral("createdNotArray") << QStringLiteral("pulled");
        QTest::newRow("one bad item") << QStringLiteral("badItem") << QStringLiteral("pulled");
        QTest::newRow("pushed without changesApplied")
            << QStringLiteral("missingChangesApplied") << QStringLiteral("pushed");
        QTest::newRow("pushed timestamp 1.5")
            << QStringLiteral("fractionalTimestamp") << QStringLiteral("pushed");
    }

    void malformedReplies()
    {
        QFETCH(QString, shape);
        QFETCH(QString, event);
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        // The whole reply from before the switch is the measure for the rest: the broken one
        // should differ from it in the one named way.
        const QJsonObject plain = pull(*p, 0);
        QVERIFY(_service.switchSyncReply(
            QStringLiteral("malformed"),
            {{QStringLiteral("shape"), shape}, {QStringLiteral("event"), event}}));
        QJsonValue payload;
        if (event == QLatin1String("pulled")) {
            p->emitEvent(QStringLiteral("pull"),
                         QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                     {QStringLiteral("lastPulledAt"), 0}});
            payload = p->next(QStringLiteral("pulled")).payload;
        } else {
            sendPush(*p, stamp(plain), changeMap());
            payload = p->next(QStringLiteral("pushed")).payload;
        }
        const QJsonObject broken = payload.toObject();
        if (shape == QLatin1String("notObject")) {
            // An object has no text form here, so the payload itself is looked at and not the
            // converted copy, which is empty.
            QVERIFY(payload.isString());
        } else if (shape == QLatin1String("missingChanges")) {
            QVERIFY(!broken.contains(QStringLiteral("changes")));
            QCOMPARE(stamp(broken), stamp(plain));
        } else if (shape == QLatin1String("fractionalTimestamp")) {
            QCOMPARE(broken.value(QStringLiteral("timestamp")).toDouble(), 1.5);
        } else if (shape == QLatin1String("textTimestamp")) {
            // The same stamp as before, but as text: the value is right and the type is what a
            // client must notice.
            QCOMPARE(broken.value(QStringLiteral("timestamp")).toString(),
                     QString::number(stamp(plain)));
        } else if (shape == QLatin1String("createdNotArray")) {
            QVERIFY(at(broken, QStringLiteral("changes.pages.created")).isObject());
        } else if (shape == QLatin1String("badItem")) {
            const QJsonArray good = at(plain, QStringLiteral("changes.pages.created")).toArray();
            const QJsonArray mixed = at(broken, QStringLiteral("changes.pages.created")).toArray();
            // The bad item is added to the good ones and replaces none. It is known by its numeric
            // title, so its place in the list does not matter, and the others must equal the
            // earlier ones exactly.
            QCOMPARE(mixed.size(), good.size() + 1);
            int bad = 0;
            for (const QJsonValue& v : mixed) {
                if (v.toObject().value(QStringLiteral("title")).isDouble())
                    ++bad;
                else
                    QVERIFY(good.contains(v));
            }
            QCOMPARE(bad, 1);
        } else if (shape == QLatin1String("missingChangesApplied")) {
            QVERIFY(!broken.contains(QStringLiteral("changesApplied")));
            QVERIFY(broken.contains(QStringLiteral("timestamp")));
        }
        // One reply only: the next is whole again.
        QCOMPARE(pull(*p, 0), plain);
        const QJsonArray sent = _service.requests(QStringLiteral("sync"), event);
        // The records are in order of sending. For "pulled" entry 0 is the pull at the start and
        // entry 1 the broken one; no push came earlier, so for "pushed" it is entry 0.
        QCOMPARE(sent[event == QLatin1String("pulled") ? 1 : 0]
                     .toObject()
                     .value(QStringLiteral("injected"))
                     .toString(),
                 QStringLiteral("malformed"));
    }

    void replySwitches_data()
    {
        // Each action changes how one "pulled" reply is delivered, not what is in it.
        QTest::addColumn<QString>("action");
        QTest::newRow("delay") << QStringLiteral("delay");
        QTest::newRow("drop") << QStringLiteral("drop");
        QTest::newRow("duplicate") << QStringLiteral("duplicate");
        QTest::newRow("reorder") << QStringLiteral("reorder");
        QTest::newRow("cut") << QStringLiteral("cut");
    }

    void replySwitches()
    {
        QFETCH(QString, action);
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        // The stamp for the second pull further down. This first pull is sent before the switch is
        // set and is not affected by it.
        const qint64 now = stamp(pull(*p, 0));
        QVERIFY(
            _service.switchSyncReply(action, {{QStringLiteral("event"), QStringLiteral("pulled")},
                                              {QStringLiteral("ms"), 50}}));
        // The first pull (of everything) meets the switch; the second (of
        // nothing new) is told apart by its empty lists.
        p->emitEvent(QStringLiteral("pull"),
                     QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                 {QStringLiteral("lastPulledAt"), 0}});
        if (action == QLatin1String("cut")) {
            QVERIFY(p->waitClosed());
            // The count of one is the pull at the start: the connection closed without delivering
            // the switched reply. Nothing further can be asked on it, so the test ends here.
            QCOMPARE(p->count(QStringLiteral("pulled")), 1);
            QVERIFY(_service.syncConnections().isEmpty());
            return;
        }
        // The late reply must still be complete, with its five pages.
        if (action == QLatin1String("delay")) {
            QCOMPARE(ids(at(p->next(QStringLiteral("pulled")).payload,
                            QStringLiteral("changes.pages.created")))
                         .size(),
                     5);
        } else {
            p->emitEvent(QStringLiteral("pull"),
                         QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                     {QStringLiteral("lastPulledAt"), now}});
            // Takes the next reply and counts its created pages: 5 marks the answer to the first
            // pull, 0 the answer to the second. The order of the numbers below is the order of
            // arrival.
            const auto pagesOf = [&] {
                return ids(at(p->next(QStringLiteral("pulled")).payload,
                              QStringLiteral("changes.pages.created")))
                    .size();
            };
            if (action == QLatin1String("drop")) {
                QCOMPARE(pagesOf(), 0); // the first reply never came before it
            } else if (action == QLatin1String("duplicate")) {
                // The full reply comes twice, then the empty one: 5, 5, 0.
                QCOMPARE(pagesOf(), 5);
                QCOMPARE(pagesOf(), 5);
                QCOMPARE(pagesOf(), 0);
            } else if (action == QLatin1String("reorder")) {
                // The empty reply overtakes the full one: 0, then 5. A client that trusted the
                // order would match them to the wrong requests.
                QCOMPARE(pagesOf(), 0);
                QCOMPARE(pagesOf(), 5);
            }
        }
        // One more pull shows that no reply is left waiting in the queue and that the switch has
        // ended.
        QCOMPARE(pull(*p, now).value(QStringLiteral("changes")).toObject(), changeMap());
        const QJsonArray sent = _service.requests(QStringLiteral("sync"), QStringLiteral("pulled"));
        // Entry 0 is the pull before the switch, entry 1 the one that met it. The last entry comes
        // from the closing pull and carries no mark.
        QCOMPARE(sent[1].toObject().value(QStringLiteral("injected")).toString(), action);
        QVERIFY(sent.last().toObject().value(QStringLiteral("injected")).isNull());
    }

    // The same push is sent twice, refused and then accepted. The stamp stays at t0 in between,
    // which proves that the refusal was not applied behind the client's back, and the switch holds
    // for one push.
    void refusedPushAppliesNothing()
    {
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        const qint64 t0 = stamp(pull(*p, 0));
        QVERIFY(_service.switchSyncReply(QStringLiteral("refuse")));
        const QJsonObject changes = changeMap(
            {{QStringLiteral("pages"),
              QJsonObject{{QStringLiteral("created"),
                           QJsonArray{clientPage(newPageId, QStringLiteral("N"),
                                                 QStringLiteral("n"), _service.demoUserId())}}}}});
        QCOMPARE(push(*p, t0, changes), (QJsonObject{{QStringLiteral("changesApplied"), false}}));
        QCOMPARE(stamp(pull(*p, 0)), t0);
        const QJsonObject applied = push(*p, t0, changes);
        QCOMPARE(applied.value(QStringLiteral("changesApplied")), QJsonValue(true));
        QVERIFY(stamp(applied) > t0);
    }

    void cutDisconnectsTheAccountsConnections()
    {
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        // An unknown account gives -1, which tells it from an account that exists but has no
        // connection open. The next call returns the number of connections cut.
        QCOMPARE(_service.cutSyncConnections(QStringLiteral("nobody")), -1);
        QCOMPARE(_service.cutSyncConnections(StandInService::demoUsername()), 1);
        QVERIFY(p->waitClosed());
        QCOMPARE(_service.requests(QStringLiteral("sync"), QStringLiteral("disconnect")).size(), 1);
    }

    void renewedTokenIsSentAndValid_data()
    {
        // The old token either goes on working beside the new one or ends at once. In both cases
        // the open connection must survive.
        QTest::addColumn<bool>("revokeOld");
        QTest::newRow("old token kept") << false;
        QTest::newRow("old token ended") << true;
    }

    void renewedTokenIsSentAndValid()
    {
        QFETCH(bool, revokeOld);
        const QString old = signIn();
        auto p = peer(old);
        QVERIFY(p->admitted());
        const QStringList tokens =
            _service.updateAccessToken(StandInService::demoUsername(), revokeOld);
        // One token for the one open connection. The event that follows must carry the same token
        // and no other member.
        QCOMPARE(tokens.size(), 1);
        const QJsonObject sent = p->next(QStringLiteral("updateAccessToken")).payload.toObject();
        QCOMPARE(sent, (QJsonObject{{QStringLiteral("token"), tokens[0]}}));
        const QString path = settingPath(_service.demoUserId());
        QCOMPARE(get(path, {tokens[0], tokens[0]}).status, 200);
        // Checks the old token over the web API, where a sign-in is tested with each request; the
        // connection opened with it is tried separately below.
        QCOMPARE(get(path, {old, old}).status, revokeOld ? 401 : 200);
        // The connection goes on under the new sign-in.
        QVERIFY(stamp(pull(*p, 0)) > 0);
        SyncPeer again;
        // The new token must also open a connection of its own, not merely be accepted on the one
        // it was sent to.
        QVERIFY(again.open(_service.apiBase(), _service.demoUserId(), tokens[0]));
    }

    // Uses a service of its own with a state file, so that killing it does not disturb the shared
    // one. The helpers post() and get() are bound to the shared service, so requests here are
    // built by hand.
    void stateSurvivesARestart()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder "state" does not exist yet; starting the service has to create it.
        const QString file = folder.filePath(QStringLiteral("state/service.json"));
        StandInService kept;
        QVERIFY2(kept.start(signingKey, file), qPrintable(kept.errorString()));
        // The file is there right after the start, before the first change.
        QVERIFY(QFile::exists(file));

        QUrl url = kept.apiBase();
        url.setPath(QStringLiteral("/users/login"));
        const QString token =
            wait(_network.post(request(url, {}, 0),
                               QJsonDocument(signedBody(loginBody(StandInService::demoUsername(),
                                                                  StandInService::demoPassword())))
                                   .toJson()))
                .json()
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("token"))
                .toString();
        QVERIFY(!token.isEmpty());
        url.setPath(settingPath(kept.demoUserId()));
        const QJsonObject setting{{QStringLiteral("theme"), 1},
                                  {QStringLiteral("fontSize"), QStringLiteral("large")}};
        QCOMPARE(wait(_network.post(request(url, {token, token}, 0),
                                    QJsonDocument(signedBody(setting)).toJson()))
                     .status,
                 200);

        // Set inside the block below and needed after the restart, as the mark that the restored
        // clock must not fall behind.
        qint64 pushedAt = 0;
        {
            auto p = peer(token, &kept);
            QVERIFY(p->admitted());
            const qint64 t0 = stamp(pull(*p, 0));
            const QJsonObject reply = push(
                *p, t0,
                changeMap({{QStringLiteral("pages"),
                            QJsonObject{{QStringLiteral("created"),
                                         QJsonArray{clientPage(newPageId, QStringLiteral("Kept"),
                                                               QStringLiteral("survives"),
                                                               kept.demoUserId())}}}}}));
            // From the moment this reply is read the page counts as saved, and the kill that
            // follows holds the service to it.
            pushedAt = stamp(reply);
            QVERIFY(pushedAt > t0);
        }
        // Killed, not stopped: what was acknowledged is on disk already.
        kept.kill();
        // Nothing but the state file itself: no temporary file was left behind.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files),
                 QStringList{QFileInfo(file).fileName()});
        QVERIFY2(kept.start(signingKey, file), qPrintable(kept.errorString()));

        // The address is asked for again, since the restarted service need not have the same one.
        url = kept.apiBase();
        url.setPath(QStringLiteral("/users/auto-login"));
        // The token from before the kill is used without signing in anew, so the sessions must
        // have been saved too.
        QCOMPARE(wait(_network.post(request(url, {token, token}, 0),
                                    QJsonDocument(signedBody({})).toJson()))
                     .status,
                 200);
        url.setPath(settingPath(kept.demoUserId()));
        const QJsonObject stored = wait(_network.get(request(url, {token, token}, 0)))
                                       .json()
                                       .value(QStringLiteral("data"))
                                       .toObject();
        QCOMPARE(stored.value(QStringLiteral("theme")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("fontSize")).toString(), QStringLiteral("large"));
        url.setPath(QStringLiteral("/pages/") + newPageId);
        QCOMPARE(at(wait(_network.get(request(url, {token, token}, 0))).json(),
                    QStringLiteral("data.content")),
                 QJsonValue(QStringLiteral("survives")));

        auto p = peer(token, &kept);
        QVERIFY(p->admitted());
        const QJsonObject all = pull(*p, 0);
        // The stamp may be later than the push but not earlier; a clock set back would hide new
        // changes from a client that already holds pushedAt.
        QVERIFY(stamp(all) >= pushedAt);
        QVERIFY(ids(at(all, QStringLiteral("changes.pages.created"))).contains(newPageId));
        // The clock goes on from where it was.
        const QJsonObject edit =
            kept.editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"),
                                   {{QStringLiteral("_id"), newPageId},
                                    {QStringLiteral("title"), QStringLiteral("Later")}});
        QVERIFY(stamp(edit) > pushedAt);
        // The new edit must come up in a pull from the old stamp, as updated and not as created,
        // since the page existed at that time.
        QCOMPARE(ids(at(pull(*p, pushedAt), QStringLiteral("changes.pages.updated"))),
                 QJsonArray{newPageId});
        kept.stop();

        // A file that is not a state file stops the start and stays as it was.
        QFile broken(folder.filePath(QStringLiteral("broken.json")));
        // The text breaks off in the middle of an object, as a half-written file would.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"version\": 1, \"accounts\": ");
        broken.close();
        StandInService refused;
        QVERIFY(!refused.start(signingKey, broken.fileName()));
        QVERIFY(broken.open(QIODevice::ReadOnly));
        // The bytes are compared after the failed start: overwriting the file with fresh demo
        // content would destroy what could still be recovered by hand.
        QCOMPARE(broken.readAll(), QByteArray("{\"version\": 1, \"accounts\": "));
    }

    // What the client's models write is taken, and what the service sends
    // back reads with the client's readers; the broken item of the switch
    // does not.
    void itemsCrossTheWireInTheClientsForms()
    {
        // The other tests build their JSON by hand; this one uses the client's own models in both
        // directions, so a difference between the two forms shows here.
        auto p = peer(signIn());
        QVERIFY(p->admitted());
        // The raw frame is a list of the event's name and its payload, hence at(1). It is parsed
        // with the models' own JSON type and not passed through Qt's classes.
        const auto pulledJson = [&](const QString& name) {
            const SyncPeer::Event event = p->next(name);
            return Json::parse(event.raw.toStdString()).at(1);
        };
        p->emitEvent(QStringLiteral("pull"),
                     QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                 {QStringLiteral("lastPulledAt"), 0}});
        const Json pulled = pulledJson(QStringLiteral("pulled"));
        const Json& changes = pulled.at("changes");
        // Counts the items that keep their key part after reading: a notebook its id, a story its
        // notebook, a page its story. One notebook, one story and five pages make the 7 expected
        // below.
        int read = 0;
        for (const Json& item : changes.at("notebooks").at("created"))
            read += NotebookModel::fromJson(item).toEntity().id.isEmpty() ? 0 : 1;
        for (const Json& item : changes.at("stories").at("created"))
            read += StoryModel::fromJson(item).toEntity().notebook ? 1 : 0;
        for (const Json& item : changes.at("pages").at("created"))
            read += PageModel::fromJson(item).toEntity().story ? 1 : 0;
        QCOMPARE(read, 7);

        const DateTime now = DateTime::currentLocal();
        UserModel author;
        author.id = _service.demoUserId();
        author.username = StandInService::demoUsername();
        NotebookModel notebook;
        notebook.id = QStringLiteral("65f0a1b2c3d4e5f6071829a1");
        notebook.title = QStringLiteral("Notebook");
        notebook.created = now;
        notebook.updated = now;
        notebook.emojiIcon = QStringLiteral("📗");
        notebook.author = author;
        StoryModel story;
        story.id = QStringLiteral("65f0a1b2c3d4e5f6071829a2");
        story.title = QStringLiteral("Story");
        story.order = 2;
        story.created = now;
        story.author = author;
        // Story and notebook are both new and go out in the same push, so the service has to
        // accept a reference to an item that arrives with it.
        story.notebook = notebook;
        PageModel page;
        page.id = QStringLiteral("65f0a1b2c3d4e5f6071829a3");
        page.title = QStringLiteral("页面");
        page.content = QStringLiteral("Line one\n\n第二段");
        page.created = now;
        page.updated = now;
        page.author = author;
        page.story = story;
        // A page that has just its id set is enough to serve as parent; the group itself is demo
        // content and is not pushed.
        PageModel group;
        group.id = demoGroupId;
        page.parent = group;
        Json created = Json::object();
        created["notebooks"] = {{"created", Json::array({notebook.toJson()})},
                                {"updated", Json::array()},
                                {"deleted", Json::array()}};
        created["stories"] = {{"created", Json::array({story.toJson()})},
                              {"updated", Json::array()},
                              {"deleted", Json::array()}};
        created["pages"] = {{"created", Json::array({page.toJson()})},
                            {"updated", Json::array()},
                            {"deleted", Json::array()}};
        // The finished text is passed as a string, which sendPush() leaves as it is. The service
        // thus gets exactly what the models wrote.
        sendPush(*p, pulled.at("timestamp").get<qint64>(), QString::fromStdString(created.dump()));
        const Json pushed = pulledJson(QStringLiteral("pushed"));
        QVERIFY(pushed.at("changesApplied").get<bool>());
        const Json& echo = pushed.at("changes");
        QCOMPARE(NotebookModel::fromJson(echo.at("notebooks").at("created").at(0)).emojiIcon,
                 notebook.emojiIcon);
        const StoryModel storyBack = StoryModel::fromJson(echo.at("stories").at("created").at(0));
        // The echo must give back the references as something the models can follow, whether it
        // sends ids or objects.
        QCOMPARE(storyBack.notebook->id, notebook.id);
        QCOMPARE(storyBack.order, 2);
        const PageModel pageBack = PageModel::fromJson(echo.at("pages").at("created").at(0));
        QCOMPARE(pageBack.content, page.content);
        QCOMPARE(pageBack.title, page.title);
        QCOMPARE(pageBack.parent->id, demoGroupId);
        QCOMPARE(pageBack.story->id, story.id);
        QCOMPARE(pageBack.author->id, author.id);
        // The times are compared in whole milliseconds: 1234567 microseconds count as 1234. Finer
        // digits need not survive the way over the wire.
        QCOMPARE(pageBack.created->microsecondsSinceEpoch() / 1000,
                 now.microsecondsSinceEpoch() / 1000);

        // No event is named here, and the next pull is the one that meets the switch.
        QVERIFY(_service.switchSyncReply(QStringLiteral("malformed"),
                                         {{QStringLiteral("shape"), QStringLiteral("badItem")}}));
        p->emitEvent(QStringLiteral("pull"),
                     QJsonObject{{QStringLiteral("userId"), _service.demoUserId()},
                                 {QStringLiteral("lastPulledAt"), 0}});
        int good = 0;
        int bad = 0;
        const Json broken = pulledJson(QStringLiteral("pulled"));
        for (const Json& item : broken.at("changes").at("pages").at("created")) {
            // Each item is read on its own, so that the bad one does not keep the rest from being
            // counted. The reader reports it by an exception.
            try {
                PageModel::fromJson(item).toEntity();
                ++good;
            } catch (const std::exception&) {
                ++bad;
            }
        }
        // Six good ones are the five demo pages and the page pushed above; the seventh item is the
        // one the switch added.
        QCOMPARE(good, 6);
        QCOMPARE(bad, 1);
    }
};

// Gives the tests a QCoreApplication, whose event handling the network replies need, without
// asking for a display. As the class with Q_OBJECT is defined in a source file, its generated code
// is included below.
QTEST_GUILESS_MAIN(TestStandInService)
#include "tst_stand_in_service.moc"
