/*
 * Pins down how date text is parsed, printed and compared, to the microsecond. Parsing yields an
 * optional value that remembers whether it is UTC or local; printing it again must give a
 * normalised ISO form, so the tables compare both the flag and the text. Later tests start from
 * microsecond counts and check that instant, flag and text stay consistent with each other.
 */
#include "core/date_time.h"

#include <QTest>

// Tests run with TZ=America/New_York (set by CTest), so a date that silently
// drifts between local time and UTC shows as a wrong clock time.
class TestDateTime : public QObject {
    Q_OBJECT

  private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("iso");

        QTest::newRow("utc, milliseconds")
            << "2024-03-05T09:07:59.999Z" << true << "2024-03-05T09:07:59.999Z";
        QTest::newRow("utc, microseconds kept")
            << "2024-03-05T09:07:59.123456Z" << true << "2024-03-05T09:07:59.123456Z";
        QTest::newRow("local, no suffix")
            << "2024-03-05T09:07:59.999" << false << "2024-03-05T09:07:59.999";
        QTest::newRow("local, microseconds kept")
            << "2024-07-01T23:59:59.000001" << false << "2024-07-01T23:59:59.000001";
        // A missing fraction prints as three zeros, and six digits appear when microseconds are
        // present.
        QTest::newRow("no fraction") << "2024-03-05T09:07:59" << false << "2024-03-05T09:07:59.000";
        QTest::newRow("blank separator")
            << "2024-03-05 09:07:59Z" << true << "2024-03-05T09:07:59.000Z";
        QTest::newRow("date only") << "2024-03-05" << false << "2024-03-05T00:00:00.000";
        // An offset is subtracted to reach UTC: 09:07:59 at +08:00 becomes 01:07:59Z. Below, 23:30
        // at -01:30 gains an hour and a half and rolls over to the next day.
        QTest::newRow("offset becomes utc")
            << "2024-03-05T09:07:59.000+08:00" << true << "2024-03-05T01:07:59.000Z";
        QTest::newRow("negative offset")
            << "2024-03-05T23:30:00-0130" << true << "2024-03-06T01:00:00.000Z";
        // Digits past the sixth are cut, so .123456789 becomes .123456.
        QTest::newRow("nanoseconds dropped")
            << "2024-03-05T09:07:59.123456789Z" << true << "2024-03-05T09:07:59.123456Z";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, utc);
        QFETCH(QString, iso);
        const auto value = DateTime::parse(text);
        QVERIFY(value.has_value());
        QCOMPARE(value->isUtc(), utc);
        QCOMPARE(value->toIso8601String(), iso);
    }

    void rejectsMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2024-13-01T00:00:00";
        QTest::newRow("day 30 of february") << "2024-02-30";
        QTest::newRow("hour 25") << "2024-01-01T25:00:00";
        QTest::newRow("trailing junk") << "2024-01-01T00:00:00Zx";
    }

    void rejectsMalformed()
    {
        QFETCH(QString, text);
        QVERIFY(!DateTime::parse(text).has_value());
    }

    void localAndUtcAreTheSameInstant()
    {
        const auto utc = DateTime::parse(u"2024-01-15T12:00:00.000Z");
        QVERIFY(utc);
        const DateTime local = utc->toLocal();
        QCOMPARE(local.microsecondsSinceEpoch(), utc->microsecondsSinceEpoch());
        // New York is five hours behind UTC in January.
        QCOMPARE(local.toIso8601String(), QStringLiteral("2024-01-15T07:00:00.000"));
        QVERIFY(local != *utc);
        // Ordering looks at the instant alone, while equality also takes the UTC flag into
        // account. Two values can therefore be unequal although neither sorts before the other.
        QVERIFY((local <=> *utc) == 0);
    }

    void roundTripsThroughText()
    {
        // This count is 09:07:59.123456 UTC on 2024-03-05. Its last three digits would be lost if
        // the text form stopped at milliseconds.
        const DateTime original = DateTime::fromMicrosecondsSinceEpoch(1'709'629'679'123'456);
        const auto back = DateTime::parse(original.toIso8601String());
        QVERIFY(back);
        QCOMPARE(*back, original);
    }

    void beforeTheEpoch()
    {
        // One microsecond before the epoch must borrow from the second: second -1 with fraction
        // 999999. Division that rounds towards zero would give second 0 and a negative fraction.
        const DateTime d = DateTime::fromMicrosecondsSinceEpoch(-1, true);
        QCOMPARE(d.toIso8601String(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
        QCOMPARE(*DateTime::parse(d.toIso8601String()), d);
    }

    void textFormUsesBlank()
    {
        const auto d = DateTime::parse(u"2024-03-05T09:07:59.999Z");
        QCOMPARE(d->toString(), QStringLiteral("2024-03-05 09:07:59.999Z"));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
