#pragma once

#include "data/datasources/local/local_data_source.h"
#include "domain/reposities/user_reposity.h"

class ApiDataSource;

class UserReposityImpl : public UserReposity {
  public:
    UserReposityImpl(LocalDataSource& local, ApiDataSource& api);

    // The user name and the password are trimmed; the password travels as
    // its digest (empty for an empty password).
    QCoro::Task<DataResponse<User>> login(QString username, QString password) override;
    QCoro::Task<DataResponse<NoData>> autoLogin() override;
    QCoro::Task<DataResponse<NoData>> logout() override;
    QCoro::Task<DataResponse<DesktopSetting>> getDesktopSetting(QString userId) override;
    QCoro::Task<DataResponse<bool>> updateSetting(QString userId, DesktopSetting setting) override;
    QCoro::Task<DataResponse<bool>> clearCookies() override;
    // Always a new record; a fresh object id when the user has none. The
    // answer carries the given token, which is never stored.
    QCoro::Task<DataResponse<User>> create(User user) override;
    QCoro::Task<DataResponse<User>> get(QString id) override;

  private:
    LocalDataSource& _local;
    ApiDataSource& _api;
};
