#include "app/features/editor/edit_record.h"
#include "app/features/editor/text_rebase.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Words of a writer's text: numbered words that share their letters, prose
// words inside one another, CJK, emoji (one with a skin tone) and breaks.
const QStringList kWords{u"a0041"_qs,    u"a0042"_qs, u"b0021"_qs, u"b0012"_qs, u"a0"_qs,
                         u"b00"_qs,      u"the"_qs,   u"then"_qs,  u"there"_qs, u"here"_qs,
                         u"her"_qs,      u"雪"_qs,    u"雪花"_qs,  u"花开"_qs,  u"😀"_qs,
                         u"👍🏽"_qs, u"\n"_qs,    u" "_qs,     u"\n\n"_qs};

// A text whose characters say where each came from: from the first text
// ("b" and its place there) or typed since ("w" and the key's number).
struct Tagged {
    QString text;
    QStringList tags;

    void edit(const TextDifference& change, const QString& tag)
    {
        QStringList put;
        for (qsizetype i = 0; i < change.inserted.size(); ++i)
            put << tag + QString::number(i);
        text.replace(change.position, change.removed.size(), change.inserted);
        tags.remove(change.position, change.removed.size());
        for (qsizetype i = 0; i < put.size(); ++i)
            tags.insert(change.position + i, put.at(i));
    }
};

// A place between two characters that no surrogate pair spans.
int boundary(const QString& text, QRandomGenerator& random)
{
    int at = int(random.bounded(qsizetype(text.size() + 1)));
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate())
        --at;
    return at;
}

// One edit as a writer makes it: a word typed, a stretch deleted, or a
// selection typed over.
TextDifference randomEdit(const QString& text, QRandomGenerator& random)
{
    const int from = boundary(text, random);
    const quint32 kind = random.bounded(4);
    int to = from;
    if (kind != 0 && from < text.size()) {
        to = std::min(int(text.size()), from + 1 + int(random.bounded(6)));
        if (to < text.size() && text.at(to).isLowSurrogate())
            ++to;
    }
    const QString word = kind == 1 ? QString() : kWords.at(random.bounded(kWords.size()));
    const QString typed = random.bounded(2) == 0 ? u" "_qs + word : word;
    return {from, text.mid(from, to - from), typed};
}

QString randomText(QRandomGenerator& random)
{
    QString text;
    for (int i = int(random.bounded(2, 14)); i > 0; --i)
        text += kWords.at(random.bounded(kWords.size())) +
                (random.bounded(3) == 0 ? u"\n"_qs : u" "_qs);
    return text;
}

