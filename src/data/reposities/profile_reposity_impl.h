#pragma once

#include "data/datasources/local/preferences_data_source.h"
#include "domain/reposities/profile_reposity.h"

class SecretStore;

// The profile record under "profile" in the key-value store. The access token
// and the remembered password live in the credential store, never in the
// record.
class ProfileReposityImpl : public ProfileReposity {
  public:
    static constexpr const char* kKey = "profile";
    static constexpr const char* kAccessTokenEntry = "accessToken";
    static constexpr const char* kPasswordEntry = "localPassword";

    ProfileReposityImpl(PreferencesDataSource& preferences, SecretStore& secrets);

    QCoro::Task<DataResponse<Profile>> getProfile() override;
    QCoro::Task<void> saveProfile(Profile profile) override;

  private:
    QCoro::Task<QString> _readSecret(QString name);

    PreferencesDataSource& _preferences;
    SecretStore& _secrets;
};
