/*
 * Checks the Chinese and English message tables against the key lists of UxTextFixture and against
 * texts written out here. One group of tests looks at a table as data: its size, the strict order
 * its search depends on, its exact set of keys and which of them carry a function. The others find
 * one entry by key and compare what apply returns with the expected text. Most tests take the
 * language as a column and get the table from tableFor, so one body serves both tables. Adding or
 * removing a message means changing the counts here and the fixture's lists together.
 */
#include "app/l10n/messages_all.h"
#include "ux_text_fixture.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// Any language other than "zh" gets the English table, so a mistyped language in a row would
// quietly test English. tableShape compares localeName with the row's language for the two names
// used.
const MessageLookup& tableFor(const QString& language)
{
    return language == u"zh" ? chineseMessages() : englishMessages();
}

// The key is a view, so its length is passed along instead of looking for a terminator. A set
// folds repeated keys into one, which means a comparison of sets cannot notice a duplicate; the
// strict order checked in tableShape does.
QSet<QString> keysOf(const MessageLookup& table)
{
    QSet<QString> keys;
    for (const MessageEntry& entry : table.messages())
        keys.insert(QString::fromUtf16(entry.key.data(), qsizetype(entry.key.size())));
    return keys;
}

} // namespace

// The slots ending in _data only build rows; the slot of the same name without that ending then
// runs once for each row.
class TestMessageTables : public QObject {
    Q_OBJECT

