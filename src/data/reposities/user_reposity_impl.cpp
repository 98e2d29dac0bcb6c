/*
 * Answers the account operations from two sources: login, logout, settings and cookies go through
 * the remote API, while create and get use only the local database. A remote reply becomes an
 * ApiResponseModel, whose success and failure are copied into the DataResponse. login itself
 * writes nothing locally, so a user is found by get only once create has stored it. Both sources
 * are held by reference and must outlive this object and its unfinished coroutines.
 */
#include "data/reposities/user_reposity_impl.h"

#include "core/object_id.h"
#include "core/utils/helper.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/models/api_response_model.h"

namespace {

// `To` appears only in the result, so callers name it; the other types are deduced. Without data
// in the reply, `convert` is not called and the result's data stays unset, whatever `success`
// says.
template <typename To, typename From, typename Convert>
DataResponse<To> envelope(const HttpReply<From>& reply, Convert convert)
{
    const auto model = ApiResponseModel<From>::fromHttpResponse(reply);
    DataResponse<To> result{.success = model.success, .failure = model.failure};
    if (model.data)
        result.data = convert(*model.data);
    return result;
}

} // namespace

UserReposityImpl::UserReposityImpl(LocalDataSource& local, ApiDataSource& api)
    : _local(local), _api(api)
{
}

QCoro::Task<DataResponse<User>> UserReposityImpl::login(QString username, QString password)
{
    // Named first: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
    const QString name = username.trimmed();
    // Trimming comes before hashing, so " abc " and "abc" give the same digest.
    const QString digest = Helper::hmacSha1(password.trimmed(), _api.settings.signingKey);
    const auto reply = co_await _api.user.login(name, digest);
    co_return envelope<User>(reply, [](const UserModel& m) { return m.toEntity(); });
}

QCoro::Task<DataResponse<NoData>> UserReposityImpl::autoLogin()
{
    auto result = ApiResponseModel<NoData>::fromHttpResponse(co_await _api.user.autoLogin());
    co_return DataResponse<NoData>{.success = result.success, .failure = result.failure};
}

QCoro::Task<DataResponse<NoData>> UserReposityImpl::logout()
{
    auto result = ApiResponseModel<NoData>::fromHttpResponse(co_await _api.user.logout());
    co_return DataResponse<NoData>{.success = result.success, .failure = result.failure};
}

QCoro::Task<DataResponse<DesktopSetting>> UserReposityImpl::getDesktopSetting(QString userId)
{
    const auto reply = co_await _api.user.getDesktopSetting(userId);
    co_return envelope<DesktopSetting>(reply,
                                       [](const DesktopSettingModel& m) { return m.toEntity(); });
}

QCoro::Task<DataResponse<bool>> UserReposityImpl::updateSetting(QString userId,
                                                                DesktopSetting setting)
{
    const DesktopSettingModel model = DesktopSettingModel::fromEntity(setting);
    const auto reply = co_await _api.user.updateSetting(userId, model);
    auto result = ApiResponseModel<NoData>::fromHttpResponse(reply);
    // The bool stays unset even on success: callers must test `success`, not `data`.
    co_return DataResponse<bool>{.success = result.success, .failure = result.failure};
}

QCoro::Task<DataResponse<bool>> UserReposityImpl::clearCookies()
{
    try {
        co_await _api.cookieJar.deleteAll();
    } catch (...) {
        // Whatever was thrown ends here; the caller sees success false with no failure to explain
        // it.
        co_return DataResponse<bool>{.success = false};
    }
    co_return DataResponse<bool>{.success = true};
}

QCoro::Task<DataResponse<User>> UserReposityImpl::create(User user)
{
    UserModel record = UserModel::fromEntity(user);
    record.localKey.reset();
    // The id is settled before the write, so the stored record and the answer carry the same one.
    if (record.id.isEmpty())
        record.id = ObjectId::generate();
    LocalDatabase& db = _local.database;
    db.write([&] { db.users().put(record); });
    User stored = record.toEntity();
    stored.token = user.token;
    co_return DataResponse<User>{.success = true, .data = stored};
}

QCoro::Task<DataResponse<User>> UserReposityImpl::get(QString id)
{
    DataResponse<User> result{.success = true};
    // An unknown id is no error: success stays true and data is unset.
    if (const auto record = _local.database.users().getById(id))
        result.data = record->toEntity();
    co_return result;
}
