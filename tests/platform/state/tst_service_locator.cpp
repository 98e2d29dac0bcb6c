/*
 * Tests a locator reached through one shared instance: lookup by registered type, refusal of
 * duplicate or late registrations, and teardown order. First and Second write to teardownLog as
 * they are destroyed, which makes the order visible. Since the tests share the instance, each
 * depends on cleanup() having emptied it.
 */
#include "platform/locator/service_locator.h"

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {
std::vector<std::string> teardownLog;

struct First {
    ~First() { teardownLog.push_back("first"); }
};
struct Second {
    ~Second() { teardownLog.push_back("second"); }
};
struct Contract {
    virtual ~Contract() = default;
    virtual int value() const = 0;
};
struct Implementation : Contract {
    int value() const override { return 42; }
};
} // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this after each test function. It must also lift the freeze, or the emplace
    // calls in tearsDownInReverseOrder() would throw.
    void cleanup() { ServiceLocator::instance().reset(); }

    void looksUpByTheRegisteredType()
    {
        auto& locator = ServiceLocator::instance();
        locator.registerSingleton<Contract>(std::make_shared<Implementation>());
        QCOMPARE(locator.get<Contract>().value(), 42);
        // The key is the type argument, not the object's dynamic type.
        QVERIFY(!locator.isRegistered<Implementation>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, locator.get<Implementation>());
    }

    void refusesASecondRegistrationAndAnyAfterFreezing()
    {
        auto& locator = ServiceLocator::instance();
        locator.emplace<First>();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, locator.emplace<First>());
        locator.freeze();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, locator.emplace<Second>());
        QVERIFY(!locator.isRegistered<Second>());
    }

    void tearsDownInReverseOrder()
    {
        // An earlier test's cleanup destroys its First, which leaves "first" in the log.
        teardownLog.clear();
        auto& locator = ServiceLocator::instance();
        locator.emplace<First>();
        locator.emplace<Second>();
        locator.reset();
        QCOMPARE(teardownLog, (std::vector<std::string>{"second", "first"}));
    }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "tst_service_locator.moc"