bool isSubsequence(QStringView part, QStringView whole)
{
    qsizetype at = 0;
    for (const QChar c : part) {
        while (at < whole.size() && whole[at] != c)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

bool splitsAPair(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

// Successive texts as the edits between them, one each.
QList<TextDifference> editsThrough(const QStringList& texts)
{
    QList<TextDifference> edits;
    for (qsizetype i = 1; i < texts.size(); ++i)
        edits << differenceOf(texts.at(i - 1), texts.at(i));
    return edits;
}

} // namespace

class TestTextRebase : public QObject {
    Q_OBJECT

  private slots:
    void theWritersEditsGoOntoThePulledText_data();
    void theWritersEditsGoOntoThePulledText();
    void everyKeyOnceAndThePulledTextWhole_data();
    void everyKeyOnceAndThePulledTextWhole();
    void placesFollowTheChanges_data();
    void placesFollowTheChanges();
    void theRecordKeepsTheEditsSinceItsPlaces();
};

void TestTextRebase::theWritersEditsGoOntoThePulledText_data()
{
    // The writer's texts one after another from the text a pull replaced
    // (the first), the pulled text, and the text they make together.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<QString>("result");

    QTest::newRow("nothing typed") << QStringList{u"a01"_qs} << u"AHEAD a01"_qs << u"AHEAD a01"_qs;
    QTest::newRow("nothing pulled")
        << QStringList{u"a01"_qs, u"a01xy"_qs} << u"a01"_qs << u"a01xy"_qs;
    QTest::newRow("typed at the end, written at the start")
        << QStringList{u"a01"_qs, u"a01x"_qs, u"a01xy"_qs} << u"AHEAD a01"_qs << u"AHEAD a01xy"_qs;
    QTest::newRow("typed in the middle, written at the start")
        << QStringList{u"a01"_qs, u"axy01"_qs} << u"AHEAD a01"_qs << u"AHEAD axy01"_qs;
    // As a caret there would: before what the other text added at its place.
    QTest::newRow("both typed at the end")
        << QStringList{u"one"_qs, u"one b1"_qs} << u"one a1"_qs << u"one b1 a1"_qs;
    QTest::newRow("typed inside what the other text wrote over")
        << QStringList{u"abcdef"_qs, u"abcZdef"_qs} << u"abXYef"_qs << u"abXYZef"_qs;
    // A word goes with the break before it: what was typed after it
    // follows the word before.
    QTest::newRow("typed where the other text took words out")
        << QStringList{u"one two four"_qs, u"one two X four"_qs} << u"one four"_qs
        << u"one X four"_qs;
    QTest::newRow("a word taken out that the other text kept")
        << QStringList{u"one two three"_qs, u"one three"_qs} << u"AHEAD one two three"_qs
        << u"AHEAD one three"_qs;
    // Whatever the other text wrote there stays; what was typed goes in.
    QTest::newRow("a word taken out that the other text wrote over")
        << QStringList{u"one two three"_qs, u"one  three"_qs} << u"one TWO three"_qs
        << u"one TWO three"_qs;
    QTest::newRow("a selection typed over that the other text wrote over")
        << QStringList{u"one two three"_qs, u"one 2 three"_qs} << u"one TWO three"_qs
        << u"one 2TWO three"_qs;
    QTest::newRow("the other text empty")
        << QStringList{u"a01"_qs, u"a01xy"_qs} << QString() << u"xy"_qs;
    QTest::newRow("surrogates typed after a pair")
        << QStringList{u"x😀"_qs, u"x😀😁"_qs} << u"AB x😀"_qs << u"AB x😀😁"_qs;
    // Typed at both ends while the other machine wrote in the middle: the
    // texts' one difference spans the other's words, which no longer match.
    QTest::newRow("typed at both ends, written in the middle")
        << QStringList{u"a0041 b0021"_qs, u"Xa0041 b0021"_qs, u"Xa0041 b0021Y"_qs}
        << u"a0041 c0031 b0021"_qs << u"Xa0041 c0031 b0021Y"_qs;
    // The words typed share their letters with the other's: each key goes
    // where it was typed, not where its letter stands in the other's word.
    QTest::newRow("letters shared with the other's words")
        << QStringList{u"a00"_qs, u"a004"_qs, u"a0041"_qs, u"a0041 "_qs, u"a0041 a"_qs}
        << u"a00 b0041"_qs << u"a0041 a b0041"_qs;
    QTest::newRow("typed, deleted and typed again")
        << QStringList{u"here"_qs, u"here t"_qs, u"here th"_qs, u"here t"_qs, u"here the"_qs}
        << u"there here"_qs << u"there here the"_qs;
    QTest::newRow("lines and CJK") << QStringList{u"雪\n"_qs, u"雪\n花"_qs, u"雪\n花开"_qs}
                                   << u"雪\n雪花\n"_qs << u"雪\n花开雪花\n"_qs;
}

void TestTextRebase::theWritersEditsGoOntoThePulledText()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, pulled);
    QFETCH(QString, result);
    const Rebase rebase = rebased(typed.last(), editsThrough(typed), pulled);
    QCOMPARE(applied(typed.last(), rebase.onEdited), result);
    QCOMPARE(applied(pulled, rebase.onPulled), result);
}

void TestTextRebase::everyKeyOnceAndThePulledTextWhole_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {7u, 8u, 9u, 10u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random texts and edits on both sides, the writer's recorded as they were
// made: every key the writer typed since the text is in the result once and
// in order; the pulled text is in it whole but for what the writer's own
// edits took out; nothing else is.
void TestTextRebase::everyKeyOnceAndThePulledTextWhole()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 500; ++round) {
        const QString base = randomText(random);
        Tagged mine{base, {}};
        for (qsizetype i = 0; i < base.size(); ++i)
            mine.tags << u"b"_qs + QString::number(i);
        EditRecord record;
        qint64 place = record.lastPlace();
        const int edits = int(random.bounded(0, 9));
        for (int i = 0; i < edits; ++i) {
            const TextDifference edit = randomEdit(mine.text, random);
            mine.edit(edit, u"w%1."_qs.arg(i));
            record.add(edit);
        }
        QString pulled = base;
        for (int i = int(random.bounded(0, 4)); i > 0; --i)
            pulled = applied(pulled, {randomEdit(pulled, random)});

        const Rebase rebase = rebased(mine.text, record.since(place), pulled);
        const QString result = applied(mine.text, rebase.onEdited);
        const QByteArray where = QStringLiteral("round %1: base \"%2\" typed \"%3\" pulled \"%4\"")
                                     .arg(round)
                                     .arg(base, mine.text, pulled)
                                     .toUtf8();
        QVERIFY2(applied(pulled, rebase.onPulled) == result, where);
        QVERIFY2(!splitsAPair(result), where);

        // Only what stood in the text the pull replaced goes, never a key.
        Tagged after = mine;
        for (auto change = rebase.onEdited.crbegin(); change != rebase.onEdited.crend(); ++change) {
            QVERIFY2(QStringView(mine.text).sliced(change->position, change->removed.size()) ==
                         change->removed,
                     where);
            for (qsizetype i = 0; i < change->removed.size(); ++i)
                QVERIFY2(mine.tags.at(change->position + i).startsWith(u'b'), where);
            after.edit(*change, u"p"_qs);
        }
        QCOMPARE(after.text, result);
        // Without the keys, the result is the pulled text less characters
        // that the writer took out of the first text.
        QString others;
        for (qsizetype i = 0; i < after.text.size(); ++i)
            if (!after.tags.at(i).startsWith(u'w'))
                others += after.text.at(i);
        QVERIFY2(isSubsequence(others, pulled), where);
        QHash<QChar, int> missing;
        for (const QChar c : pulled)
            ++missing[c];
        for (const QChar c : others)
            --missing[c];
        QHash<QChar, int> deleted;
        for (qsizetype i = 0; i < base.size(); ++i)
            if (!mine.tags.contains(u"b"_qs + QString::number(i)))
                ++deleted[base.at(i)];
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            QVERIFY2(it.value() <= deleted.value(it.key()), where);
        // Nothing pulled: the writer's text stays as it is.
        if (pulled == base)
            QVERIFY2(result == mine.text, where);
        if (edits == 0)
            QVERIFY2(result == pulled, where);
    }
}

