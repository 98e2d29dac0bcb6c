/*
 * Pins down how the domain records and enums behave as values: conversion from stored indexes,
 * equality, hashing, copying and printed text. The enum test is table-driven, with Qt Test running
 * it once per row, while the other tests build small records inline and compare them directly.
 * Tests share no state, so they can run in any order. Most expectations concern distinctions that
 * are easy to lose when a record gains a field, such as an absent list against an empty one, or a
 * credential that must stay out of the text form.
 */
#include "domain/core/enums.h"
#include "domain/core/errors.h"
#include "domain/core/failure.h"
#include "domain/entities/page.h"
#include "domain/entities/page_tree_node.h"
#include "domain/entities/page_version.h"
#include "domain/entities/profile.h"
#include "domain/entities/sync_log.h"

#include <QSet>
#include <QTest>

class TestEntities : public QObject {
    Q_OBJECT

  private slots:
    // Rows sit on both sides of each enum's upper bound, for example 3 and 4 for PageType, so
    // adding or removing a stored value makes a row fail. The indexes are 64-bit because the null
    // marker is the smallest qint64, which must be rejected rather than narrowed into a valid
    // index.
    void storedEnumsReadTheirIndex_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("text"); // empty: a range error

        QTest::newRow("page type 0") << "PageType" << 0LL << "PageType.page";
        QTest::newRow("page type 3") << "PageType" << 3LL << "PageType.draft";
        QTest::newRow("page type 4") << "PageType" << 4LL << "";
        QTest::newRow("page type -1") << "PageType" << -1LL << "";
        QTest::newRow("sync item 4") << "SyncItemStatus" << 4LL << "SyncItemStatus.onDemand";
        QTest::newRow("sync item 5") << "SyncItemStatus" << 5LL << "";
        QTest::newRow("sync status 7") << "SyncStatus" << 7LL << "SyncStatus.finished";
        QTest::newRow("sync status 10") << "SyncStatus" << 10LL << "SyncStatus.firstSyncRequired";
        QTest::newRow("sync status 11") << "SyncStatus" << 11LL << "";
        // The store's null marker for a property missing from an older record.
        QTest::newRow("null marker") << "SyncStatus" << std::numeric_limits<qint64>::min() << "";
    }

    void storedEnumsReadTheirIndex()
    {
        QFETCH(QString, type);
        QFETCH(qint64, index);
        QFETCH(QString, text);
        // Wrapped in a lambda so that the conversion runs inside the exception check below, not
        // before it. A type name other than the first two falls through to SyncStatus, so a row
        // for another enum needs its own branch here.
        const auto read = [&]() -> QString {
            if (type == u"PageType")
                return enumText(enumFromIndex<PageType>(index));
            if (type == u"SyncItemStatus")
                return enumText(enumFromIndex<SyncItemStatus>(index));
            return enumText(enumFromIndex<SyncStatus>(index));
        };
        if (text.isEmpty())
            QVERIFY_THROWS_EXCEPTION(RangeError, read());
        else
            QCOMPARE(read(), text);
    }

    void enumNamesAndIndexes()
    {
        QCOMPARE(enumIndex(SyncStatus::firstSyncFinished), 9);
        QCOMPARE(enumName(PageType::externalLink), QStringLiteral("externalLink"));
        // The printed form drops the C++ spelling: `auto` is a reserved word, so the enumerator is
        // called autoSync while its text stays "SyncType.auto".
        QCOMPARE(enumText(SyncType::autoSync), QStringLiteral("SyncType.auto"));
    }

    void pageEqualityIsDeep()
    {
        const Page a{.title = u"x"_qs, .id = u"p"_qs};
        Page b = a;
        QCOMPARE(b, a);
        QCOMPARE(qHash(b), qHash(a));

        // Children compare element by element, in order.
        Page withChildren = a;
        withChildren.children = QList<Page>{Page{.id = u"1"_qs}, Page{.id = u"2"_qs}};
        Page reversed = a;
        reversed.children = QList<Page>{Page{.id = u"2"_qs}, Page{.id = u"1"_qs}};
        QVERIFY(withChildren != reversed);

        // No list is not an empty list.
        Page emptyList = a;
        emptyList.children = QList<Page>{};
        QVERIFY(emptyList != a);

        // Nested records by their own equality, not by identity.
        Page child1 = a;
        child1.parent = Page{.id = u"parent"_qs};
        Page child2 = a;
        child2.parent = Page{.id = u"parent"_qs};
        QCOMPARE(child1, child2);
        QCOMPARE(qHash(child1), qHash(child2));
        // Only inequality is asserted after this change, not different hashes, because unequal
        // records may legitimately share a hash.
        child2.parent = Page{.id = u"other"_qs};
        QVERIFY(child1 != child2);
    }

    void copiesShareNothingMutable()
    {
        Page original{.title = u"before"_qs};
        original.children = QList<Page>{Page{.id = u"c"_qs}};
        Page copy = original;
        copy.title = u"after"_qs;
        QCOMPARE(original.title, u"before"_qs);
        QCOMPARE(copy.children, original.children);
    }

    void textForms()
    {
        QVERIFY(Page{}.toString().startsWith(u"Page(title: , status: 0, pageView: 0"));
        QVERIFY(Page{}.toString().endsWith(u", syncStatus: SyncItemStatus.created)"));
        QCOMPARE(enumText(SyncStatus::finished), u"SyncStatus.finished"_qs);
        QVERIFY(PageVersion{}.toString().startsWith(u"PageVersion(id: "));
        QVERIFY(Story{}.toString().contains(u"pages: null"));

        const auto date = DateTime::parse(u"2024-03-05T09:07:59.999Z");
        Page p{.children = QList<Page>{Page{.id = u"a"_qs}}, .created = date};
        const QString text = p.toString();
        QVERIFY(text.contains(u"children: [Page(title: "));
        QVERIFY(text.contains(u"created: 2024-03-05 09:07:59.999Z"));
        QVERIFY(text.contains(u"parent: null"));
    }

    void textFormsNeverShowSecrets()
    {
        const QString secret = u"s3cr3t-value"_qs;
        const User user{.id = u"u1"_qs, .token = secret};
        Page page{.sharePassword = secret, .author = user};
        Profile profile{.user = user, .accessToken = secret, .localPassword = secret};
        for (const QString& text : {user.toString(), page.toString(), profile.toString()}) {
            QVERIFY2(!text.contains(secret), qPrintable(text));
        }
        // The label must still be printed, so leaving the field out of the text altogether would
        // not satisfy the test either.
        QVERIFY(profile.toString().contains(u"accessToken: "));
        QVERIFY(user.toString().contains(u"token: "));
    }

    void equalRecordsHashEqually()
    {
        SyncLog a{.status = SyncStatus::finished, .id = u"l"_qs, .timestamp = 5};
        SyncLog b = a;
        QCOMPARE(a, b);
        // Equal hashes collapse into one set entry, so a size of 1 means both records hashed
        // alike.
        QSet<size_t> hashes{qHash(a), qHash(b)};
        QCOMPARE(hashes.size(), 1);
        b.timestamp = std::nullopt;
        QVERIFY(a != b);
    }

    void datesInDifferentZonesAreNotEqual()
    {
        const auto utc = DateTime::parse(u"2024-01-01T00:00:00Z");
        Page a{.updated = utc};
        // The instant is the same on both sides and only the zone form differs, so equality has to
        // look at more than the point in time.
        Page b{.updated = utc->toLocal()};
        QVERIFY(a != b);
    }

    void failureDefaults()
    {
        const Failure f;
        QCOMPARE(f.message, QString());
        QCOMPARE(f.errorCode, 0);
        QVERIFY(!f.error);
        QVERIFY(!f.stackTrace);
        QCOMPARE(f.errorType, ErrorType::common);
    }

    void treeNodeCopyWith()
    {
        const PageTreeNode node{.type = WritingItemType::story, .id = u"s"_qs, .icon = u"📖"_qs};
        // With no arguments copyWith keeps the current values; the call further down passes an
        // icon alone, and id and sync state must carry over.
        const PageTreeNode same = node.copyWith();
        QCOMPARE(same.icon, node.icon);
        QCOMPARE(same.syncStatsus, node.syncStatsus);
        const PageTreeNode changed = node.copyWith(u"📓"_qs);
        QCOMPARE(changed.icon, u"📓"_qs);
        QCOMPARE(changed.id, node.id);
        QCOMPARE(changed.syncStatsus, node.syncStatsus);
    }
};

QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
