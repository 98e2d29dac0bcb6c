#pragma once

#include "data/datasources/local/preferences_data_source.h"
#include "data/models/json_reader.h"
#include "domain/reposities/profile_reposity.h"

class SecretStore;

// The profile record under "profile" in the key-value store. The access token
// and the remembered password live in the credential store, never in the
// record.
class ProfileReposityImpl : public ProfileReposity {
  public:
    static constexpr const char* kKey = "profile";
    // The unsent editor preferences, one JSON object by user id.
    static constexpr const char* kUnsentSettingsKey = "unsentDesktopSettings";
    static constexpr const char* kAccessTokenEntry = "accessToken";
    static constexpr const char* kPasswordEntry = "localPassword";

    ProfileReposityImpl(PreferencesDataSource& preferences, SecretStore& secrets);

    QCoro::Task<DataResponse<Profile>> getProfile() override;
    QCoro::Task<void> saveProfile(Profile profile) override;
    QCoro::Task<std::optional<DesktopSetting>> unsentDesktopSetting(QString userId) override;
    QCoro::Task<void> keepUnsentDesktopSetting(QString userId, DesktopSetting setting) override;
    QCoro::Task<void> forgetSentDesktopSetting(QString userId, DesktopSetting sent) override;

  private:
    QCoro::Task<QString> _readSecret(QString name);
    // The stored object of unsent settings; an empty one when there is none
    // or it cannot be read.
    Json _unsentSettings() const;
    void _storeUnsentSettings(const Json& settings);

    PreferencesDataSource& _preferences;
    SecretStore& _secrets;
};
