/*
 * Tests the scanner that cuts text into plain, hashtag, strikethrough, bold and image-link runs.
 * It is checked in three ways: on a whole text, line by line with the open kind carried over, and,
 * for image names, against a slow reference search on thousands of generated lines. describe()
 * turns runs into short strings so that expected results can be written as lists. The set of
 * characters that count as spaces has its own test, because a space ends the search for an image
 * name.
 */
#include "app/features/editor/ecma_space.h"
#include "app/features/editor/special_text_scanner.h"

#include <QRandomGenerator>
#include <QTest>

// Runs written as "kind:text", kind one of p (plain), h, s, b, i; an image
// link adds ">address" and shows "[name]" as "=name".
static QStringList describe(QStringView text, const QList<SpecialTextRun>& runs)
{
    QStringList out;
    // The starts of run, name and link all count from the beginning of the text passed in, so the
    // runs must come from a scan of that same text.
    for (const SpecialTextRun& run : runs) {
        const QString source = text.sliced(run.start, run.length).toString();
        switch (run.kind) {
        case SpecialTextKind::None:
            out << u"p:"_qs + source;
            break;
        case SpecialTextKind::HashTag:
            out << u"h:"_qs + source;
            break;
        case SpecialTextKind::Strikethrough:
            out << u"s:"_qs + source;
            break;
        case SpecialTextKind::Bold:
            out << u"b:"_qs + source;
            break;
        case SpecialTextKind::ImageLink:
            out << u"i:"_qs + source + u"="_qs +
                       text.sliced(run.nameStart, run.nameLength).toString() + u">"_qs +
                       text.sliced(run.linkStart, run.linkLength).toString();
            break;
        }
    }
    return out;
}

// The image-name search as it was first written, quadratic on a run of "[":
// the reference that the linear search must agree with everywhere.
static TextMatch referenceImageName(QStringView text)
{
    const int n = int(text.size());
    // Takes the first "[" that has a "]" at least two places on with no space between, and of
    // those the last "]". In "[]]" the "]" at 1 is too near, as the name would be empty, but the
    // one at 2 counts, giving start 0 and length 3; "[a] [b]" gives only "[a]", because the space
    // ends the search.
    for (int p = 0; p < n; ++p) {
        if (text[p] != u'[')
            continue;
        int last = -1;
        for (int q = p + 1; q < n && !isEcmaSpace(text[q]); ++q)
            if (text[q] == u']' && q >= p + 2)
                last = q;
        if (last >= 0)
            return TextMatch{p, last - p + 1};
    }
    return {};
}

class TestSpecialTextScanner : public QObject {
    Q_OBJECT

  private slots:
    void wholeText_data();
    void wholeText();
    void linesCarryTheOpenKind_data();
    void linesCarryTheOpenKind();
    void ecmaSpace_data();
    void ecmaSpace();
    void imageNameAsTheReference();
};

