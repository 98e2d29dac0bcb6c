/*
 * Tests the text, file name, date, signing and platform helpers, with word counting covered most
 * heavily. The portable and vectorised counters must agree with fixed examples and with a regular
 * expression that serves as reference on random texts, and the incremental count must agree with
 * counting both texts whole. The signing, working folder and dark mode tests change process-wide
 * state, so they take the result, put the state back and then compare.
 */
#include "core/utils/helper.h"

#include "core/app_settings.h"
#include "core/utils/word_count.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The two runs exactly as the counting rules state them, for comparison
// with the hand-written passes.
qsizetype referenceCount(const QString& text)
{
    // Greedy matching makes each match a maximal run of one set. Static, so the pattern is
    // compiled once for the thousands of calls.
    static const QRegularExpression pattern(
        QStringLiteral("[a-zA-Z0-9_\\x{0392}-\\x{03C9}\\x{0410}-\\x{04F9}]+|"
                       "[\\x{4E00}-\\x{9FFF}\\x{3400}-\\x{4DBF}\\x{F900}-\\x{FAFF}"
                       "\\x{3040}-\\x{309F}\\x{AC00}-\\x{D7AF}]+"),
        QRegularExpression::MultilineOption);
    qsizetype total = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The first character decides for the whole run: below U+4E00 it counts as one word,
        // otherwise every UTF-16 unit counts. Hiragana and extension A belong to the second set
        // but lie below that limit, so a run opening with either counts 1, while the same
        // characters after a Han character count singly.
        total += m.capturedView().front().unicode() < 0x4E00 ? 1 : m.capturedLength();
    }
    return total;
}

// Characters on both sides of every range edge, so that random texts probe
// each comparison.
const char16_t kEdges[] = {
    u'a',   u'z',   u'A',   u'Z',   u'0',   u'9',   u'_',   u'`',   u'{',   u'@',   u'[',   u'/',
    u':',   u' ',   u'\n',  u'\'',  0x00E9, 0x0391, 0x0392, 0x03C9, 0x03CA, 0x040F, 0x0410, 0x04F9,
    0x04FA, 0x303F, 0x3040, 0x309F, 0x30A0, 0x33FF, 0x3400, 0x4DBF, 0x4DC0, 0x4DFF, 0x4E00, 0x9FFF,
    0xA000, 0xABFF, 0xAC00, 0xD7AF, 0xD7B0, 0xF8FF, 0xF900, 0xFAFF, 0xFB00, 0xFF21, 0x3002,
};

// The drawn length is a lower bound, since the last repeat may overshoot it. It can be 0, which
// yields an empty text.
QString randomText(QRandomGenerator& random)
{
    QString text;
    const int length = random.bounded(0, 400);
    while (text.size() < length) {
        // The extra value, one past the table, stands for the surrogate pair, which cannot be a
        // single char16_t entry.
        const int pick = random.bounded(int(std::size(kEdges)) + 1);
        // Long runs of one character cross the 64-unit blocks of the
        // vectorised pass; single characters mix the sets.
        const int repeat = random.bounded(4) == 0 ? random.bounded(1, 90) : 1;
        for (int i = 0; i < repeat; ++i) {
            if (pick == int(std::size(kEdges)))
                text += QStringLiteral("\U0001F600"); // a surrogate pair
            else
                text += QChar(kEdges[pick]);
        }
    }
    return text;
}

} // namespace

class TestHelper : public QObject {
    Q_OBJECT

