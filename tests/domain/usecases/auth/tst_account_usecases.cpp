// The sign-in, renewal, sign-out and profile use cases over the real profile
// store (key-value file and an in-memory credential store) and a user
// repository whose replies the test sets.
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "domain/core/errors.h"
#include "domain/usecases/auth/auto_login_usecase.h"
#include "domain/usecases/auth/login_usecase.h"
#include "domain/usecases/auth/logout_usecase.h"
#include "domain/usecases/profile/clear_profile_usecase.h"
#include "domain/usecases/profile/get_profile_usecase.h"
#include "domain/usecases/profile/save_profile_usecase.h"
#include "domain/usecases/profile/send_desktop_setting_usecase.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the server and the local user table. A test sets the reply fields and the failure
// switches before a call, then reads the counters and `sent` to learn which requests the use case
// made. The replies are copied out, so one setting serves repeated calls until the test changes
// it.
class FakeUsers final : public UserReposity {
  public:
    DataResponse<User> loginReply;
    std::optional<User> localRecord;
    DataResponse<DesktopSetting> settingReply{.success = true};
    DataResponse<NoData> logoutReply{.success = true};
    // The switches ending in Throws make a call fail with an exception, as when no answer arrives,
    // while updateRefused gives a proper answer with success false. The use cases have to cope
    // with both kinds of failure.
    bool logoutThrows = false;
    bool autoLoginThrows = false;
    bool updateThrows = false;
    bool clearCookiesThrows = false;
    bool updateRefused = false;
    // What the account took, by user id, in order.
    QList<QPair<QString, DesktopSetting>> sent;
    int settingRequests = 0, created = 0, cookieClears = 0, updates = 0;
    QString typedName, typedPassword;

    QCoro::Task<DataResponse<User>> login(QString username, QString password) override
    {
        typedName = username;
        typedPassword = password;
        DataResponse<User> reply = loginReply;
        co_return reply;
    }
    QCoro::Task<DataResponse<NoData>> autoLogin() override
    {
        if (autoLoginThrows)
            throw TransportError(0, QStringLiteral("unreachable"));
        co_return DataResponse<NoData>{.success = true};
    }
    QCoro::Task<DataResponse<NoData>> logout() override
    {
        if (logoutThrows)
            throw TransportError(0, QStringLiteral("unreachable"));
        DataResponse<NoData> reply = logoutReply;
        co_return reply;
    }
    QCoro::Task<DataResponse<DesktopSetting>> getDesktopSetting(QString) override
    {
        ++settingRequests;
        DataResponse<DesktopSetting> reply = settingReply;
        co_return reply;
    }
    QCoro::Task<DataResponse<bool>> updateSetting(QString userId, DesktopSetting setting) override
    {
        // Counted before either failure, so `updates` is the number of attempts while `sent` holds
        // only the accepted ones. One failed and one accepted attempt give updates 2 and a single
        // entry in `sent`.
        ++updates;
        if (updateThrows)
            throw TransportError(503, QStringLiteral("gateway: the service is down"), false);
        if (updateRefused)
            co_return DataResponse<bool>{.success = false};
        sent << qMakePair(userId, setting);
        co_return DataResponse<bool>{.success = true, .data = true};
    }
    QCoro::Task<DataResponse<bool>> clearCookies() override
    {
        // Counted before the throw, so an attempt that fails still shows in the counter.
        ++cookieClears;
        if (clearCookiesThrows)
            throw DatabaseError(QStringLiteral("cookie folder cannot be written"));
        co_return DataResponse<bool>{.success = true, .data = true};
    }
    QCoro::Task<DataResponse<User>> create(User user) override
    {
        ++created;
        // Sets a fixed creation time on the returned record, so the result does not depend on the
        // real clock.
        user.created = DateTime::fromMicrosecondsSinceEpoch(1);
        co_return DataResponse<User>{.success = true, .data = user};
    }
    QCoro::Task<DataResponse<User>> get(QString) override
    {
        // Success is reported even when localRecord is empty; a missing user shows only as absent
        // data. The sign-in test relies on this to tell whether a local record has to be created.
        DataResponse<User> reply{.success = true, .data = localRecord};
        co_return reply;
    }
};

