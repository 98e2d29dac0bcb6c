#include "data/datasources/remote/user_client.h"

#include "data/datasources/remote/api_url.h"

using remote::pathSegment;
using remote::toHttpResponse;

namespace {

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
    HttpRawResponse raw = co_await _send("POST", QStringLiteral("/users/login"), body);
    json::requireObject(raw.data, "the reply body");
    UserModel user = UserModel::fromJson(raw.data);
    co_return HttpReply<UserModel>{.data = std::move(user),
                                   .response = toHttpResponse(std::move(raw))};
}

QCoro::Task<HttpReply<NoData>> UserClient::autoLogin()
{
    co_return envelopeOnly<NoData>(
        co_await _send("POST", QStringLiteral("/users/auto-login"), Json::object()));
}

QCoro::Task<HttpReply<NoData>> UserClient::logout()
{
    co_return envelopeOnly<NoData>(co_await _send("GET", QStringLiteral("/users/logout")));
}

QCoro::Task<HttpReply<DesktopSettingModel>> UserClient::getDesktopSetting(QString userId)
{
    HttpRawResponse raw = co_await _send("GET", QStringLiteral("/users/") + pathSegment(userId) +
                                                    QStringLiteral("/desktop-setting"));
    json::requireObject(raw.data, "the reply body");
    DesktopSettingModel setting = DesktopSettingModel::fromJson(raw.data);
    co_return HttpReply<DesktopSettingModel>{.data = std::move(setting),
                                             .response = toHttpResponse(std::move(raw))};
}

QCoro::Task<HttpReply<NoData>> UserClient::updateSetting(QString userId,
                                                         DesktopSettingModel setting)
{
    co_return envelopeOnly<NoData>(co_await _send("POST",
                                                  QStringLiteral("/users/") + pathSegment(userId) +
                                                      QStringLiteral("/desktop-setting"),
                                                  setting.toJson()));
}
