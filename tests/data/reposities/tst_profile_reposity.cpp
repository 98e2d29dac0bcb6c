/*
 * Checks how a profile is split between a JSON record in a key-value file and a separate secret
 * store, and that neither half is left wrong by bad data, refusals or overlapping calls. Each test
 * builds a ProfileReposityImpl from the shared preferences source and a secret store chosen for
 * the behaviour under test: in memory, reordering or refusing. It then looks at the result from
 * three sides: through the repository, as the raw record text, and in the secret store or the
 * files on disk. init() gives every test and data row a new folder, so a record must be written by
 * the test that needs it.
 */
#include "data/datasources/local/local_database.h"
#include "data/reposities/profile_reposity_impl.h"
#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/memory_secret_store.h"

#include "support/task_wait.h"

#include <QCoro/QCoroTimer>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store whose later operations finish sooner: without ordering of its own
// callers would see writes land in the wrong order.
class ReversingStore final : public SecretStore {
  public:
    QCoro::Task<QString> read(QString name) override
    {
        // The name is taken by value, so it lives in the coroutine's frame and is still valid
        // after the wait.
        co_await QCoro::sleepFor(nextDelay());
        co_return _memory.value(name);
    }
    QCoro::Task<void> write(QString name, QString secret) override
    {
        co_await QCoro::sleepFor(nextDelay());
        // An empty secret deletes the entry, so a later read gives an empty string, just as for a
        // name that was not written.
        if (secret.isEmpty())
            _memory.remove(name);
        else
            _memory.insert(name, secret);
    }
    QCoro::Task<void> remove(QString name) override
    {
        co_await QCoro::sleepFor(nextDelay());
        _memory.remove(name);
    }
    bool isPersistent() const override { return true; }

    QHash<QString, QString> _memory;

  private:
    std::chrono::milliseconds nextDelay()
    {
        // The waits run 60, 50, 40, 30, 20, 10 ms and then stay at 1 ms from the seventh operation
        // on. A read begun right after a write would thus finish about 10 ms before it.
        return std::chrono::milliseconds(std::max(1, 60 - 10 * _ops++));
    }
    int _ops = 0;
};

// A credential store whose prompt the user dismissed: every write fails.
class RefusingStore final : public SecretStore {
  public:
    QCoro::Task<QString> read(QString) override { co_return QString(); }
    QCoro::Task<void> write(QString name, QString) override
    {
        // Going through the event loop first makes the failure arrive after write() has already
        // handed back its task, as with a real prompt.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throw SecretStoreError(SecretStoreError::Kind::Failed,
                               QStringLiteral("\"%1\": the prompt was dismissed").arg(name));
    }
    QCoro::Task<void> remove(QString) override { co_return; }
    bool isPersistent() const override { return true; }
};

// The token goes into both the user and accessToken, and an empty password also turns
// rememberPassword off. The date ends in 123 microseconds, so a record that kept only milliseconds
// would not read back equal.
Profile signedIn(const QString& token, const QString& password, const QString& locale)
{
    return Profile{.user = User{.id = u"u1"_qs, .username = u"ann"_qs, .token = token},
                   .accessToken = token,
                   .lastLoginName = u"ann"_qs,
                   .locale = locale,
                   .desktopSetting = DesktopSetting{},
                   .rememberPassword = !password.isEmpty(),
                   .lastLogined = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'123),
                   .localPassword = password};
}

} // namespace