  private slots:
    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("expected");

        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("two latin words") << u"hello world"_qs << qsizetype(2);
        QTest::newRow("latin then han") << u"word汉字"_qs << qsizetype(3);
        QTest::newRow("han then hiragana") << u"汉字あいうえお"_qs << qsizetype(7);
        // The same seven characters as the row above in another order: the run opens with
        // hiragana, so it counts 1 instead of 7.
        QTest::newRow("hiragana then han") << u"あいうえお汉字"_qs << qsizetype(1);
        // U+00EF is in neither set, so it ends the run: "na" and "ve" give 2.
        QTest::newRow("accent in the middle") << u"naïve"_qs << qsizetype(2);
        QTest::newRow("accent at the end") << u"café"_qs << qsizetype(1);
        QTest::newRow("katakana only") << u"カタカナ"_qs << qsizetype(0);
        QTest::newRow("hangul") << u"한국어 한국"_qs << qsizetype(5);
        QTest::newRow("greek capital alpha") << u"Α"_qs << qsizetype(0);
        QTest::newRow("alpha then small greek") << u"Αβγ"_qs << qsizetype(1);
        QTest::newRow("apostrophe") << u"don't"_qs << qsizetype(2);
        QTest::newRow("spaces, punctuation, emoji") << u"  ,.!?— 😀🎉"_qs << qsizetype(0);
        QTest::newRow("full-width latin") << u"ＡＢＣ"_qs << qsizetype(0);
        QTest::newRow("cyrillic") << u"Привет мир"_qs << qsizetype(2);
        // U+04F9 is the last Cyrillic character in range and U+04FA the first outside it.
        QTest::newRow("cyrillic last and past") << u"ӹ Ӻ"_qs << qsizetype(1);
        QTest::newRow("extension A first") << u"㐀汉字"_qs << qsizetype(1);
        QTest::newRow("extension A inside han run") << u"汉字㐀"_qs << qsizetype(3);
        QTest::newRow("compatibility ideographs") << u"豈豈"_qs << qsizetype(2);
        QTest::newRow("hangul joins han") << u"한汉"_qs << qsizetype(2);
        QTest::newRow("hiragana before hangul") << u"あ한"_qs << qsizetype(1);
        QTest::newRow("emoji splits han") << u"汉😀字"_qs << qsizetype(2);
        QTest::newRow("hexagram splits han") << u"汉䷀字"_qs << qsizetype(2);
        QTest::newRow("underscores and digits") << u"snake_case_123"_qs << qsizetype(1);
        // The literal is split because a hex escape takes every hex digit that follows, and "b" is
        // one.
        QTest::newRow("lone surrogate splits") << QStringView(u"a\xD800"
                                                              "b")
                                                      .toString()
                                               << qsizetype(2);
        // Two Han characters, then "is", "2" and "fun": 2 + 3 = 5. The ideographic full stop
        // counts nothing.
        QTest::newRow("mixed sentence") << u"写作 is 2 fun。"_qs << qsizetype(5);
        QTest::newRow("across lines") << u"第一章\nChapter one"_qs << qsizetype(5);
        QTest::newRow("long han run over blocks") << QString(150, QChar(0x6587)) << qsizetype(150);
        // The run's opening character must be remembered across blocks: the final Han character
        // sits at index 150, yet still belongs to the run that hiragana opened at index 0.
        QTest::newRow("long hiragana run over blocks")
            << QString(150, QChar(0x3042)) + u"汉"_qs << qsizetype(1);
        // With 63 blanks in front, "a" is unit 63 and "b" unit 64, so the word straddles the first
        // 64-unit boundary and must count once: 1 + 2 = 3.
        QTest::newRow("word on a block edge")
            << QString(63, QChar(u' ')) + u"ab 汉字"_qs << qsizetype(3);
    }

    void wordCount()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, expected);
        QCOMPARE(Helper::wordCount(text), expected);
        QCOMPARE(wordcount::countPortable(text), expected);
        // The vectorised pass is called only where it reports itself available; elsewhere the
        // portable result alone is checked.
        if (wordcount::hasVectorized())
            QCOMPARE(wordcount::countVectorized(text), expected);
    }

    void wordCountAgreesWithPatternOnRandomTexts()
    {
        // A fixed seed gives the same texts on each run, so a failure can be reproduced.
        QRandomGenerator random(20240305);
        for (int i = 0; i < 2000; ++i) {
            const QString text = randomText(random);
            const qsizetype expected = referenceCount(text);
            QCOMPARE(wordcount::countPortable(text), expected);
            if (wordcount::hasVectorized())
                QCOMPARE(wordcount::countVectorized(text), expected);
        }
    }

    // The count kept change by change: replacing any stretch of a text by any
    // other changes the count by what counting both texts whole gives.
    void wordCountChangeAgreesWithCountingAgain()
    {
        QRandomGenerator random(20251216);
        for (int i = 0; i < 4000; ++i) {
            const QString text = randomText(random);
            // The upper bound is exclusive, so adding 1 lets the position equal the size, which
            // covers appending and the empty text.
            const qsizetype position = random.bounded(int(text.size()) + 1);
            const qsizetype removed =
                random.bounded(int(std::min<qsizetype>(text.size() - position, 40)) + 1);
            // About a third of the edits are pure deletions; the others insert at most 11 units.
            // The cut may fall inside a surrogate pair, leaving a lone half.
            const QString inserted =
                random.bounded(3) == 0 ? QString() : randomText(random).left(random.bounded(1, 12));
            QString after = text;
            after.replace(position, removed, inserted);
            // An edit can change the count beyond the stretch it touches. Removing the blank from
            // "a b" joins two words, a change of -1; removing the hiragana from "あ汉字" makes the
            // rest count singly, from 1 to 2.
            QCOMPARE(wordcount::countChange(text, position, removed, inserted),
                     wordcount::count(after) - wordcount::count(text));
        }
    }

    void filterFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("slash and colon") << u"a/b:c"_qs << u"abc"_qs;
        // Hyphen, blank, backslash, vertical bar and equals sign stay, unlike the marks in the
        // rows below.
        QTest::newRow("kept marks") << u"my-file name\\x|y=z"_qs << u"my-file name\\x|y=z"_qs;
        QTest::newRow("full stops only") << u"..."_qs << QString();
        QTest::newRow("every mark") << u"`~!@#$%^&*()_+<>?:\"{},./;'[]"_qs << QString();
        QTest::newRow("sentence") << u"Hello, World! (draft) [v2].md"_qs
                                  << u"Hello World draft v2md"_qs;
        // Full-width punctuation is not in the removed set, which covers ASCII marks and control
        // characters.
        QTest::newRow("non-ascii kept") << u"第1章：开始？ 😀"_qs << u"第1章：开始？ 😀"_qs;
        QTest::newRow("not trimmed") << u"  a_b  "_qs << u"  ab  "_qs;
        // The _qs literal carries its length, so the NUL reaches the filter instead of ending the
        // string.
        QTest::newRow("NUL first") << u"\0Intro"_qs << u"Intro"_qs;
        QTest::newRow("NUL inside") << u"name\0tail"_qs << u"nametail"_qs;
        QTest::newRow("line breaks, tab, delete, C1") << u"a\nb\rc\td\x7f\x85"
                                                         u"e"_qs
                                                      << u"abcde"_qs;
        QTest::newRow("only controls") << u"\x01\x1f"_qs << QString();
    }

    void filterFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Helper::filterFileName(name), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<DateTime>("date");
        QTest::addColumn<QString>("expected");

        QTest::newRow("local, seconds dropped")
            << *DateTime::fromFields(2024, 3, 5, 9, 7, 59, 999999) << u"2024-03-05 09:07"_qs;
        QTest::newRow("utc keeps its clock")
            << *DateTime::fromFields(2024, 3, 5, 23, 30, 0, 0, true) << u"2024-03-05 23:30"_qs;
        // Converting to New York time would print 21:00 on the previous day, so this row catches a
        // shift of date as well as of hour.
        QTest::newRow("utc keeps its day")
            << *DateTime::fromFields(2024, 1, 1, 2, 0, 0, 0, true) << u"2024-01-01 02:00"_qs;
        // New York clocks jump from 02:00 to 03:00 on this date, so 03:30 falls within the first
        // hour after the gap.
        QTest::newRow("local on the day clocks go forward")
            << *DateTime::fromFields(2024, 3, 10, 3, 30) << u"2024-03-10 03:30"_qs;
        QTest::newRow("local midnight")
            << *DateTime::fromFields(1999, 12, 31) << u"1999-12-31 00:00"_qs;
    }

    void formatDate()
    {
        QFETCH(DateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(Helper::formatDate(date), expected);
    }

    void formatDateWithoutDateIsLocalNow()
    {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        const QString before = QDateTime::currentDateTime().toString(format);
        const QString text = Helper::formatDate();
        const QString after = QDateTime::currentDateTime().toString(format);
        // The minute may turn over between the calls, so either neighbouring reading is accepted.
        QVERIFY2(text == before || text == after, qPrintable(text));
    }

    void hmacSha1_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // RFC 2202, test case 2: effcdf6ae5eb2fa2d27416d5f184df9c259a7c79.
        QTest::newRow("rfc 2202 case 2") << u"Jefe"_qs << u"what do ya want for nothing?"_qs
                                         << u"7/zfauXrL6LSdBbV8YTfnCWafHk="_qs;
        QTest::newRow("utf-8 of the text")
            << QString(40, u'k') << u"字"_qs << u"Te0WNVHL1cwLtNtJ+tD6YBEfkvs="_qs;
        // Empty text gives an empty string rather than the digest of no bytes.
        QTest::newRow("empty text") << u"Jefe"_qs << QString() << QString();
    }

    void hmacSha1()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const AppSettings saved = AppSettings::current();
        AppSettings settings = saved;
        settings.signingKey = key;
        AppSettings::setCurrent(settings);
        const QString digest = Helper::hmacSha1(text);
        // The saved settings return before the comparison, because a failing QCOMPARE leaves the
        // function at once.
        AppSettings::setCurrent(saved);
        QCOMPARE(digest, expected);
    }

    void convertStringToUint8List()
    {
        // U+5199 takes three bytes in UTF-8, E5 86 99. The literal is split so that "a" is not
        // read as part of the last escape.
        QCOMPARE(Helper::convertStringToUint8List(u"写a"_qs), QByteArray("\xE5\x86\x99"
                                                                         "a"));
        QCOMPARE(Helper::convertStringToUint8List(QString()), QByteArray());
        // A lone surrogate, which the editor can hold, is replaced, not dropped.
        QCOMPARE(Helper::convertStringToUint8List(QStringView(u"a\xD800").toString()),
                 QByteArray("a\xEF\xBF\xBD"));
    }

    void applicationDocumentPathFollowsWorkingFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString path = Helper::getApplicationDocumentPath();
        QDir::setCurrent(saved);
        // The canonical path is compared because the temporary folder may be reached through a
        // symbolic link, which the current path can show resolved.
        QCOMPARE(path, QFileInfo(dir.path()).canonicalFilePath() + u"/data"_qs);
        // Asking for the path must not create the folder.
        QVERIFY(!QFileInfo::exists(path));
    }

    void systemDarkModeComesFromInstalledProbe()
    {
        // With no probe installed the answer is false. The probe is cleared before the final check
        // so that it cannot outlive this test.
        QVERIFY(!Helper::isSystemDarkMode());
        Helper::setSystemDarkModeProbe([] { return true; });
        const bool dark = Helper::isSystemDarkMode();
        Helper::setSystemDarkModeProbe(nullptr);
        QVERIFY(dark);
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHelper)
#include "tst_helper.moc"
