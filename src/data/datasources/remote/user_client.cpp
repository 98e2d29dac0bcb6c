/*
 * Turns account operations into HTTP requests and their replies into a parsed value plus the raw
 * reply. A call names its method, path and optional body, passes them through one shared send, and
 * checks that the reply body is an object before reading it. Calls with nothing to parse return
 * the envelope alone. The "success" member is not looked at here, so a refused request still
 * returns normally.
 */
#include "data/datasources/remote/user_client.h"

#include "data/datasources/remote/api_url.h"

using remote::pathSegment;
using remote::toHttpResponse;

namespace {

// For replies whose envelope is all that matters: data stays none even on success, so callers must
// judge the outcome by the response body. The check comes first because raw is moved away in the
// return.
template <typename T> HttpReply<T> envelopeOnly(HttpRawResponse raw)
{
    json::requireObject(raw.data, "the reply body");
    return HttpReply<T>{.data = std::nullopt, .response = toHttpResponse(std::move(raw))};
}

} // namespace

UserClient::UserClient(HttpClient& httpClient, QString baseUrl)
    : _httpClient(httpClient), _baseUrl(std::move(baseUrl))
{
}

// A body of none leaves the request without one, while an empty JSON object is still a body:
// autoLogin sends the object, logout sends none.
QCoro::Task<HttpRawResponse> UserClient::_send(QByteArray method, QString path,
                                               std::optional<Json> body)
{
    HttpRequest request{.method = method, .url = remote::apiUrl(_baseUrl, path)};
    request.body = std::move(body);
    co_return co_await _httpClient.send(std::move(request));
}

QCoro::Task<HttpReply<UserModel>> UserClient::login(QString username, QString password)
{
    Json body = {{"username", json::fromQString(username)},
                 {"password", json::fromQString(password)}};
    // Named first: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
    const QByteArray method = "POST";
    const QString path = QStringLiteral("/users/login");
    const std::optional<Json> sent = std::move(body);
    HttpRawResponse raw = co_await _send(method, path, sent);
    json::requireObject(raw.data, "the reply body");
    // Parsed from the whole reply body, not from a member picked here, and before raw is moved
    // into the response below.
    UserModel user = UserModel::fromJson(raw.data);
    co_return HttpReply<UserModel>{.data = std::move(user),
                                   .response = toHttpResponse(std::move(raw))};
}

QCoro::Task<HttpReply<NoData>> UserClient::autoLogin()
{
    const QByteArray method = "POST";
    const QString path = QStringLiteral("/users/auto-login");
    const std::optional<Json> body = Json::object();
    HttpRawResponse raw = co_await _send(method, path, body);
    co_return envelopeOnly<NoData>(std::move(raw));
}

QCoro::Task<HttpReply<NoData>> UserClient::logout()
{
    const QByteArray method = "GET";
    const QString path = QStringLiteral("/users/logout");
    const std::optional<Json> body;
    HttpRawResponse raw = co_await _send(method, path, body);
    co_return envelopeOnly<NoData>(std::move(raw));
}

QCoro::Task<HttpReply<DesktopSettingModel>> UserClient::getDesktopSetting(QString userId)
{
    const QByteArray method = "GET";
    const QString path =
        QStringLiteral("/users/") + pathSegment(userId) + QStringLiteral("/desktop-setting");
    const std::optional<Json> body;
    HttpRawResponse raw = co_await _send(method, path, body);
    json::requireObject(raw.data, "the reply body");
    // The model copies what it needs out of raw.data, so raw can be moved into the response
    // afterwards.
    DesktopSettingModel setting = DesktopSettingModel::fromJson(raw.data);
    co_return HttpReply<DesktopSettingModel>{.data = std::move(setting),
                                             .response = toHttpResponse(std::move(raw))};
}

// Sends the full setting, not a difference. The reply's data is not parsed, so the caller keeps
// the setting it passed in.
QCoro::Task<HttpReply<NoData>> UserClient::updateSetting(QString userId,
                                                         DesktopSettingModel setting)
{
    const QByteArray method = "POST";
    const QString path =
        QStringLiteral("/users/") + pathSegment(userId) + QStringLiteral("/desktop-setting");
    const std::optional<Json> body = setting.toJson();
    HttpRawResponse raw = co_await _send(method, path, body);
    co_return envelopeOnly<NoData>(std::move(raw));
}