class TestProfileReposity : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // Declared before _prefs, which is built from it, so that it is destroyed after _prefs; the
    // folder outlives both.
    std::unique_ptr<KeyValueStore> _kv;
    std::unique_ptr<PreferencesDataSource> _prefs;

  private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _kv = std::make_unique<KeyValueStore>(_dir->path());
        _prefs = std::make_unique<PreferencesDataSource>(*_kv);
    }

    void damagedRecordsGiveTheDefaultProfile_data()
    {
        QTest::addColumn<QString>("stored"); // "-": nothing stored
        QTest::newRow("nothing stored") << "-";
        QTest::newRow("not JSON") << "{not json";
        QTest::newRow("an array") << "[1]";
        QTest::newRow("no user") << R"({"locale":"en_US"})";
        QTest::newRow("user of the wrong kind") << R"({"user":"u1"})";
        // The user part is valid here and in the next row: one bad field is enough to drop the
        // whole record, not just that field.
        QTest::newRow("locale of the wrong kind") << R"({"user":{},"locale":3})";
        QTest::newRow("bad date") << R"({"user":{},"lastLogined":"yesterday"})";
    }

    void damagedRecordsGiveTheDefaultProfile()
    {
        QFETCH(QString, stored);
        if (stored != u"-")
            _kv->write(u"profile"_qs, stored);
        MemorySecretStore secrets;
        ProfileReposityImpl repo(*_prefs, secrets);
        // Damage is not reported as a failure: the call succeeds and hands out a default profile.
        const auto result = testsupport::waitFor(repo.getProfile());
        QVERIFY(result.success);
        QCOMPARE(*result.data, Profile{});
        // The text stays as it was until the next save.
        if (stored != u"-")
            QCOMPARE(*_kv->read(u"profile"_qs), stored);
    }

    // A refused token must not leave a profile that names the sign-in.
    void refusedSecretsLeaveTheRecordAsItWas_data()
    {
        QTest::addColumn<QString>("before"); // "-": nothing stored
        QTest::newRow("first sign-in here") << "-";
        QTest::newRow("signed out before") << R"({"user":{},"lastLoginName":"ann"})";
    }
    void refusedSecretsLeaveTheRecordAsItWas()
    {
        QFETCH(QString, before);
        if (before != u"-")
            _kv->write(u"profile"_qs, before);
        RefusingStore secrets;
        ProfileReposityImpl repo(*_prefs, secrets);
        // waitFor passes on the exception the task ended with, so saveProfile has to let the
        // store's error through instead of turning it into a result.
        QVERIFY_THROWS_EXCEPTION(
            SecretStoreError,
            testsupport::waitFor(repo.saveProfile(signedIn(u"tok-1"_qs, u"pw"_qs, u"en_US"_qs))));
        if (before == u"-")
            QVERIFY(!_kv->read(u"profile"_qs));
        else
            QCOMPARE(*_kv->read(u"profile"_qs), before);
        // The store reads back empty, so this depends on the record alone: a missing record and
        // one with an empty user both give an empty id.
        QCOMPARE(testsupport::waitFor(repo.getProfile()).data->user.id, QString());
    }

    void saveThenReadAtOnceSeesEverything()
    {
        FallbackSecretStore secrets(std::make_unique<ReversingStore>());
        ProfileReposityImpl repo(*_prefs, secrets);
        const Profile saved = signedIn(u"tok-1"_qs, u"pw-1"_qs, u"en_US"_qs);
        // A QCoro task starts running when it is called, so both operations are under way before
        // anything is waited for. The store itself would let the read overtake the save; the
        // layers above it have to keep the order.
        auto save = repo.saveProfile(saved);
        auto read = repo.getProfile(); // not waiting for the save
        testsupport::waitFor(std::move(save));
        Profile expected = saved;
        expected.user.token.clear(); // the user's token is never stored
        QCOMPARE(*testsupport::waitFor(std::move(read)).data, expected);
    }

    void twoQuickSavesKeepTheLast()
    {
        FallbackSecretStore secrets(std::make_unique<ReversingStore>());
        ProfileReposityImpl repo(*_prefs, secrets);
        auto first = repo.saveProfile(signedIn(u"tok-1"_qs, u"pw-1"_qs, u"en_US"_qs));
        // The empty password has to delete the one from the first save. If the first save's slower
        // write landed last, the old password would come back beside the new token.
        auto second = repo.saveProfile(signedIn(u"tok-2"_qs, QString(), u"zh_CN"_qs));
        testsupport::waitFor(std::move(first));
        testsupport::waitFor(std::move(second));
        const Profile p = *testsupport::waitFor(repo.getProfile()).data;
        QCOMPARE(p.accessToken, u"tok-2"_qs);
        QCOMPARE(p.localPassword, QString());
        QCOMPARE(p.locale, u"zh_CN"_qs);
    }

    void secretsInAnOlderRecordMoveOnSave()
    {
        // This record holds both secrets as plain JSON fields, and the secret store starts out
        // empty, so the first read must take them from the record.
        _kv->write(u"profile"_qs,
                   uR"({"user":{"_id":"u1"},"accessToken":"old-tok","localPassword":"old-pw"})"_qs);
        MemorySecretStore secrets;
        ProfileReposityImpl repo(*_prefs, secrets);
        Profile p = *testsupport::waitFor(repo.getProfile()).data;
        QCOMPARE(p.accessToken, u"old-tok"_qs);
        QCOMPARE(p.localPassword, u"old-pw"_qs);
        // Saving the profile just as it was read is what moves the secrets: they leave the record
        // text and can then be read from the store.
        testsupport::waitFor(repo.saveProfile(p));
        const QString record = *_kv->read(u"profile"_qs);
        QVERIFY(!record.contains(u"old-tok"));
        QVERIFY(!record.contains(u"old-pw"));
        QCOMPARE(testsupport::waitFor(secrets.read(u"accessToken"_qs)), u"old-tok"_qs);
        QCOMPARE(testsupport::waitFor(repo.getProfile()).data->accessToken, u"old-tok"_qs);
    }

    void noFileOfTheDataFolderHoldsASecret()
    {
        const QString token = u"tok-Zq81xLw"_qs;
        const QString password = u"pw-Hh73kPe"_qs;
        MemorySecretStore secrets;
        ProfileReposityImpl repo(*_prefs, secrets);
        testsupport::waitFor(repo.saveProfile(signedIn(token, password, u"en_US"_qs)));
        {
            auto db = LocalDatabase::open(_dir->path());
            UserModel user = UserModel::fromEntity(signedIn(token, password, {}).user);
            // Set again by hand, so the row given to the database carries the token whatever
            // fromEntity() copies.
            user.token = token;
            db->write([&] { db->users().put(user); });
            // Files are checked with the database still open: the WAL counts.
            QStringList offenders;
            QDirIterator it(_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();
                for (const QString& secret : {token, password}) {
                    // Text may be stored as UTF-16, where a search for the UTF-8 bytes finds
                    // nothing. size() counts 16-bit units, so the 11-character token becomes 22
                    // bytes in the machine's byte order.
                    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()),
                                           secret.size() * 2);
                    if (bytes.contains(secret.toUtf8()) || bytes.contains(utf16))
                        offenders << f.fileName();
                }
            }
            QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u", ")));
        }
    }
};

QTEST_GUILESS_MAIN(TestProfileReposity)
#include "tst_profile_reposity.moc"
