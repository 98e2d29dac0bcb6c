/*
 * Pins the way from a locale name to a translated text: a name is brought to canonical form, a
 * name that has a table is chosen for it, and the table gives the text of a key. The first two
 * steps are tested as plain functions. CompositeMessageLookup is then tested with tables
 * registered through addLocale, each test filling a lookup of its own, so that no registration or
 * remembered choice passes from one test to the next.
 */
#include "app/l10n/composite_message_lookup.h"
#include "app/l10n/locale_name.h"
#include "app/l10n/messages_all.h"

#include <QTest>

namespace {

// A table that another library could register under one of our names.
constexpr MessageEntry kOtherEntries[] = {{u"cancel", u"other cancel"}};
// Kept at namespace scope because a finder below returns its address, which must outlive the call.
// It shares the name "zh" and the key "cancel" with the real table, so it is a true rival for the
// same place.
constexpr MessageLookup kOtherTable(u"zh", kOtherEntries);

} // namespace

// Qt Test runs the private slots in order and feeds each test from the slot of the same name
// ending in _data, once per row.
class TestMessageLookup : public QObject {
    Q_OBJECT

  private slots:
    void canonicalName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("C") << "C"
                           << "en_ISO";
        QTest::newRow("language only") << "zh"
                                       << "zh";
        // Four characters are left alone even with a separator in third place; from "zh-cn" on,
        // five characters and more are looked at.
        QTest::newRow("short with separator") << "zh_C"
                                              << "zh_C";
        QTest::newRow("already canonical") << "zh_CN"
                                           << "zh_CN";
        // The dash becomes an underscore and a rest of up to three characters is put in upper
        // case: "zh-cn" gives "zh" + "_" + "CN".
        QTest::newRow("dash, lower case") << "zh-cn"
                                          << "zh_CN";
        QTest::newRow("three-letter region") << "es_419"
                                             << "es_419";
        QTest::newRow("long rest kept as is") << "zh_Hans_CN"
                                              << "zh_Hans_CN";
        // A rest of four characters keeps its case, but the separator is still replaced.
        QTest::newRow("long lower rest") << "sr-latn"
                                         << "sr_latn";
        QTest::newRow("third character no separator") << "zhXcn"
                                                      << "zhXcn";
        QTest::newRow("language case kept") << "ZH_cn"
                                            << "ZH_CN";
    }

    void canonicalName()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalizedLocale(name), canonical);
    }

    void chosenName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen"); // empty: no choice
        QTest::newRow("exact") << "zh"
                               << "zh";
        QTest::newRow("language part") << "zh_CN"
                                       << "zh";
        // Both "en_GB" and "en" are available here, so this row shows that the canonical form is
        // tried before the bare language.
        QTest::newRow("canonical before language") << "en-gb"
                                                   << "en_GB";
        // "EN_US" is not available in any form, and its language part matches only once it is in
        // lower case.
        QTest::newRow("upper-case language") << "EN_US"
                                             << "en";
        QTest::newRow("script and country") << "zh_Hans_CN"
                                            << "zh";
        QTest::newRow("other language") << "fr_FR"
                                        << "";
        QTest::newRow("one character") << "z"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void chosenName()
    {
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        const QStringList available{"zh", "en", "en_GB"};
        const auto result = verifiedLocale(
            name, [&](const QString& candidate) { return available.contains(candidate); });
        // No choice and an empty choice look the same here, which lets an empty cell in the data
        // stand for "none".
        QCOMPARE(result.value_or(QString()), chosen);
    }

    // A name keeps the first table registered under it, and its canonical form gets
    // the table too.
    void registrationKeepsFirstTable()
    {
        CompositeMessageLookup lookup;
        int asked = 0;
        // The finder answers only to the name it is asked for, and the counter shows how often it
        // is asked.
        lookup.addLocale("zh", [&](const QString& name) {
            ++asked;
            return name == u"zh" ? &chineseMessages() : nullptr;
        });
        lookup.addLocale("zh", [&](const QString&) {
            ++asked;
            return &kOtherTable;
        });
        // One call in total: the second finder is not even asked, since "zh" already has its
        // table.
        QCOMPARE(asked, 1);
        QCOMPARE(lookup.messagesFor("zh"), &chineseMessages());

        // This finder knows only the canonical name and gives null for "en-us", yet both spellings
        // must lead to the table afterwards.
        lookup.addLocale("en-us", [](const QString& name) {
            return name == u"en_US" ? &englishMessages() : nullptr;
        });
        QCOMPARE(lookup.messagesFor("en-us"), &englishMessages());
        QCOMPARE(lookup.messagesFor("en_US"), &englishMessages());

        // A finder that gives null registers nothing.
        lookup.addLocale("fr", [](const QString&) { return nullptr; });
        QVERIFY(!lookup.localeExists("fr"));
    }

    void lookupChoosesRegisteredTable_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // empty: no text
        QTest::newRow("Chinese by language") << "zh_CN"
                                             << "取消";
        QTest::newRow("English by language") << "en_US"
                                             << "Cancel";
        QTest::newRow("exact name") << "en"
                                    << "Cancel";
        QTest::newRow("not registered") << "fr_FR"
                                        << "";
        QTest::newRow("no current locale") << ""
                                           << "";
    }

    void lookupChoosesRegisteredTable()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        CompositeMessageLookup lookup;
        // Only the bare languages are registered, so "zh_CN" and "en_US" reach a table through
        // their language part, and "fr_FR" and the empty name reach none.
        lookup.addLocale("zh", [](const QString&) { return &chineseMessages(); });
        lookup.addLocale("en", [](const QString&) { return &englishMessages(); });
        QCOMPARE(lookup.lookupMessage(locale, u"cancel", {}).value_or(QString()), expected);
        // Asked twice, the cached table answers the same.
        QCOMPARE(lookup.lookupMessage(locale, u"cancel", {}).value_or(QString()), expected);
    }

    void missingKeyGivesNoText()
    {
        CompositeMessageLookup lookup;
        lookup.addLocale("en", [](const QString&) { return &englishMessages(); });
        // The table is found but lacks the key; the answer is nullopt, not an empty text or the
        // key itself.
        QCOMPARE(lookup.lookupMessage("en_US", u"moveToRecycler", {}), std::nullopt);
        QCOMPARE(lookup.lookupMessage("en_US", u"noSuchKey", {}), std::nullopt);
    }

    // A locale looked up before its table arrived finds the table afterwards.
    void registrationRefreshesTheCachedChoice()
    {
        CompositeMessageLookup lookup;
        // This first lookup finds no table. Were that miss remembered past the registration below,
        // the second lookup would still give nothing.
        QCOMPARE(lookup.lookupMessage("en_US", u"cancel", {}), std::nullopt);
        lookup.addLocale("en", [](const QString&) { return &englishMessages(); });
        QCOMPARE(lookup.lookupMessage("en_US", u"cancel", {}), QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestMessageLookup)
#include "tst_message_lookup.moc"
