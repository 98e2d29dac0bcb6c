// The stand-in service must refuse what the real service refuses, or client
// tests against it prove nothing. These tests talk to it with plain requests
// signed by a signer of their own, independent of the client's code.

#include "support/stand_in_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

using testsupport::StandInService;

namespace {

const QString signingKey = QStringLiteral("penmoor-development-signing-key-00000000");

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

QString queryString(const QJsonObject& body)
{
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == QLatin1String("sign") || it.key() == QLatin1String("timestamp"))
            continue;
        if (it.value().isNull() || it.value() == QJsonValue(QString()))
            continue;
        keys << it.key();
    }
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString& key : keys)
        pairs << key + QLatin1Char('=') + textForm(body.value(key));
    return pairs.join(QLatin1Char('&'));
}

QJsonObject signedBody(QJsonObject body, const QString& key = signingKey)
{
    const QString timestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString text = queryString(body) + QStringLiteral("&key=") + key +
                         QStringLiteral("&timestamp=") + timestamp;
    body.insert(
        QStringLiteral("sign"),
        QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper()));
    body.insert(QStringLiteral("timestamp"), timestamp);
    return body;
}

QString passwordDigest(const QString& password)
{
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

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray setCookie;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    bool isJson() const
    {
        QJsonParseError e;
        QJsonDocument::fromJson(body, &e);
        return e.error == QJsonParseError::NoError;
    }
};

struct Credentials {
    QString cookie; // the accessToken cookie's value; none when empty
    QString bearer; // the bearer token; none when empty
};

enum class Bearer { None, Same, OtherSignIn, MadeUp };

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

Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(Bearer)
Q_DECLARE_METATYPE(StandInService::Failure)

class TestStandInService : public QObject {
    Q_OBJECT

    StandInService _service;
    QNetworkAccessManager _network;

    Reply wait(QNetworkReply* reply)
    {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A safety net only: the stall case ends through its transfer time-out.
        QTimer::singleShot(30000, reply, &QNetworkReply::abort);
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        if (reply->isOpen())
            r.body = reply->readAll();
        r.setCookie = reply->rawHeader("set-cookie");
        reply->deleteLater();
        return r;
    }