// Only checkHasFirstSynced gives an answer a test can steer, since reading the profile depends on
// it. The other overrides exist to satisfy the interface and return default replies or do nothing.
class FakeSyncs final : public SyncReposity {
  public:
    bool firstSynced = false;
    QCoro::Task<DataResponse<SyncLog>> create(SyncLog) override { co_return {}; }
    QCoro::Task<DataResponse<bool>> update(SyncLog) override { co_return {}; }
    QCoro::Task<DataResponse<bool>> finishAtRest(SyncLog) override { co_return {}; }
    QCoro::Task<DataResponse<SyncLog>> openNext(SyncLog, SyncLog) override { co_return {}; }
    QCoro::Task<DataResponse<bool>> delete_(QString) override { co_return {}; }
    QCoro::Task<DataResponse<bool>> deleteAll(QStringList) override { co_return {}; }
    QCoro::Task<DataResponse<QList<SyncLog>>> getListByUser(QString) override { co_return {}; }
    QCoro::Task<DataResponse<SyncLog>> getLastByUser(QString) override { co_return {}; }
    QCoro::Task<DataResponse<bool>> checkHasFirstSynced(QString) override
    {
        // The answer travels in `success` and `data` stays empty, so a caller has to read the
        // success flag to learn whether a first sync took place.
        co_return DataResponse<bool>{.success = firstSynced};
    }
    QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>> connect(PulledHandler, QString,
                                                                   PushedHandler) override
    {
        co_return {};
    }
    void pull(qint64, QString, QString) override {}
    void push(qint64, SyncChange<Notebook>, SyncChange<Page>, SyncChange<Story>, QString) override
    {
    }
};

// Wires the use cases to one set of stores and fakes, so what one call writes the next one reads.
// Members are built in declaration order and several hold on to earlier ones, so a dependency must
// stay declared above its users: dir before folder, folder before keyValues, the stores before
// profiles, and profiles before the use cases.
struct Account {
    // In a folder of its own, or in `folder` (a start on the folder of an
    // earlier run).
    explicit Account(const QString& folder = {}) : folder(folder.isEmpty() ? dir.path() : folder) {}
    // Created even when a folder is passed in, in which case it simply stays unused. Its
    // destructor removes the directory, so data meant to outlive this object needs a folder owned
    // by the test.
    QTemporaryDir dir;
    QString folder;
    KeyValueStore keyValues{folder};
    PreferencesDataSource preferences{keyValues};
    // Credentials live in memory only. A second Account on the same folder sees the saved
    // preferences again but starts with an empty vault.
    MemorySecretStore vault;
    ProfileReposityImpl profiles{preferences, vault};
    FakeUsers users;
    FakeSyncs syncs;
    testsupport::ManualClock clock;
    // Read through `this` each time the connectivity check runs, so a test may change it after
    // construction. The captured pointer also means that the object must stay where it was built.
    bool online = true;
    LoginUseCase login{users, profiles, clock};
    LogoutUseCase logout{profiles, users};
    AutoLoginUseCase autoLogin{users};
    GetProfileUseCase getProfile{profiles, syncs};
    SaveProfileUseCase saveProfile{profiles, users,
                                   [this]() -> QCoro::Task<bool> { co_return online; }};
    ClearProfileUseCase clearProfile{profiles};
    SendDesktopSettingUseCase sendSetting{profiles, users,
                                          [this]() -> QCoro::Task<bool> { co_return online; }};

    // Waits for the read and dereferences the data unchecked, so it needs a reply that carries a
    // profile. The tests also use it when nothing has been saved and expect a default profile
    // then.
    Profile stored() { return *testsupport::waitFor(profiles.getProfile()).data; }
    void store(const Profile& profile) { testsupport::waitFor(profiles.saveProfile(profile)); }
    // Reads the credential store directly, past the profile store, so a test can tell that a
    // password or token was really written to or removed from the vault and not just from the
    // profile handed back.
    QString vaultEntry(const char* name)
    {
        return testsupport::waitFor(vault.read(QString::fromLatin1(name)));
    }
};

// The user as the server would return it after a sign-in. Its token, "token-2", differs from the
// "token-1" in signedInBefore, which lets a test see whether the new token replaced the old one.
// Users made with different ids share the username "ann", so only the id tells accounts apart.
User replyUser(const QString& id = QStringLiteral("5f00000000000000000000aa"))
{
    User user;
    user.id = id;
    user.username = QStringLiteral("ann");
    user.token = QStringLiteral("token-2");
    return user;
}

