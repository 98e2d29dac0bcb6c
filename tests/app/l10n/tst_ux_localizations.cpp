/*
 * Checks that the localization accessor gives the right text and that loading a locale changes
 * what it gives. The accessor object is not tied to a language: load() moves a process-wide
 * current locale, and accessors created earlier follow it. The table-driven tests therefore load
 * the locale they need before reading, while the first test has to run before any load. Expected
 * screen texts come from the JSON fixture, and properties are read by name through Qt's
 * meta-object, so that the fixture's keys can drive the lookup.
 */
#include "app/l10n/composite_message_lookup.h"
#include "app/l10n/messages_all.h"
#include "app/l10n/ux_localizations.h"
#include "ux_text_fixture.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>

// The accessor reads process-wide state, so the first test sees the process as it
// starts, before any load; the later ones load whatever locale they need.

namespace {

const UxLocale zhCN{"zh", {}, "CN"};
const UxLocale enUS{"en", {}, "US"};

// The accessor's methods that take arguments; every other key is a property.
const QStringList methodKeys{"addItem",
                             "droppedFileNotTaken",
                             "editItem",
                             "exportDownloading",
                             "exportNotDownloaded",
                             "exportOfflineNotDownloaded",
                             "lengthRangeMessage",
                             "minutes",
                             "pagesReplacedElsewhere",
                             "pictureTooLarge",
                             "searchOnlyOnAccount",
                             "snapshotIntervalRange",
                             "textFileEmpty",
                             "textFileNotText",
                             "textFileUnknownEncoding",
                             "textFileUnmarkedUtf16",
                             "textFileUnreadable"};

// Looks the key up among the accessor's Qt properties and reads it off the given object. A key
// without a property gives a marker that holds the key, for example <no property foo>, so a failed
// comparison names what was missing instead of showing an empty text.
QString propertyText(const UxLocalizations& l10n, const QString& key)
{
    const QMetaObject& meta = UxLocalizations::staticMetaObject;
    const int index = meta.indexOfProperty(key.toLatin1().constData());
    if (index < 0)
        return QStringLiteral("<no property %1>").arg(key);
    return meta.property(index).readOnGadget(&l10n).toString();
}

// A rival table for "zh" with one entry, whose text differs from ours. switchingLocales() hands
// out its address from a lambda, so it has to live as long as the process does, which namespace
// scope gives it.
constexpr MessageEntry kFormEntries[] = {{u"cancel", u"form cancel"}};
constexpr MessageLookup kFormTable(u"zh", kFormEntries);

} // namespace