  private slots:
    void tableShape_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qsizetype>("keyCount");
        // The counts are exact, and the English table is one entry shorter because it leaves out
        // one key. A message added to both tables raises both numbers by one.
        QTest::newRow("Chinese") << QStringLiteral("zh") << qsizetype(452);
        QTest::newRow("English") << QStringLiteral("en") << qsizetype(451);
    }

    // Lookups are binary searches, so a key out of order or twice would hide others.
    void tableShape()
    {
        QFETCH(QString, language);
        QFETCH(qsizetype, keyCount);
        const MessageLookup& table = tableFor(language);
        const auto messages = table.messages();

        QCOMPARE(table.localeName(), language);
        // Checked before the ends of the table are read below: a failed QCOMPARE leaves the test,
        // so front and back are never called on an empty table.
        QCOMPARE(qsizetype(messages.size()), keyCount);
        // Comparing neighbours is enough, since strict order carries over from pair to pair: 452
        // entries need 451 comparisons. The loop starts at 1 so that i - 1 is valid. Equal
        // neighbours fail as well as swapped ones, which is how a key present twice is caught.
        // Keys compare by code unit, so an upper-case letter sorts before a lower-case one.
        for (std::size_t i = 1; i < messages.size(); ++i) {
            if (!(messages[i - 1].key < messages[i].key))
                QFAIL(qPrintable(
                    QStringLiteral("not in strict order: %1, %2")
                        .arg(QStringView(messages[i - 1].key), QStringView(messages[i].key))));
        }
        QCOMPARE(messages.front().key, std::u16string_view(u"about"));
        QCOMPARE(messages.back().key, std::u16string_view(u"zenMode"));
    }

    // Borrows the rows of tableShape; the keyCount column comes along and is not fetched.
    void tableKeys_data() { tableShape_data(); }

    // Every key the screens read and every key nothing reads, by name; only the
    // key the English table leaves out is missing there.
    void tableKeys()
    {
        QFETCH(QString, language);
        const UxTextFixture& fixture = UxTextFixture::instance();
        // The expected set is built from the keys nothing reads and the keys the screens read. For
        // English, the keys that table is known to lack are then taken out, so that their absence
        // is required there and not merely allowed.
        QSet<QString> expected(fixture.unread.begin(), fixture.unread.end());
        for (const UxTextFixture::Text& text : fixture.read)
            expected.insert(text.key);
        if (language == u"en") {
            for (const QString& key : fixture.englishLacks)
                expected.remove(key);
        }
        const QSet<QString> actual = keysOf(tableFor(language));
        // Two differences, so that each kind of mismatch fails by itself: first the keys in the
        // table that the fixture does not list, then the listed keys that the table does not have.
        QCOMPARE(QStringList((actual - expected).values()), QStringList());
        QCOMPARE(QStringList((expected - actual).values()), QStringList());

        const QSet<QString> functionKeys(fixture.functionKeys.begin(), fixture.functionKeys.end());
        // Counted after the list has become a set, so a key listed twice in the fixture would make
        // this number too small.
        QCOMPARE(functionKeys.size(), 28);
        for (const MessageEntry& entry : tableFor(language).messages()) {
            const QString key = QString::fromUtf16(entry.key.data(), qsizetype(entry.key.size()));
            // Checked both ways: a listed key must have a function, and an entry with a function
            // must be listed. The key is given as the message because the loop stops at the first
            // failure and would not otherwise say where.
            QVERIFY2((entry.function != nullptr) == functionKeys.contains(key), qPrintable(key));
            if (!entry.function)
                QVERIFY2(!entry.text.empty(), qPrintable(key));
        }
    }

    // What a screen reads is in the table's own language: a Chinese text with no
    // Chinese in it (an English name left behind) shows English in the Chinese
    // interface, and an English text in Chinese the other way round.
    void screenTextsAreInTheirLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        // Each text becomes two rows, one per language. Keys with a function are left out because
        // the test calls apply with no arguments; their texts are covered by messageFunctions and
        // pluralForms as far as these have rows.
        for (const UxTextFixture::Text& text : UxTextFixture::instance().read) {
            if (UxTextFixture::instance().functionKeys.contains(text.key))
                continue;
            // Held in a variable because addRow reads the bytes through a plain pointer, which has
            // to stay valid during both calls.
            const QByteArray key = text.key.toLatin1();
            QTest::addRow("zh %s", key.constData()) << QStringLiteral("zh") << text.key;
            QTest::addRow("en %s", key.constData()) << QStringLiteral("en") << text.key;
        }
    }
    void screenTextsAreInTheirLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        // Both languages have a row for each key, so a key that the English table leaves out
        // cannot be among the ones the screens read without failing here.
        const MessageEntry* entry = tableFor(language).find(QStringView(key));
        QVERIFY2(entry, qPrintable(key));
        const QString text = entry->apply({});
        // One character in either range makes a text Chinese. The first runs from the CJK
        // punctuation to the end of the unified ideographs, so "取" (U+53D6) is in it; the second
        // holds the full-width forms, such as the comma U+FF0C. Curly quotes such as U+201C lie
        // outside both, so an English text may use them.
        const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) {
            return (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) ||
                   (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
        });
        // One comparison for both directions: a Chinese text needs at least one such character and
        // may hold Latin words too, while an English text may not hold a single one.
        QVERIFY2(chinese == (language == u"zh"), qPrintable(text));
    }

    void messageFunctions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");

        const QVariantList item{QStringLiteral("X")};
        // The same argument "X" serves all these messages, so a line needs only the key and the
        // two results. The place of the argument differs between languages: "X不存在" starts with it,
        // "This X does not exist." has it in the middle.
        const struct {
            const char* key;
            const char16_t* zh;
            const char16_t* en;
        } oneArgument[] = {
            {"actionFail", u"X失败，请重试~", u"X failed, please try again~"},
            {"actionSuccess", u"X成功~", u"X succeeded~"},
            {"addItem", u"添加X", u"Add X"},
            {"deleteItem", u"删除X", u"Delete X"},
            {"editItem", u"编辑X", u"Edit X"},
            {"itemExist", u"X已存在", u"X exists"},
            {"noItem", u"还没有X", u"No X"},
            {"notExist", u"X不存在", u"This X does not exist."},
            {"switchEditorMode", u"已切换到X", u"Switch to X"},
            {"unavailable", u"X不可用", u"This X is unavailable."},
        };
        // The language goes into the row name to tell the two rows of a key apart in the test
        // output.
        for (const auto& row : oneArgument) {
            QTest::addRow("zh %s", row.key) << QStringLiteral("zh") << QString::fromLatin1(row.key)
                                            << item << QString::fromUtf16(row.zh);
            QTest::addRow("en %s", row.key) << QStringLiteral("en") << QString::fromLatin1(row.key)
                                            << item << QString::fromUtf16(row.en);
        }

        const QString lengthRange = QStringLiteral("lengthRangeMessage");
        QTest::newRow("zh range") << QStringLiteral("zh") << lengthRange << QVariantList{1, 100}
                                  << QStringLiteral("长度为1-100");
        QTest::newRow("en range") << QStringLiteral("en") << lengthRange << QVariantList{1, 100}
                                  << QStringLiteral("Length 1-100");
        // The bounds are written in the order given, neither sorted nor checked: 7 and 3 give
        // "7-3".
        QTest::newRow("en range order") << QStringLiteral("en") << lengthRange << QVariantList{7, 3}
                                        << QStringLiteral("Length 7-3");

        // Arguments enter the text untouched: no placeholder in them is expanded.
        const QVariantList tricky{QStringLiteral("%1{name}$0\\n"), QStringLiteral("%2")};
        // Filling a template by chained QString::arg calls would fail here: the "%1" brought in by
        // the first argument would be taken as a place for the second. The backslash and the n are
        // two characters and must not turn into a line break.
        QTest::newRow("zh placeholders") << QStringLiteral("zh") << lengthRange << tricky
                                         << QStringLiteral("长度为%1{name}$0\\n-%2");
        // The message uses one argument and gets two; the extra one leaves no trace in the text.
        QTest::newRow("en placeholders")
            << QStringLiteral("en") << QStringLiteral("notExist") << tricky
            << QStringLiteral("This %1{name}$0\\n does not exist.");

        // The pages a pull took unsent text or titles from: one named alone,
        // several with the writer's title beside a page that lost its own,
        // and more than are named counted; titles enter untouched.
        const QString replaced = QStringLiteral("pagesReplacedElsewhere");
        // The two lists run in parallel: entry i of the second is the writer's own title for page
        // i of the first, and an empty entry means there is no such title to mention. So "Arrival"
        // stands alone and "The Storm" gets the addition in brackets. The "%1" in that title must
        // come out unchanged.
        const QStringList two{u"Arrival"_qs, u"The Storm"_qs};
        const QStringList keptSecond{QString(), u"Offline %1"_qs};
        // The arguments are the number of pages, the titles to name and the writer's own titles.
        // With one page the text shows no number and speaks of "the page's History"; with more it
        // gives the number and speaks of "each page's History".
        QTest::newRow("en one page")
            << QStringLiteral("en") << replaced
            << QVariantList{1, QStringList{u"Arrival"_qs}, QStringList{QString()}}
            << u"Another device's changes reached the account before yours and replaced what "
               u"you had not sent yet in \u201cArrival\u201d. What you wrote is kept in the "
               u"page's History."_qs;
        QTest::newRow("zh one page")
            << QStringLiteral("zh") << replaced
            << QVariantList{1, QStringList{u"Arrival"_qs}, QStringList{QString()}}
            << u"另一台设备的修改先到达了账户，替换了\u201cArrival\u201d中你尚未同步的内容。"
               u"你写下的内容保存在此文章的历史记录中。"_qs;
        QTest::newRow("en two pages, one title")
            << QStringLiteral("en") << replaced << QVariantList{2, two, keptSecond}
            << u"Another device's changes reached the account before yours and replaced what "
               u"you had not sent yet in 2 pages: \u201cArrival\u201d, \u201cThe Storm\u201d "
               u"(titled \u201cOffline %1\u201d on this computer). What you wrote is kept in "
               u"each page's History."_qs;
        QTest::newRow("zh two pages, one title")
            << QStringLiteral("zh") << replaced << QVariantList{2, two, keptSecond}
            << u"另一台设备的修改先到达了账户，替换了 2 篇文章中你尚未同步的内容：\u201cArrival"
               u"\u201d、\u201cThe Storm\u201d（本机上的标题：\u201cOffline %1\u201d）。"
               u"你写下的内容分别保存在各篇文章的历史记录中。"_qs;
        // The count may be larger than the list of titles, and the rest is worked out from both: 7
        // pages less 2 named gives "5 more". The list of the writer's own titles is empty here,
        // shorter than the list of titles, and this must count as no own titles.
        QTest::newRow("en more than named")
            << QStringLiteral("en") << replaced << QVariantList{7, two, QStringList()}
            << u"Another device's changes reached the account before yours and replaced what "
               u"you had not sent yet in 7 pages: \u201cArrival\u201d, \u201cThe Storm\u201d "
               u"and 5 more. What you wrote is kept in each page's History."_qs;
        QTest::newRow("zh more than named")
            << QStringLiteral("zh") << replaced << QVariantList{7, two, QStringList()}
            << u"另一台设备的修改先到达了账户，替换了 7 篇文章中你尚未同步的内容：\u201cArrival"
               u"\u201d、\u201cThe Storm\u201d及另外 5 篇。"
               u"你写下的内容分别保存在各篇文章的历史记录中。"_qs;
        // A picture too large even scaled down, and the longest snapshot interval.
        QTest::newRow("en too large") << QStringLiteral("en") << QStringLiteral("pictureTooLarge")
                                      << QVariantList{70000, 50000}
                                      << u"This picture is too large to be shown (70000 \u00d7 "
                                         u"50000 pixels)."_qs;
        QTest::newRow("zh too large")
            << QStringLiteral("zh") << QStringLiteral("pictureTooLarge")
            << QVariantList{70000, 50000} << u"图片过大，无法显示（70000 \u00d7 50000 像素）。"_qs;
        const QString interval = QStringLiteral("snapshotIntervalRange");
        // Only the upper bound is an argument; the lower bound 1 is part of the text.
        QTest::newRow("en interval") << QStringLiteral("en") << interval << QVariantList{35791}
                                     << QStringLiteral("From 1 to 35791 minutes");
        QTest::newRow("zh interval") << QStringLiteral("zh") << interval << QVariantList{35791}
                                     << u"范围为 1 到 35791 分钟"_qs;

        // The pages whose texts the search did not read, counted.
        const QString onlyOnAccount = QStringLiteral("searchOnlyOnAccount");
        // English needs a row for one page and a row for several, because the whole sentence
        // changes with the number: "text", "was" and "it" become "texts", "were" and "them".
        QTest::newRow("en one page only on the account")
            << QStringLiteral("en") << onlyOnAccount << QVariantList{1}
            << u"The text of 1 page was not searched: it is still only on the account. To "
               u"search it, bring it to this computer: open the page and press \u201cDownload "
               u"Content\u201d (or the download mark of its row in the tree), or export its "
               u"story."_qs;
        QTest::newRow("en pages only on the account")
            << QStringLiteral("en") << onlyOnAccount << QVariantList{4}
            << u"The texts of 4 pages were not searched: they are still only on the account. To "
               u"search them, bring them to this computer: open each page and press "
               u"\u201cDownload Content\u201d (or the download mark of its row in the tree), or "
               u"export their story or notebook."_qs;
        QTest::newRow("zh pages only on the account")
            << QStringLiteral("zh") << onlyOnAccount << QVariantList{4}
            << u"有 4 篇文章的内容未被搜索：它们还只在账户中。要搜索它们，请先下载到本机：打开"
               u"文章并点击\u201c下载内容\u201d（或文章目录中该行的下载标记），或导出它们所在的"
               u"故事或笔记本。"_qs;
    }

    // Runs one row: finds the entry, makes sure it exists before it is used, and compares the
    // finished text with the one written out in the row.
    void messageFunctions()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        const MessageEntry* entry = tableFor(language).find(QStringView(key));
        QVERIFY(entry);
        // Without this check, a message turned into a fixed text could still pass if its text
        // happened to equal the expected one.
        QVERIFY(entry->function);
        QCOMPARE(entry->apply(args), expected);
    }

    void pluralForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("expected");

        // Each message is tried around its limits: 0 has wording of its own in the three count
        // messages, 1 takes the singular, the rest the plural. The counts come as int, uint,
        // qlonglong, qulonglong and double, since the choice must follow the value and not the
        // type: 1.0 reads "1 notebook", while 1.5 and -1 take the plural. 21 and 11 show that the
        // last digit does not matter. The largest count is 2^64 - 1, which neither a signed 64-bit
        // number nor a double can hold exactly.
        const struct {
            const char* key;
            QVariant count;
            const char16_t* zh;
            const char16_t* en;
        } rows[] = {
            {"noteCountMessage", 0, u"没有笔记本", u"There are no notebooks"},
            {"noteCountMessage", 1, u"1个笔记本", u"1 notebook"},
            {"noteCountMessage", 2, u"2个笔记本", u"2 notebooks"},
            {"noteCountMessage", 1.0, u"1个笔记本", u"1 notebook"},
            {"noteCountMessage", 0.0, u"没有笔记本", u"There are no notebooks"},
            {"noteCountMessage", 2.0, u"2个笔记本", u"2 notebooks"},
            {"noteCountMessage", 1.5, u"1.5个笔记本", u"1.5 notebooks"},
            {"noteCountMessage", -1, u"-1个笔记本", u"-1 notebooks"},
            {"noteCountMessage", qlonglong(1) << 40, u"1099511627776个笔记本",
             u"1099511627776 notebooks"},
            {"pageCountMessage", 0, u"没有文章", u"There are no pages"},
            {"pageCountMessage", 1, u"1个文章", u"1 page"},
            {"pageCountMessage", 2, u"2个文章", u"2 pages"},
            {"pageCountMessage", 21, u"21个文章", u"21 pages"},
            {"storyCountMessage", 0, u"没有故事", u"There are no stories"},
            {"storyCountMessage", 1u, u"1个故事", u"1 story"},
            {"storyCountMessage", 11, u"11个故事", u"11 stories"},
            {"storyCountMessage", std::numeric_limits<qulonglong>::max(),
             u"18446744073709551615个故事", u"18446744073709551615 stories"},
            // The unit alone, after a count that a field shows.
            {"minutes", 0, u"分钟", u"minutes"},
            {"minutes", 1, u"分钟", u"minute"},
            {"minutes", 2, u"分钟", u"minutes"},
            {"minutes", 1.0, u"分钟", u"minute"},
            {"minutes", 60, u"分钟", u"minutes"},
        };
        for (const auto& row : rows) {
            // The type name keeps the rows apart: 1 and 1.0 both print as "1", so their names end
            // in "1 int" and "1 double".
            const QString count = row.count.toString() + u' ' + row.count.typeName();
            QTest::addRow("zh %s %s", row.key, qPrintable(count))
                << QStringLiteral("zh") << QString::fromLatin1(row.key) << row.count
                << QString::fromUtf16(row.zh);
            QTest::addRow("en %s %s", row.key, qPrintable(count))
                << QStringLiteral("en") << QString::fromLatin1(row.key) << row.count
                << QString::fromUtf16(row.en);
        }
    }

    void pluralForms()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariant, count);
        QFETCH(QString, expected);
        const MessageEntry* entry = tableFor(language).find(QStringView(key));
        QVERIFY(entry);
        // The count goes in as the QVariant of the row, with its type kept; converting it first
        // would take away what the rows of mixed types are there to test.
        QCOMPARE(entry->apply({count}), expected);
    }

    // A fixed text is the stored text whatever arguments come with it.
    void fixedTextIgnoresArguments()
    {
        const MessageEntry* entry = chineseMessages().find(QStringView(u"requiredField"));
        QVERIFY(entry);
        // The arguments are a placeholder and a number, and neither may show up in the result.
        // screenTextsAreInTheirLanguage leans on the same behaviour when it reads fixed texts with
        // an empty argument list.
        QCOMPARE(entry->apply({QStringLiteral("%1"), 5}), QStringLiteral("请输入."));
    }
};

QTEST_GUILESS_MAIN(TestMessageTables)
#include "tst_message_tables.moc"
