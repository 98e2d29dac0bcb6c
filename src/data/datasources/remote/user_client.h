#pragma once

#include "data/models/desktop_setting_model.h"
#include "data/models/http_reply.h"
#include "data/models/user_model.h"
#include "domain/core/data_response.h"
#include "platform/http/http_client.h"

#include <QCoro/QCoroTask>

// The account endpoints. Replies are returned parsed, not interpreted: the
// repository reads the envelope. A body that is not a JSON object is a
// TypeError; a transport failure throws after the hooks have reported it.
class UserClient {
  public:
    UserClient(HttpClient& httpClient, QString baseUrl);

    QCoro::Task<HttpReply<UserModel>> login(QString username, QString password);
    QCoro::Task<HttpReply<NoData>> autoLogin();
    QCoro::Task<HttpReply<NoData>> logout();
    QCoro::Task<HttpReply<DesktopSettingModel>> getDesktopSetting(QString userId);
    QCoro::Task<HttpReply<NoData>> updateSetting(QString userId, DesktopSettingModel setting);

  private:
    QCoro::Task<HttpRawResponse> _send(QByteArray method, QString path,
                                       std::optional<Json> body = std::nullopt);

    HttpClient& _httpClient;
    QString _baseUrl;
};