void TestTextRebase::placesFollowTheChanges_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("placeAfter");
    QTest::newRow("before an insertion at it")
        << QStringList{u"a0041"_qs, u"a0041 b0021"_qs} << 5 << 5;
    QTest::newRow("after a change before it")
        << QStringList{u"a0041"_qs, u"b0021 a0041"_qs} << 2 << 8;
    QTest::newRow("inside a stretch written over")
        << QStringList{u"the there"_qs, u"the her"_qs} << 6 << 7;
    QTest::newRow("between two changes")
        << QStringList{u"雪 花"_qs, u"1雪 花"_qs, u"1雪 花2 开"_qs} << 3 << 4;
    QTest::newRow("past two changes")
        << QStringList{u"雪 花\n"_qs, u"1雪 花\n"_qs, u"1雪 花2 开\n"_qs} << 4 << 8;
}

void TestTextRebase::placesFollowTheChanges()
{
    QFETCH(QStringList, texts);
    QFETCH(int, place);
    QFETCH(int, placeAfter);
    const TextChanges changes = composed(editsThrough(texts));
    QCOMPARE(applied(texts.first(), changes), texts.last());
    QCOMPARE(positionAfter(changes, place), placeAfter);
}

// Keys typed on at the end of the last edit join it, but never across a
// place: the text of every kept place is found again, and an old place
// given up leaves the edits since the oldest kept.
void TestTextRebase::theRecordKeepsTheEditsSinceItsPlaces()
{
    EditRecord record;
    QString text = u"雪 a00"_qs;
    // The text of each place noted.
    QHash<qint64, QString> texts{{record.lastPlace(), text}};
    QList<qint64> noted{record.lastPlace()};
    // Keys at the end; "<" deletes the last character, "|" notes a place.
    for (const QString& key : {u"4"_qs, u"1"_qs, u"|"_qs, u" "_qs, u"b"_qs, u"|"_qs, u"0"_qs,
                               u"<"_qs, u"0"_qs, u"|"_qs, u"😀"_qs, u"|"_qs, u"\n"_qs, u"|"_qs}) {
        if (key == u"|") {
            const qint64 place = record.mark();
            texts.insert(place, text);
            noted << place;
            continue;
        }
        const TextDifference edit = key == u"<"
                                        ? TextDifference{int(text.size()) - 1, text.right(1), {}}
                                        : TextDifference{int(text.size()), {}, key};
        record.add(edit);
        text = applied(text, {edit});
    }
    const QList<qint64> kept = record.placesAfter(-1);
    QCOMPARE(kept.size(), EditRecord::kPlaces);
    QCOMPARE(kept.first(), noted.last());
    for (const qint64 place : kept)
        QCOMPARE(unapplied(text, composed(record.since(place))), texts.value(place));
    // One given up: the edits since the oldest kept.
    QCOMPARE(unapplied(text, composed(record.since(noted.first()))), texts.value(kept.last()));
    // Typing on joined the edits: a few for the whole of it.
    QVERIFY(record.since(kept.last()).size() <= 4);
    // Taken over: the edits given lead from the newest place's text.
    record.restart({TextDifference{0, {}, u"x"_qs}});
    QCOMPARE(applied(u"ab"_qs, composed(record.since(record.lastPlace()))), u"xab"_qs);
    QCOMPARE(record.since(noted.last()).size(), 1);
}

QTEST_GUILESS_MAIN(TestTextRebase)
#include "tst_text_rebase.moc"