void TestSpecialTextScanner::wholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");
    const QString url = u"https://img.example.com/a/cat.png"_qs;

    // Even an empty text gives one run, plain and of length zero.
    QTest::newRow("empty") << QString() << QStringList{u"p:"_qs};
    QTest::newRow("plain") << u"no marks"_qs << QStringList{u"p:no marks"_qs};
    QTest::newRow("bold in words")
        << u"a **b** c"_qs << QStringList{u"p:a "_qs, u"b:**b**"_qs, u"p: c"_qs};
    // The pair is still matched across the break and forms a run of its own, but that run is
    // plain, so it does not merge with the text after it.
    QTest::newRow("bold across lines is plain")
        << u"**a\nb** c"_qs << QStringList{u"p:**a\nb**"_qs, u"p: c"_qs};
    QTest::newRow("strike across CR is plain") << u"~~a\rb~~"_qs << QStringList{u"p:~~a\rb~~"_qs};
    QTest::newRow("unclosed bold is plain")
        << u"x **open"_qs << QStringList{u"p:x "_qs, u"p:**open"_qs};
    // Four asterisks are an opening and a closing pair with nothing between; three leave the
    // opening pair without its match.
    QTest::newRow("four asterisks") << u"****"_qs << QStringList{u"b:****"_qs};
    QTest::newRow("three asterisks") << u"***"_qs << QStringList{u"p:***"_qs};
    QTest::newRow("marks found where they end")
        << u"a~~b~~"_qs << QStringList{u"p:a"_qs, u"s:~~b~~"_qs};
    QTest::newRow("nested marks are text")
        << u"**#tag ~~x~~**"_qs << QStringList{u"b:**#tag ~~x~~**"_qs};
    QTest::newRow("bold inside strike")
        << u"~~a **b**~~ z"_qs << QStringList{u"s:~~a **b**~~"_qs, u"p: z"_qs};
    QTest::newRow("hashtag") << u"#tag more"_qs << QStringList{u"h:#tag "_qs, u"p:more"_qs};
    // Only an ordinary space ends a hashtag, and the run includes that space. Without one, up to
    // the end of the text, the tag stays plain.
    QTest::newRow("hashtag at the end stays plain")
        << u"x #tag"_qs << QStringList{u"p:x "_qs, u"p:#tag"_qs};
    QTest::newRow("hashtag runs over a line break")
        << u"#tag\nnext more"_qs << QStringList{u"h:#tag\nnext "_qs, u"p:more"_qs};
    QTest::newRow("C sharp") << u"C# is"_qs << QStringList{u"p:C"_qs, u"h:# "_qs, u"p:is"_qs};
    QTest::newRow("tab does not end a hashtag")
        << u"#a\tb c"_qs << QStringList{u"h:#a\tb "_qs, u"p:c"_qs};
    QTest::newRow("ideographic space does not end a hashtag")
        << u"#标签\u3000续 完"_qs << QStringList{u"h:#标签\u3000续 "_qs, u"p:完"_qs};
    QTest::newRow("no-break space does not end a hashtag")
        << u"#a\u00A0b"_qs << QStringList{u"p:#a\u00A0b"_qs};
    QTest::newRow("two hashtags") << u"#a #b "_qs << QStringList{u"h:#a "_qs, u"h:#b "_qs};
    QTest::newRow("image link") << (u"see ![cat]("_qs + url + u") end"_qs)
                                << QStringList{u"p:see "_qs,
                                               u"i:![cat]("_qs + url + u")=[cat]>"_qs + url,
                                               u"p: end"_qs};
    // The address needs "://" with something after it, but the part before that may be missing.
    QTest::newRow("image link with http and no scheme")
        << u"![a](http://h/x)![b](://h/y)"_qs
        << QStringList{u"i:![a](http://h/x)=[a]>http://h/x"_qs, u"i:![b](://h/y)=[b]>://h/y"_qs};
    QTest::newRow("image name with a space is plain")
        << (u"![a b]("_qs + url + u")"_qs) << QStringList{u"p:![a b]("_qs + url + u")"_qs};
    QTest::newRow("image name with an ideographic space is plain")
        << (u"![a\u3000b]("_qs + url + u")"_qs)
        << QStringList{u"p:![a\u3000b]("_qs + url + u")"_qs};
    QTest::newRow("image without an address is plain")
        << u"![cat](cat.png)"_qs << QStringList{u"p:![cat](cat.png)"_qs};
    QTest::newRow("image with an empty address is plain")
        << u"![cat](https://)"_qs << QStringList{u"p:![cat](https://)"_qs};
    // No space follows the "[", so the name reaches to the last "]", which lies inside the
    // address. Name and address therefore overlap in this run.
    QTest::newRow("image with a bracket in the address: greedy name")
        << u"![c](https://h/]x)"_qs
        << QStringList{u"i:![c](https://h/]x)=[c](https://h/]>https://h/]x"_qs};
    QTest::newRow("unclosed image link is plain")
        << u"![cat](https://h"_qs << QStringList{u"p:![cat](https://h"_qs};
    QTest::newRow("image link across lines is plain")
        << u"![c](https://h\n/x) y"_qs << QStringList{u"p:![c](https://h\n/x)"_qs, u"p: y"_qs};
}

void TestSpecialTextScanner::wholeText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    const QList<SpecialTextRun> built = buildSpecialTextRuns(text);
    QCOMPARE(describe(text, built), runs);
    // The runs cover the text exactly, in order.
    int at = 0;
    // The strings from describe() do not show where a piece was taken from, so this checks that
    // each run starts where the one before it ended and that the last ends with the text.
    for (const SpecialTextRun& run : built) {
        QCOMPARE(run.start, at);
        at = run.end();
    }
    QCOMPARE(at, text.size());
}

// The editor highlights one line at a time, carrying the open kind from the
// line before. Styled lines must match what a scan of the whole text gives.
void TestSpecialTextScanner::linesCarryTheOpenKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("styled"); // the styled pieces, line by line

    // The first line leaves bold open. In the second, "b**" closes it as plain text, and only then
    // can "**c**" be read as a new pair.
    QTest::newRow("bold over lines stays plain, then marks resume")
        << u"**a\nb** **c**"_qs << QStringList{u"b:**c**"_qs};
    // The list holds closed runs only: "#a" is still open when its line ends and is left out,
    // while "b " in the next line ends the hashtag and is listed.
    QTest::newRow("hashtag over lines, closed") << u"#a\nb c"_qs << QStringList{u"h:b "_qs};
    // The ")" in the second line closes the image begun in the first. That piece is plain, and the
    // bold after it is found as usual.
    QTest::newRow("unclosed image across lines, then bold")
        << u"![x](\n) **y**"_qs << QStringList{u"b:**y**"_qs};
    QTest::newRow("strike then hashtag in the next line")
        << u"~~s~~\n#t x"_qs << QStringList{u"s:~~s~~"_qs, u"h:#t "_qs};
}

