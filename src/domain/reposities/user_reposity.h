#pragma once

#include "domain/core/data_response.h"
#include "domain/entities/desktop_setting.h"
#include "domain/entities/user.h"

#include <QCoro/QCoroTask>

// The account calls of the web API, the cookies of the sign-in and the local
// user record. Remote operations take success and failure from the reply; a
// transport failure fails them after the HTTP hooks have reported it.
class UserReposity {
  public:
    virtual ~UserReposity() = default;
    virtual QCoro::Task<DataResponse<User>> login(QString username, QString password) = 0;
    virtual QCoro::Task<DataResponse<NoData>> autoLogin() = 0;
    virtual QCoro::Task<DataResponse<NoData>> logout() = 0;
    virtual QCoro::Task<DataResponse<DesktopSetting>> getDesktopSetting(QString userId) = 0;
    virtual QCoro::Task<DataResponse<bool>> updateSetting(QString userId,
                                                          DesktopSetting setting) = 0;
    // Every cookie, with the stored access token; never fails.
    virtual QCoro::Task<DataResponse<bool>> clearCookies() = 0;
    virtual QCoro::Task<DataResponse<User>> create(User user) = 0;
    // Success with no data when no record has the id.
    virtual QCoro::Task<DataResponse<User>> get(QString id) = 0;
};