class TestUxLocalizations : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs the slots in the order they are declared, so this one has to stay first. Moved
    // below a test that loads a locale, it would skip itself and the defaults would go unchecked.
    void beforeAnyLoadTextsAreChinese()
    {
        if (!UxLocalizations::currentLocaleName().isEmpty())
            QSKIP("a locale was loaded before this test");
        const UxLocalizations l10n;
        QCOMPARE(l10n.cancel(), QStringLiteral("取消"));
        QCOMPARE(l10n.editorWidth(), QStringLiteral("编辑器宽度"));
        QCOMPARE(l10n.addItem(l10n.story()), QStringLiteral("添加故事"));
        QCOMPARE(l10n.lengthRangeMessage(), QStringLiteral("长度为1-100"));

        // A locale without a table changes the name only.
        UxLocalizations::load(UxLocale{"fr", {}, "FR"});
        QCOMPARE(UxLocalizations::currentLocaleName(), QStringLiteral("fr_FR"));
        // No table was registered, so there is still no process-wide lookup, and the accessor
        // created before the load goes on giving its Chinese defaults.
        QCOMPARE(CompositeMessageLookup::processLookup(), nullptr);
        QCOMPARE(l10n.cancel(), QStringLiteral("取消"));
    }

    void loadNamesAndChoosesTable_data()
    {
        QTest::addColumn<UxLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cancel");
        const QString zh = QStringLiteral("取消");
        const QString en = QStringLiteral("Cancel");
        QTest::newRow("zh_CN") << zhCN << "zh_CN" << zh;
        QTest::newRow("en_US") << enUS << "en_US" << en;
        QTest::newRow("zh without country") << UxLocale{"zh", {}, std::nullopt} << "zh" << zh;
        QTest::newRow("en with empty country") << UxLocale{"en", {}, ""} << "en" << en;
        // An empty country is not the same as a missing one. With "zh" and "Hans", an empty
        // country gives the name zh, script dropped, while no country gives zh_Hans.
        QTest::newRow("script, empty country") << UxLocale{"zh", "Hans", ""} << "zh" << zh;
        QTest::newRow("script, no country")
            << UxLocale{"zh", "Hans", std::nullopt} << "zh_Hans" << zh;
        QTest::newRow("script and country") << UxLocale{"zh", "Hans", "CN"} << "zh_Hans_CN" << zh;
        QTest::newRow("lower-case country") << UxLocale{"en", {}, "gb"} << "en_GB" << en;
        QTest::newRow("other country") << UxLocale{"zh", {}, "TW"} << "zh_TW" << zh;
        QTest::newRow("C") << UxLocale{"C", {}, std::nullopt} << "en_ISO" << en;
        // No table matches these languages, so the name changes and the text falls back to
        // Chinese, even though the test loaded English just before.
        QTest::newRow("fr: Chinese defaults") << UxLocale{"fr", {}, "FR"} << "fr_FR" << zh;
        QTest::newRow("de: Chinese defaults") << UxLocale{"de", {}, std::nullopt} << "de" << zh;
    }

    void loadNamesAndChoosesTable()
    {
        QFETCH(UxLocale, locale);
        QFETCH(QString, name);
        QFETCH(QString, cancel);
        // Start from the other language, so that a load that changes nothing shows.
        UxLocalizations::load(cancel == u"Cancel" ? zhCN : enUS);
        const UxLocalizations l10n = UxLocalizations::load(locale);
        QCOMPARE(UxLocalizations::currentLocaleName(), name);
        QCOMPARE(l10n.cancel(), cancel);
    }

    void screenTexts_data()
    {
        QTest::addColumn<UxLocale>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("expected"); // none: any text of ours

        // Two rows per fixture entry, one for each language. The expected text stays an optional,
        // since a missing value tells screenTexts() to check for presence and not for wording.
        for (const UxTextFixture::Text& text : UxTextFixture::instance().read) {
            const QByteArray key = text.key.toLatin1();
            QTest::addRow("zh %s", key.constData()) << zhCN << text.key << text.zh;
            // The English interface shows the Chinese text of a key its table lacks.
            QTest::addRow("en %s", key.constData())
                << enUS << text.key << (text.enAbsent ? text.zh : text.en);
        }
    }

    // Every key that a screen reads, against texts taken from the product's tables.
    void screenTexts()
    {
        QFETCH(UxLocale, locale);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, expected);
        const UxLocalizations l10n = UxLocalizations::load(locale);

        QString actual;
        // The fixture keeps these two texts with a {name} placeholder, while the accessor returns
        // them filled in. The same story() text goes into both sides, so the expected value is
        // completed here before the comparison.
        if (key == u"addItem" || key == u"editItem") {
            const QString name = l10n.story();
            actual = key == u"addItem" ? l10n.addItem(name) : l10n.editItem(name);
            if (expected)
                expected = QString(*expected).replace(QStringLiteral("{name}"), name);
        } else if (key == u"lengthRangeMessage") {
            actual = l10n.lengthRangeMessage();
        } else if (key == u"minutes") {
            actual = l10n.minutes(2);
        } else if (key == u"pagesReplacedElsewhere") {
            actual = l10n.pagesReplacedElsewhere(2, {u"A"_qs, u"B"_qs}, {QString(), u"C"_qs});
        } else {
            actual = propertyText(l10n, key);
        }
        if (expected)
            QCOMPARE(actual, *expected);
        else
            QVERIFY(!actual.trimmed().isEmpty());
    }

    void ourWordingDiffersByLanguage()
    {
        // Each text is taken out before the next load, since one accessor read after both loads
        // would give English twice.
        const QString zh = UxLocalizations::load(zhCN).writeSomething();
        const QString en = UxLocalizations::load(enUS).writeSomething();
        QVERIFY(!zh.isEmpty());
        QVERIFY(!en.isEmpty());
        QVERIFY(zh != en);
    }

    // One property per key that a screen reads without arguments, named as the key,
    // and "add", which has an accessor of its own.
    void propertiesAreTheScreenKeys()
    {
        QSet<QString> expected{QStringLiteral("add")};
        for (const UxTextFixture::Text& text : UxTextFixture::instance().read) {
            if (!methodKeys.contains(text.key))
                expected.insert(text.key);
        }
        QSet<QString> actual;
        const QMetaObject& meta = UxLocalizations::staticMetaObject;
        // propertyOffset() leaves out properties inherited from a base class, so the set holds
        // what the accessor itself declares.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            actual.insert(QString::fromLatin1(meta.property(i).name()));
        // The difference is taken both ways: this one finds a property that no screen key asks
        // for, the next one a screen key without a property.
        QCOMPARE(QStringList((actual - expected).values()), QStringList());
        QCOMPARE(QStringList((expected - actual).values()), QStringList());
    }

    void itemArguments_data()
    {
        QTest::addColumn<UxLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("edited");
        QTest::newRow("zh story") << zhCN << "故事"
                                  << "添加故事"
                                  << "编辑故事";
        QTest::newRow("en story") << enUS << "Story"
                                  << "Add Story"
                                  << "Edit Story";
        // Names that look like placeholders must come through unchanged. A second round of
        // substitution over the finished text could alter the %1 or {name} inside the name itself.
        QTest::newRow("zh placeholders") << zhCN << "%1{name}%%"
                                         << "添加%1{name}%%"
                                         << "编辑%1{name}%%";
        QTest::newRow("en placeholders") << enUS << "{0} %2 $1"
                                         << "Add {0} %2 $1"
                                         << "Edit {0} %2 $1";
        QTest::newRow("en empty") << enUS << ""
                                  << "Add "
                                  << "Edit ";
    }

    void itemArguments()
    {
        QFETCH(UxLocale, locale);
        QFETCH(QString, name);
        QFETCH(QString, added);
        QFETCH(QString, edited);
        const UxLocalizations l10n = UxLocalizations::load(locale);
        QCOMPARE(l10n.addItem(name), added);
        QCOMPARE(l10n.editItem(name), edited);
    }

    // Each table is registered once, under its language; later loads only move the
    // current locale, and every accessor follows at once.
    void switchingLocales()
    {
        // Kept through the later loads to show that an existing accessor follows the current
        // locale and is not tied to the one it came from.
        const UxLocalizations early = UxLocalizations::load(zhCN);
        CompositeMessageLookup* lookup = CompositeMessageLookup::processLookup();
        QVERIFY(lookup);
        QCOMPARE(lookup->messagesFor("zh"), &chineseMessages());
        // Another library registering its own table under "zh" does not replace ours.
        lookup->addLocale("zh", [](const QString&) { return &kFormTable; });
        QCOMPARE(lookup->messagesFor("zh"), &chineseMessages());

        UxLocalizations::load(enUS);
        // The same lookup object takes the second table, so the pointer held since the first load
        // stays good and the Chinese table can still be reached through it.
        QCOMPARE(CompositeMessageLookup::processLookup(), lookup);
        QCOMPARE(lookup->messagesFor("en"), &englishMessages());
        QCOMPARE(early.cancel(), QStringLiteral("Cancel"));
        QCOMPARE(early.notebooks(), QStringLiteral("Notebooks"));

        UxLocalizations::load(zhCN);
        QCOMPARE(early.cancel(), QStringLiteral("取消"));
        QCOMPARE(lookup->messagesFor("zh"), &chineseMessages());
        QCOMPARE(lookup->messagesFor("en"), &englishMessages());
    }
};

QTEST_GUILESS_MAIN(TestUxLocalizations)
#include "tst_ux_localizations.moc"
