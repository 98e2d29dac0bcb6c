#include "data/reposities/profile_reposity_impl.h"

#include "core/utils/logger.h"
#include "data/models/profile_model.h"
#include "platform/secrets/secret_store.h"

ProfileReposityImpl::ProfileReposityImpl(PreferencesDataSource& preferences, SecretStore& secrets)
    : _preferences(preferences), _secrets(secrets)
{
}

QCoro::Task<QString> ProfileReposityImpl::_readSecret(QString name)
{
    try {
        co_return co_await _secrets.read(name);
    } catch (const SecretStoreError& e) {
        // Reading the profile never fails: without the store the user signs in again.
        Logger::info(QStringLiteral("credential store unreadable: %1").arg(e.message()));
        co_return QString();
    }
}

QCoro::Task<DataResponse<Profile>> ProfileReposityImpl::getProfile()
{
    const auto text = _preferences.preferences.read(QString::fromLatin1(kKey));
    if (!text)
        co_return DataResponse<Profile>{.success = true, .data = Profile{}};

    Profile profile;
    try {
        profile = ProfileModel::fromJson(json::parse(text->toUtf8())).toEntity();
    } catch (const std::exception&) {
        // A damaged record gives the default profile; the text stays as it is
        // until the next save replaces it.
        co_return DataResponse<Profile>{.success = true, .data = Profile{}};
    }
    // A record written before the secrets moved out still holds them; it wins
    // until the next save moves them to the credential store.
    const QString tokenEntry = QString::fromLatin1(kAccessTokenEntry);
    const QString passwordEntry = QString::fromLatin1(kPasswordEntry);
    if (profile.accessToken.isEmpty())
        profile.accessToken = co_await _readSecret(tokenEntry);
    if (profile.localPassword.isEmpty())
        profile.localPassword = co_await _readSecret(passwordEntry);
    co_return DataResponse<Profile>{.success = true, .data = profile};
}

QCoro::Task<void> ProfileReposityImpl::saveProfile(Profile profile)
{
    const QString key = QString::fromLatin1(kKey);
    const std::optional<QString> previous = _preferences.preferences.read(key);
    const Json record = ProfileModel::fromEntity(profile).toJson();
    const QString text = QString::fromUtf8(json::dump(record));
    _preferences.preferences.write(key, text);
    // Both writes are queued before either is awaited: a read that follows
    // this save is queued after them and sees them.
    auto token = _secrets.write(QString::fromLatin1(kAccessTokenEntry), profile.accessToken);
    auto password = _secrets.write(QString::fromLatin1(kPasswordEntry), profile.localPassword);
    std::exception_ptr error;
    try {
        co_await std::move(token);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        co_await std::move(password);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error) {
        // The credential store refused (a keyring prompt dismissed, a locked
        // store): the record goes back to what it was, so that no stored
        // profile names a sign-in whose token was never kept.
        // Unless a later save has written the record since.
        try {
            if (_preferences.preferences.read(key) != text) {
            } else if (previous)
                _preferences.preferences.write(key, *previous);
            else
                _preferences.preferences.remove(key);
        } catch (const std::exception& e) {
            Logger::info(QStringLiteral("profile record not restored: %1")
                             .arg(QString::fromUtf8(e.what())));
        }
        std::rethrow_exception(error);
    }
}

Json ProfileReposityImpl::_unsentSettings() const
{
    const auto text = _preferences.preferences.read(QString::fromLatin1(kUnsentSettingsKey));
    if (!text)
        return Json::object();
    try {
        Json settings = json::parse(text->toUtf8());
        if (settings.is_object())
            return settings;
    } catch (const std::exception&) {
    }
    // A damaged record keeps nothing: the account's preferences are taken
    // at the next sign-in, as they were before anything was kept.
    Logger::info(QStringLiteral("the unsent desktop settings are unreadable"));
    return Json::object();
}

void ProfileReposityImpl::_storeUnsentSettings(const Json& settings)
{
    const QString key = QString::fromLatin1(kUnsentSettingsKey);
    if (settings.empty())
        _preferences.preferences.remove(key);
    else
        _preferences.preferences.write(key, QString::fromUtf8(json::dump(settings)));
}

QCoro::Task<std::optional<DesktopSetting>> ProfileReposityImpl::unsentDesktopSetting(QString userId)
{
    const Json settings = _unsentSettings();
    const auto found = settings.find(userId.toStdString());
    if (found == settings.end() || !found->is_object())
        co_return std::nullopt;
    try {
        co_return DesktopSettingModel::fromJson(*found).toEntity();
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> ProfileReposityImpl::keepUnsentDesktopSetting(QString userId,
                                                                DesktopSetting setting)
{
    Json settings = _unsentSettings();
    settings[userId.toStdString()] = DesktopSettingModel::fromEntity(setting).toJson();
    _storeUnsentSettings(settings);
    co_return;
}

QCoro::Task<void> ProfileReposityImpl::forgetSentDesktopSetting(QString userId, DesktopSetting sent)
{
    Json settings = _unsentSettings();
    const auto found = settings.find(userId.toStdString());
    if (found == settings.end())
        co_return;
    std::optional<DesktopSetting> kept;
    try {
        kept = DesktopSettingModel::fromJson(*found).toEntity();
    } catch (const std::exception&) {
    }
    // A change made while this one was on its way is still to be sent.
    if (kept && *kept != sent)
        co_return;
    settings.erase(found);
    _storeUnsentSettings(settings);
}