void TestSpecialTextScanner::linesCarryTheOpenKind()
{
    QFETCH(QString, text);
    QFETCH(QStringList, styled);
    QStringList seen;
    SpecialTextKind carried = SpecialTextKind::None;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Lines have to be scanned in order, as each needs the kind that the one before it left
        // open. The break itself is in neither line.
        const SpecialTextScan scan = scanSpecialText(line, carried);
        QList<SpecialTextRun> closed;
        for (const SpecialTextRun& run : scan.runs)
            if (run.kind != SpecialTextKind::None && !run.open)
                closed << run;
        seen << describe(line, closed);
        carried = scan.open;
    }
    QCOMPARE(seen, styled);
}

void TestSpecialTextScanner::ecmaSpace_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("space");
    // Both ends of the range U+2000 to U+200A are here, and U+200B, right after it, is in the list
    // below. U+FEFF counts as a space although QChar::isSpace() says no; U+0085 is the other way
    // round.
    for (int u : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                  0x202F, 0x205F, 0x3000, 0xFEFF})
        QTest::addRow("U+%04X", u) << u << true;
    for (int u : {0x08, 0x0E, 0x1F, 0x21, 0x85, 0x180E, 0x200B, 0x2027, 0x4E00})
        QTest::addRow("not U+%04X", u) << u << false;
}

void TestSpecialTextScanner::ecmaSpace()
{
    QFETCH(int, unit);
    QFETCH(bool, space);
    QCOMPARE(isEcmaSpace(QChar(unit)), space);
}


// Short lines over the characters that matter to the search, and image links
// built of them, against the reference search.
void TestSpecialTextScanner::imageNameAsTheReference()
{
    // Both brackets stand in the string twice, so each is drawn in 2 of 14 cases and names turn up
    // often enough in lines of at most 15 characters.
    const QString alphabet = u"[[]]!()a :/\t\u3000\n"_qs;
    QStringList lines = {u"[a]"_qs, u"[]"_qs, u"[]]"_qs, u"[a] [b]"_qs, u"x[[a]"_qs,
                         u"[a\u3000]b]"_qs, u"][a]"_qs, u"[[]"_qs, u"[ab] ]"_qs, u"[a]]]"_qs,
                         u"[\ufeff]a]"_qs, QString()};
    // A fixed seed gives the same lines in every run, so a failure can be repeated.
    QRandomGenerator random(20);
    for (int i = 0; i < 20000; ++i) {
        QString line;
        const int length = random.bounded(16);
        for (int k = 0; k < length; ++k)
            line += alphabet[random.bounded(alphabet.size())];
        // Each round adds two lines, the random one and an image link with that line as its name,
        // for 40012 together with the 12 fixed ones.
        lines << line << u"!["_qs + line + u"](https://h/"_qs + line.left(3) + u")"_qs;
    }
    int found = 0;
    for (const QString& line : lines) {
        const TextMatch expected = referenceImageName(line);
        const TextMatch match = findImageName(line);
        QVERIFY2(match.start == expected.start && match.length == expected.length,
                 qPrintable(line));
        found += match.found() ? 1 : 0;
        // The scan of the line, which finds its image links with the search.
        for (const SpecialTextRun& run : buildSpecialTextRuns(line)) {
            if (run.kind != SpecialTextKind::ImageLink)
                continue;
            // The reference sees only the run, so its answer counts from the start of the run,
            // which has to be added. In "see ![cat](" the run starts at 4 and the name at 1 within
            // it, so nameStart is 5.
            const TextMatch name = referenceImageName(QStringView(line).sliced(run.start, run.length));
            QCOMPARE(run.nameStart, run.start + name.start);
            QCOMPARE(run.nameLength, name.length);
        }
    }
    // Both answers were asked for often.
    QVERIFY(found > lines.size() / 10);
    // If nearly all lines had a name, or nearly none, the two searches could agree without testing
    // much. The number found has to lie between a tenth and nine tenths of the lines, here between
    // 4001 and 36010.
    QVERIFY(found < lines.size() * 9 / 10);
}

// Nothing here is drawn, so a main with a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestSpecialTextScanner)
#include "tst_special_text_scanner.moc"