// A machine with an earlier remembered sign-in. Each value set here differs from what a new
// sign-in brings or from an empty profile, so a test can see whether it was kept, replaced or
// cleared.
Profile signedInBefore()
{
    Profile profile;
    profile.user = replyUser();
    profile.accessToken = QStringLiteral("token-1");
    profile.localPassword = QStringLiteral("old password");
    profile.rememberPassword = true;
    profile.lastLoginName = QStringLiteral("ann");
    profile.locale = QStringLiteral("en_US");
    profile.desktopSetting = DesktopSetting{.fontSize = QStringLiteral("large")};
    return profile;
}

} // namespace

// Drives each use case through its public call and then checks three places: the returned result,
// the profile read back from the store, and the requests counted by the fake. Every test run
// builds its own Account, so nothing carries over between rows except where a test deliberately
// shares a folder.
class TestAccountUseCases : public QObject {
    Q_OBJECT

  private slots:
    void signIn_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("settingInReply");
        QTest::addColumn<bool>("localRecord");
        QTest::addColumn<QString>("localPassword");
        QTest::addColumn<QString>("fontSize"); // "" : no setting stored
        QTest::addColumn<int>("settingRequests");
        QTest::addColumn<int>("created");
        QTest::newRow("remembered, setting from the reply")
            << "5f00000000000000000000aa" << true << true << false << "secret"
            << "small" << 1 << 1;
        // The stored profile holds "old password" beforehand, so the empty expectation proves that
        // signing in without remembering removes it and does not merely skip writing. A local
        // record exists in this row, hence no create call.
        QTest::newRow("not remembered clears the old password")
            << "5f00000000000000000000aa" << false << true << true << ""
            << "small" << 1 << 0;
        QTest::newRow("a reply without setting clears it")
            << "5f00000000000000000000aa" << false << false << true << ""
            << "" << 1 << 0;
        // Without a user id there is no account to ask for preferences, so the request count is 0
        // and "large" from the earlier profile remains, although the fake has "small" ready. A
        // local record is still created because none was found.
        QTest::newRow("no id: no request, the stored setting stays")
            << "" << true << true << false << "secret"
            << "large" << 0 << 1;
    }
    void signIn()
    {
        QFETCH(QString, userId);
        QFETCH(bool, remember);
        QFETCH(bool, settingInReply);
        QFETCH(bool, localRecord);
        QFETCH(QString, localPassword);
        QFETCH(QString, fontSize);
        QFETCH(int, settingRequests);
        QFETCH(int, created);
        Account account;
        // Signing in over an existing profile is the harder case: the checks below separate what
        // must be replaced, such as the token, from what must survive, such as the locale.
        account.store(signedInBefore());
        account.users.loginReply = {.success = true, .data = replyUser(userId)};
        if (localRecord)
            account.users.localRecord = replyUser(userId);
        if (settingInReply)
            account.users.settingReply.data = DesktopSetting{.fontSize = QStringLiteral("small")};
        else
            account.users.settingReply = {.success = false};

        // The typed name and the padded password differ on purpose from what is expected
        // afterwards. "  secret " must be stored as "secret", and the last login name must be the
        // "ann" of the reply, not the typed address.
        const auto result =
            testsupport::waitFor(account.login.call({.username = QStringLiteral("ann@example.com"),
                                                     .password = QStringLiteral("  secret "),
                                                     .rememberPassword = remember}));
        QVERIFY(result.success);
        QCOMPARE(result.data->token, QStringLiteral("token-2"));

        const Profile profile = account.stored();
        QCOMPARE(profile.lastLoginName,
                 QStringLiteral("ann")); // the server's name, not the typed one
        QCOMPARE(profile.localPassword, localPassword);
        // The password is compared in the vault as well as in the profile, so both places must
        // agree, including when it is cleared.
        QCOMPARE(account.vaultEntry(ProfileReposityImpl::kPasswordEntry), localPassword);
        QCOMPARE(profile.accessToken, QStringLiteral("token-2"));
        QCOMPARE(profile.rememberPassword, remember);
        QCOMPARE(profile.user.id, userId);
        // Exact equality works because the test clock does not move on by itself between the
        // sign-in and this check.
        QCOMPARE(profile.lastLogined, account.clock.now());
        QCOMPARE(profile.desktopSetting.has_value(), !fontSize.isEmpty());
        if (!fontSize.isEmpty())
            QCOMPARE(profile.desktopSetting->fontSize, fontSize);
        QCOMPARE(profile.locale, QStringLiteral("en_US"));
        QCOMPARE(account.users.settingRequests, settingRequests);
        QCOMPARE(account.users.created, created);
        QVERIFY(!profile.authenticated); // worked out when the profile is read
    }

    // The stored default locale is "zh_CN": a first sign-in on an English
    // system must not turn the interface Chinese; a locale stored by an
    // earlier sign-in here is the user's and stays.
    void firstSignInHereKeepsTheLocaleInUse_data()
    {
        // The rows vary whether a sign-in time is already stored and which locale the caller
        // passes. An empty locale on a first sign-in leaves the default "zh_CN", while after an
        // earlier sign-in the passed "en_US" is ignored in favour of the stored value.
        QTest::addColumn<bool>("signedInHereBefore");
        QTest::addColumn<QString>("inUse");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first sign-in, English in use") << false << "en_US"
                                                       << "en_US";
        QTest::newRow("first sign-in, Chinese in use") << false << "zh_CN"
                                                       << "zh_CN";
        QTest::newRow("first sign-in, nothing said") << false << ""
                                                     << "zh_CN";
        QTest::newRow("signed in here before") << true << "en_US"
                                               << "zh_CN";
    }
    void firstSignInHereKeepsTheLocaleInUse()
    {
        QFETCH(bool, signedInHereBefore);
        QFETCH(QString, inUse);
        QFETCH(QString, stored);
        Account account;
        if (signedInHereBefore) {
            Profile before;
            before.locale = QStringLiteral("zh_CN");
            // The sign-in time is set along with the locale because it marks the profile as used
            // here before. The locale alone could not do that, as "zh_CN" is also the default.
            before.lastLogined = account.clock.now();
            account.store(before);
        }
        account.users.loginReply = {.success = true, .data = replyUser()};
        QVERIFY(testsupport::waitFor(account.login.call({.username = QStringLiteral("ann"),
                                                         .password = QStringLiteral("x"),
                                                         .locale = inUse}))
                    .success);
        QCOMPARE(account.stored().locale, stored);
    }

    void refusedSignInChangesNothing()
    {
        Account account;
        account.store(signedInBefore());
        // Taken from the store and not from signedInBefore, so both sides of the later comparison
        // have passed through the same save and load.
        const Profile before = account.stored();
        account.users.loginReply = {
            .success = false,
            .failure = Failure{.message = QStringLiteral("wrong"), .errorCode = 30001}};
        const auto result = testsupport::waitFor(account.login.call(
            {.username = QStringLiteral("ann"), .password = QStringLiteral("x")}));
        QVERIFY(!result.success);
        QCOMPARE(result.failure->errorCode, 30001);
        QCOMPARE(account.stored(), before);
        // Neither counter can be negative, so a sum of 0 means that a refused sign-in asked for no
        // preferences and created no local user.
        QCOMPARE(account.users.settingRequests + account.users.created, 0);
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("replySuccess");
        QTest::newRow("answered success") << false << true;
        // Any answer ends the sign-in on this machine, even one with success false: the result is
        // still a success and the local data is cleared. Only a request that gets no answer leaves
        // the user signed in.
        QTest::newRow("answered success:false") << false << false;
        QTest::newRow("unreachable") << true << false;
    }
    void signOut()
    {
        QFETCH(bool, unreachable);
        QFETCH(bool, replySuccess);
        Account account;
        account.store(signedInBefore());
        const Profile before = account.stored();
        account.users.logoutThrows = unreachable;
        account.users.logoutReply.success = replySuccess;
        const auto result = testsupport::waitFor(account.logout.call({}));
        QCOMPARE(result.success, !unreachable);
        const Profile profile = account.stored();
        // The request comes before the local clean-up. When it throws, the profile, the token in
        // the vault and the cookies must all be as before, so that the user can try again.
        if (unreachable) {
            QCOMPARE(profile, before);
            QCOMPARE(account.vaultEntry(ProfileReposityImpl::kAccessTokenEntry),
                     QStringLiteral("token-1"));
            QCOMPARE(account.users.cookieClears, 0);
            return;
        }
        // After an answer the identity and the token are gone from the profile and the vault, and
        // the cookies are cleared exactly once.
        QCOMPARE(profile.user, User{});
        QVERIFY(profile.accessToken.isEmpty());
        QVERIFY(account.vaultEntry(ProfileReposityImpl::kAccessTokenEntry).isEmpty());
        QVERIFY(!profile.authenticated);
        QCOMPARE(account.users.cookieClears, 1);
        // The remembered sign-in and every preference stay.
        QCOMPARE(profile.localPassword, QStringLiteral("old password"));
        QCOMPARE(profile.lastLoginName, QStringLiteral("ann"));
        QCOMPARE(profile.desktopSetting, signedInBefore().desktopSetting);
    }

    // Only the request's own failure is an answer; a local step that fails
    // after it reaches the caller instead of passing for "still signed in".
    void aLocalFailureAfterTheSignOutRequestIsNotSwallowed()
    {
        Account account;
        account.store(signedInBefore());
        // The request itself succeeds with the default reply and only the cookie step throws, so
        // the exception must pass through the use case unchanged.
        account.users.clearCookiesThrows = true;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(account.logout.call({})));
    }

    void renewal_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("answered") << false;
        QTest::newRow("unreachable") << true;
    }
    void renewal()
    {
        QFETCH(bool, throws);
        Account account;
        account.users.autoLoginThrows = throws;
        const auto result = testsupport::waitFor(account.autoLogin.call({}));
        QCOMPARE(result.success, !throws);
        // On failure the data may be absent or false; value_or treats both alike, so the check
        // holds only for a renewal that carries true.
        QCOMPARE(result.data.value_or(false), !throws);
        if (throws) {
            QCOMPARE(int(result.failure->errorType), int(ErrorType::common));
            QVERIFY(result.failure->error);
        }
    }

    void readProfile_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("firstSynced");
        QTest::addColumn<bool>("authenticated");
        // firstSynced is true here on purpose: with no stored user, the sync answer must not be
        // enough to make the profile authenticated.
        QTest::newRow("nothing stored") << false << true << false;
        // A stored user and token are not enough either. Until the first sync is known to have
        // taken place, the profile reads as not authenticated.
        QTest::newRow("no first sync here") << true << false << false;
        QTest::newRow("signed in") << true << true << true;
    }
    void readProfile()
    {
        QFETCH(bool, stored);
        QFETCH(bool, firstSynced);
        QFETCH(bool, authenticated);
        Account account;
        if (stored) {
            Profile profile = signedInBefore();
            // The two theme values disagree, 0 in the profile and 1 in the desktop setting. The
            // read must return 1, so the setting wins over the profile's own field.
            profile.appTheme = 0;
            profile.desktopSetting->theme = 1;
            account.store(profile);
        }
        account.syncs.firstSynced = firstSynced;
        const Profile profile = *testsupport::waitFor(account.getProfile.call()).data;
        QCOMPARE(profile.authenticated, authenticated);
        QCOMPARE(profile.hasFirstSynced, stored && firstSynced);
        QCOMPARE(profile.appTheme, stored ? 1 : 0);
        if (!stored)
            QCOMPARE(profile, Profile{});
        // The flags are stored back.
        QTRY_COMPARE(account.stored().authenticated, authenticated);
    }

    void saveProfile_data()
    {
        QTest::addColumn<bool>("syncToServer");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("updates");
        // Whether the save says the account has what was stored.
        QTest::addColumn<bool>("told");
        // The result counts as told when there is nothing left for the account to learn: a save
        // that was not meant for the server, an accepted request, or no signed-in user. Offline
        // makes no request and a failing request counts as one attempt, yet both report failure.
        QTest::newRow("local only") << false << true << false << true << 0 << true;
        QTest::newRow("sent") << true << true << false << true << 1 << true;
        QTest::newRow("offline") << true << false << false << true << 0 << false;
        QTest::newRow("the request fails") << true << true << true << true << 1 << false;
        QTest::newRow("nobody signed in") << true << true << false << false << 0 << true;
    }
    void saveProfile()
    {
        QFETCH(bool, syncToServer);
        QFETCH(bool, online);
        QFETCH(bool, requestFails);
        QFETCH(bool, signedIn);
        QFETCH(int, updates);
        QFETCH(bool, told);
        Account account;
        account.online = online;
        account.users.updateThrows = requestFails;
        Profile profile;
        // Only the theme is set and the desktop setting is left empty, so the save has to build a
        // default setting and copy theme 1 into it.
        profile.appTheme = 1;
        if (signedIn)
            profile.user = replyUser();
        const auto result = testsupport::waitFor(
            account.saveProfile.call({.profile = profile, .syncToServer = syncToServer}));
        QCOMPARE(result.success, told);
        QCOMPARE(account.users.updates, updates);
        // No setting yet: the default one, carrying the theme.
        DesktopSetting expected;
        expected.theme = 1;
        // Checked for every row, so the local save must have happened even when the result reports
        // failure. A failed send never costs the user the change.
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(expected));
        // What the account did not take is kept, to be sent.
        const auto unsent =
            testsupport::waitFor(account.profiles.unsentDesktopSetting(replyUser().id));
        // The account's id is asked for even in the row without a signed-in user, where nothing
        // may have been filed under it.
        QCOMPARE(unsent, told ? std::nullopt : std::optional<DesktopSetting>(expected));
    }

    // A change the account did not take stays on this machine through a
    // restart; the next sign-in keeps it instead of the account's older
    // preferences and sends it. Once the account has it, a newer change
    // made elsewhere wins again at the sign-in after.
    void aSettingTheAccountDidNotTakeSurvivesTheNextSignIn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the service is down") << true << true << false;
        QTest::newRow("refused") << true << false << true;
        QTest::newRow("offline") << false << false << false;
    }
    void aSettingTheAccountDidNotTakeSurvivesTheNextSignIn()
    {
        QFETCH(bool, online);
        QFETCH(bool, throws);
        QFETCH(bool, refused);
        // Owned by the test and declared outside the block below, so the folder outlasts the first
        // Account and the second one can open the same files.
        QTemporaryDir dir;
        const User ann = replyUser();
        const DesktopSetting older{.fontSize = QStringLiteral("medium")};
        const DesktopSetting mine{.fontSize = QStringLiteral("extraLarge"),
                                  .fontFamily = QStringLiteral("思源宋体")};
        {
            // The block ends this Account before the next one opens the folder, which plays the
            // part of a restart. Whatever the second one knows must therefore have come from the
            // files.
            Account account(dir.path());
            account.store(signedInBefore());
            account.online = online;
            account.users.updateThrows = throws;
            account.users.updateRefused = refused;
            Profile profile = account.stored();
            profile.desktopSetting = mine;
            const auto saved = testsupport::waitFor(
                account.saveProfile.call({.profile = profile, .syncToServer = true}));
            QVERIFY(!saved.success);
            QVERIFY(account.users.sent.isEmpty());
        }
        // Started again on the same folder; the service answers, holding
        // its older preferences.
        Account account(dir.path());
        // The restart alone must not lose the change; this is checked before any sign-in could
        // write a setting.
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(mine));
        account.users.loginReply = {.success = true, .data = ann};
        account.users.settingReply.data = older;
        auto signIn = [&] {
            return testsupport::waitFor(account.login.call(
                {.username = QStringLiteral("ann"), .password = QStringLiteral("secret")}));
        };
        QVERIFY(signIn().success);
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(mine));
        QCOMPARE(account.users.sent.size(), 1);
        QCOMPARE(account.users.sent.first(), qMakePair(ann.id, mine));
        // With an unsent change waiting, the sign-in sends it and does not ask for the account's
        // preferences at all, so "medium" never gets a chance to replace "extraLarge".
        QCOMPARE(account.users.settingRequests, 0);
        QCOMPARE(testsupport::waitFor(account.profiles.unsentDesktopSetting(ann.id)), std::nullopt);

        // Sent: another machine's newer choice is the account's, and wins.
        const DesktopSetting elsewhere{.fontSize = QStringLiteral("small")};
        // Nothing is waiting any more, so this sign-in asks the account and takes "small". The
        // number of sent settings stays at 1, showing that the old change is not sent a second
        // time.
        account.users.settingReply.data = elsewhere;
        QVERIFY(signIn().success);
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(elsewhere));
        QCOMPARE(account.users.sent.size(), 1);
    }

    // A sign-in whose own send fails keeps the change still; another
    // account's sign-in in between takes its own preferences and leaves the
    // first account's unsent change for its next sign-in.
    void anUnsentSettingWaitsForItsOwnAccount()
    {
        Account account;
        const User ann = replyUser();
        const User bo = replyUser(QStringLiteral("5f00000000000000000000bb"));
        const DesktopSetting mine{.fontSize = QStringLiteral("large")};
        const DesktopSetting bos{.fontSize = QStringLiteral("small")};
        // Files the change directly under Ann's id, without a save or a stored profile, so the
        // sign-in can find it only through the record of unsent changes.
        testsupport::waitFor(account.profiles.keepUnsentDesktopSetting(ann.id, mine));
        auto signIn = [&](const User& user) {
            account.users.loginReply = {.success = true, .data = user};
            return testsupport::waitFor(account.login.call(
                {.username = user.username, .password = QStringLiteral("secret")}));
        };
        // The send during the sign-in throws, but the sign-in still succeeds. Ann's change is
        // applied to the profile and stays on record for a later attempt.
        account.users.updateThrows = true;
        QVERIFY(signIn(ann).success);
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(mine));
        QCOMPARE(testsupport::waitFor(account.profiles.unsentDesktopSetting(ann.id)),
                 std::optional<DesktopSetting>(mine));

        account.users.updateThrows = false;
        account.users.settingReply.data = bos;
        QVERIFY(signIn(bo).success);
        QCOMPARE(account.stored().desktopSetting, std::optional<DesktopSetting>(bos));
        // Sends would be accepted again by now, so an empty list shows that Bo's sign-in did not
        // push Ann's change, to either account.
        QVERIFY(account.users.sent.isEmpty());

        // The resend after a sync: nothing for Bo, Ann's change for Ann.
        QVERIFY(testsupport::waitFor(account.sendSetting.call(bo.id)).success);
        // The single attempt is Ann's failed one during her sign-in. The count is unchanged after
        // the call for Bo, so no request was made for him, though the call still reports success.
        QCOMPARE(account.users.updates, 1);
        // Bo is the one signed in at this point. The change to send is found by the id passed in,
        // not by the user in the stored profile.
        QVERIFY(testsupport::waitFor(account.sendSetting.call(ann.id)).success);
        QCOMPARE(account.users.sent.size(), 1);
        QCOMPARE(account.users.sent.first(), qMakePair(ann.id, mine));
        QCOMPARE(testsupport::waitFor(account.profiles.unsentDesktopSetting(ann.id)), std::nullopt);
    }

    // The account's answer to one change forgets only that change: a newer
    // one made while it was on its way is still to be sent.
    void aNewerChangeStaysUnsentWhenAnOlderOneArrives()
    {
        Account account;
        const QString id = replyUser().id;
        const DesktopSetting first{.fontSize = QStringLiteral("large")};
        const DesktopSetting second{.fontSize = QStringLiteral("small")};
        testsupport::waitFor(account.profiles.keepUnsentDesktopSetting(id, first));
        testsupport::waitFor(account.profiles.keepUnsentDesktopSetting(id, second));
        // The value passed in is compared with the one on record: by now "small" has replaced
        // "large", so forgetting "large" removes nothing. Only the call with "small" further down
        // empties the record.
        testsupport::waitFor(account.profiles.forgetSentDesktopSetting(id, first));
        QCOMPARE(testsupport::waitFor(account.profiles.unsentDesktopSetting(id)),
                 std::optional<DesktopSetting>(second));
        testsupport::waitFor(account.profiles.forgetSentDesktopSetting(id, second));
        QCOMPARE(testsupport::waitFor(account.profiles.unsentDesktopSetting(id)), std::nullopt);
    }

    void clearProfile()
    {
        Account account;
        account.store(signedInBefore());
        QVERIFY(testsupport::waitFor(account.clearProfile.call()).success);
        // Built from the same starting profile with just the user and the token emptied. Comparing
        // whole profiles then shows that the remembered password, login name, locale and desktop
        // setting were left alone.
        Profile expected = signedInBefore();
        expected.user = User{};
        expected.accessToken.clear();
        QCOMPARE(account.stored(), expected);
    }
};

QTEST_GUILESS_MAIN(TestAccountUseCases)
#include "tst_account_usecases.moc"
