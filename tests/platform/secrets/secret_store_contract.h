#pragma once

// What every SecretStore promises, checked through the interface alone so
// that the memory store and the system's credential store answer alike.

#include "platform/secrets/secret_store.h"
#include "support/task_wait.h"

#include <QTest>

namespace secretcontract {

// Leaves no entry behind under the two names it uses.
inline void checkEntryLifecycle(SecretStore& store, const QString& prefix)
{
    const QString token = prefix + QStringLiteral("accessToken");
    const QString password = prefix + QStringLiteral("localPassword");

    QCOMPARE(testsupport::waitFor(store.read(token)), QString());

    testsupport::waitFor(store.write(token, QStringLiteral("tok-1 ünïcödé")));
    QCOMPARE(testsupport::waitFor(store.read(token)), QStringLiteral("tok-1 ünïcödé"));
    QCOMPARE(testsupport::waitFor(store.read(password)), QString());

    testsupport::waitFor(store.write(password, QStringLiteral("pw")));
    testsupport::waitFor(store.write(token, QStringLiteral("tok-2")));
    QCOMPARE(testsupport::waitFor(store.read(token)), QStringLiteral("tok-2"));
    QCOMPARE(testsupport::waitFor(store.read(password)), QStringLiteral("pw"));

    testsupport::waitFor(store.remove(token));
    QCOMPARE(testsupport::waitFor(store.read(token)), QString());
    QCOMPARE(testsupport::waitFor(store.read(password)), QStringLiteral("pw"));
    testsupport::waitFor(store.remove(token)); // already gone: not an error

    testsupport::waitFor(store.write(password, QString()));
    QCOMPARE(testsupport::waitFor(store.read(password)), QString());
    testsupport::waitFor(store.remove(password));
}

// Issues every operation before awaiting any, as a caller that saves a
// profile and reads it back at once does.
inline void checkOrderWithoutAwaiting(SecretStore& store, const QString& name)
{
    auto first = store.write(name, QStringLiteral("first"));
    auto second = store.write(name, QStringLiteral("second"));
    auto readBack = store.read(name);
    auto removed = store.remove(name);
    auto afterRemove = store.read(name);
    auto third = store.write(name, QStringLiteral("third"));

    testsupport::waitFor(std::move(first));
    testsupport::waitFor(std::move(second));
    QCOMPARE(testsupport::waitFor(std::move(readBack)), QStringLiteral("second"));
    testsupport::waitFor(std::move(removed));
    QCOMPARE(testsupport::waitFor(std::move(afterRemove)), QString());
    testsupport::waitFor(std::move(third));
    QCOMPARE(testsupport::waitFor(store.read(name)), QStringLiteral("third"));
    testsupport::waitFor(store.remove(name));
}

} // namespace secretcontract