    QNetworkRequest request(const QUrl& url, const Credentials& credentials, int timeoutMs)
    {
        QNetworkRequest req(url);
        // Cookies go only where the test puts them.
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!credentials.cookie.isEmpty())
            req.setRawHeader("cookie", "accessToken=" + credentials.cookie.toUtf8());
        if (!credentials.bearer.isEmpty())
            req.setRawHeader("authorization", "Bearer " + credentials.bearer.toUtf8());
        if (timeoutMs > 0)
            req.setTransferTimeout(timeoutMs);
        return req;
    }

    Reply post(const QString& path, const QByteArray& body, const Credentials& credentials = {},
               int timeoutMs = 0)
    {
        QUrl url = _service.apiBase();
        url.setPath(path);
        return wait(_network.post(request(url, credentials, timeoutMs), body));
    }

    Reply post(const QString& path, const QJsonObject& body, const Credentials& credentials = {},
               int timeoutMs = 0)
    {
        return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact), credentials,
                    timeoutMs);
    }

    Reply get(const QString& path, const Credentials& credentials = {})
    {
        QUrl url = _service.apiBase();
        url.setPath(path);
        return wait(_network.get(request(url, credentials, 0)));
    }

    Reply login(const QString& username = StandInService::demoUsername(),
                const QString& password = StandInService::demoPassword(), int timeoutMs = 0)
    {
        return post(QStringLiteral("/users/login"), signedBody(loginBody(username, password)), {},
                    timeoutMs);
    }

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
        return _service
            .control(
                "POST", QStringLiteral("accounts"),
                {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}})
            .body.value(QStringLiteral("account"))
            .toObject()
            .value(QStringLiteral("_id"))
            .toString();
    }

    QString settingPath(const QString& userId) const
    {
        return QStringLiteral("/users/%1/desktop-setting").arg(userId);
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(signingKey), qPrintable(_service.errorString()));
    }

    void init() { QVERIFY(_service.reset()); }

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
        QCOMPARE(reply.setCookie, "accessToken=" + token.toUtf8() + "; Path=/; HttpOnly");

        const QJsonArray recorded =
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/login"));
        QCOMPARE(recorded.size(), 1);
        const QJsonObject sent =
            QJsonDocument::fromJson(
                recorded[0].toObject().value(QStringLiteral("body")).toString().toUtf8())
                .object();
        QCOMPARE(sent.value(QStringLiteral("password")).toString(),
                 passwordDigest(StandInService::demoPassword()));

        const Reply setting = get(settingPath(_service.demoUserId()), {token, token});
        QCOMPARE(setting.status, 200);
        QCOMPARE(setting.json().value(QStringLiteral("success")), QJsonValue(true));
    }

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
            body.insert(QStringLiteral("isDesktop"), true);
            break;
        case Tamper::LowerCaseSign:
            body.insert(QStringLiteral("sign"), sign.toLower());
            break;
        case Tamper::DropSign:
            body.remove(QStringLiteral("sign"));
            break;
        case Tamper::NumericTimestamp:
            body.insert(QStringLiteral("timestamp"),
                        body.value(QStringLiteral("timestamp")).toString().toLongLong());
            break;
        }
        const Reply reply = post(QStringLiteral("/users/login"), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(QStringLiteral("success")), QJsonValue(false));
        QVERIFY(reply.setCookie.isEmpty());
    }

    void bodyThatIsNotAnObjectIsRefused()
    {
        QCOMPARE(post(QStringLiteral("/users/login"), QByteArrayLiteral("[1,2]")).status, 400);
        QCOMPARE(post(QStringLiteral("/users/login"), QByteArrayLiteral("not json")).status, 400);
    }

    // Values the signature treats specially must verify as the client signs them.
    void signedValuesAreAccepted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain text") << QStringLiteral("Notes");
        QTest::newRow("address with space and Chinese")
            << QStringLiteral("https://example.invalid/a b/中文?q=1&r=[x]#top");
        QTest::newRow("address in capitals stays unencoded") << QStringLiteral("HTTP://A B");
        QTest::newRow("empty text is left out") << QString();
        QTest::newRow("text with equals and ampersand") << QStringLiteral("a=b&c");
    }

    void signedValuesAreAccepted()
    {
        QFETCH(QString, name);
        const QString token = signIn();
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
        QCOMPARE(stored, setting);
    }

    void passwordIsChecked_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::newRow("demo account")
            << StandInService::demoUsername() << StandInService::demoPassword() << true;
        QTest::newRow("wrong password")
            << StandInService::demoUsername() << QStringLiteral("penmoor-dem0") << false;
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
        QCOMPARE(reply.status, 200);
        const QJsonObject json = reply.json();
        QCOMPARE(json.value(QStringLiteral("success")).toBool(), success);
        QCOMPARE(reply.setCookie.isEmpty(), !success);
        if (!success) {
            QVERIFY(json.value(QStringLiteral("errorCode")).toInt() != 0);
            QVERIFY(!json.contains(QStringLiteral("data")));
        }
    }

    void passwordInClearIsRefused()
    {
        QJsonObject body = loginBody(StandInService::demoUsername(), {});
        body.insert(QStringLiteral("password"), StandInService::demoPassword());
        QCOMPARE(post(QStringLiteral("/users/login"), signedBody(body))
                     .json()
                     .value(QStringLiteral("success")),
                 QJsonValue(false));
    }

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
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), credentials).status,
                 status);
        QCOMPARE(get(settingPath(_service.demoUserId()), credentials).status, status);
    }

    void endedSignInIsRefused()
    {
        const QString token = signIn();
        QCOMPARE(get(QStringLiteral("/users/logout"), {token, token}).status, 200);
        QCOMPARE(post(QStringLiteral("/users/auto-login"), signedBody({}), {token, token}).status,
                 401);

        const QString second = signIn();
        QVERIFY(_service.revokeSessions());
        QCOMPARE(get(settingPath(_service.demoUserId()), {second, second}).status, 401);
    }

    void otherAccountsSettingIsRefused()
    {
        const QString otherId = addAccount(QStringLiteral("other"), QStringLiteral("pw"));
        QVERIFY(!otherId.isEmpty());
        const QString token = signIn();
        QCOMPARE(get(settingPath(otherId), {token, token}).status, 403);
    }

    void pagesBelongToTheirAuthor()
    {
        const QString id = QStringLiteral("65f0a1b2c3d4e5f60718293a");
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
        const Reply uploaded =
            post(path + QStringLiteral("/local"), signedBody(upload), {token, token});
        QCOMPARE(uploaded.status, 200);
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
        QCOMPARE(get(path, {other, other}).json().value(QStringLiteral("success")),
                 QJsonValue(false));
        QCOMPARE(post(path + QStringLiteral("/local"), signedBody(upload), {other, other}).body,
                 QByteArrayLiteral("false"));
    }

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
        QVERIFY(_service.injectFailure(failure, 1, QStringLiteral("/users/login")));

        const Reply broken =
            login(StandInService::demoUsername(), StandInService::demoPassword(), 1500);
        QCOMPARE(broken.status, status);
        QCOMPARE(broken.error != QNetworkReply::NoError, transportError);
        QCOMPARE(broken.isJson(), json);
        if (failure == StandInService::Failure::Stall)
            QCOMPARE(broken.error, QNetworkReply::OperationCanceledError);
        if (failure == StandInService::Failure::Cut)
            QVERIFY(broken.body.size() < 100);

        // The switch was for one request only.
        const Reply next = login();
        QCOMPARE(next.status, 200);
        QCOMPARE(next.json().value(QStringLiteral("success")), QJsonValue(true));

        const QJsonArray recorded =
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/login"));
        QCOMPARE(recorded.size(), 2);
        QVERIFY(!recorded[0].toObject().value(QStringLiteral("injected")).isNull());
        QVERIFY(recorded[1].toObject().value(QStringLiteral("injected")).isNull());
    }

    void failureSwitchKeepsToItsPathAndCount()
    {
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
        QTest::addColumn<bool>("callbackFails");
        QTest::newRow("stored") << false;
        QTest::newRow("callback failure") << true;
    }

    void imageUpload()
    {
        QFETCH(bool, callbackFails);
        const QString token = signIn();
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
        if (callbackFails)
            QVERIFY(_service.injectFailure(StandInService::Failure::CallbackFailure, 1, {},
                                           QStringLiteral("storage")));

        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [form](const QByteArray& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArrayLiteral("form-data; name=\"") + name + '"');
            part.setBody(value);
            form->append(part);
        };
        field("token", data.value(QStringLiteral("token")).toString().toUtf8());
        field("x:user", data.value(QStringLiteral("hashId")).toString().toUtf8());
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"file\"; filename=\"a.png\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
        file.setBody(image);
        form->append(file);
        QNetworkReply* pending = _network.post(QNetworkRequest(_service.storageUploadHost()), form);
        form->setParent(pending);
        const Reply upload = wait(pending);

        QString key;
        if (callbackFails) {
            QCOMPARE(upload.status, 579);
            const QRegularExpression quoted(QStringLiteral("\"key\":\"([^\"]+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = quoted.match(QString::fromUtf8(upload.body));
            QVERIFY(m.hasMatch());
            key = m.captured(1);
        } else {
            QCOMPARE(upload.status, 200);
            QCOMPARE(upload.json().value(QStringLiteral("success")), QJsonValue(true));
            key = upload.json().value(QStringLiteral("key")).toString();
            QCOMPARE(upload.json()
                         .value(QStringLiteral("data"))
                         .toObject()
                         .value(QStringLiteral("url"))
                         .toString(),
                     _service.imageHost() + key);
        }
        const Reply served = wait(_network.get(QNetworkRequest(QUrl(_service.imageHost() + key))));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, image);
    }
};

QTEST_GUILESS_MAIN(TestStandInService)
#include "tst_stand_in_service.moc"
