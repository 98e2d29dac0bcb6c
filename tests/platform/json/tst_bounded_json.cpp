/*
 * Checks which texts boundedjson::parse takes: JSON nested up to kMaxDepth is ok, anything deeper
 * is tooDeep, and broken or empty text is notJson. The rows sit right at the limit, far past it,
 * and around strings whose brackets could mislead a depth count. Each accepted value is then
 * compared with what the JSON library makes of the same text.
 */
#include "platform/json/bounded_json.h"

#include <QTest>

using boundedjson::Parsed;

namespace {

QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Each level takes six bytes, so a depth of 100,000 gives 600,004 bytes with the null in the
// middle.
QByteArray nestedObjects(int depth)
{
    return QByteArray("{\"a\":").repeated(depth) + "null" + QByteArray(depth, '}');
}

} // namespace

class TestBoundedJson : public QObject {
    Q_OBJECT

  private slots:
    void refusesWhatNestsTooDeep_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("outcome");
        const int ok = int(Parsed::Outcome::ok);
        const int notJson = int(Parsed::Outcome::notJson);
        const int tooDeep = int(Parsed::Outcome::tooDeep);
        const int limit = boundedjson::kMaxDepth;

        QTest::newRow("ordinary") << QByteArray(R"({"a":[1,{"b":"c"}],"d":null})") << ok;
        QTest::newRow("scalar") << QByteArray("12") << ok;
        QTest::newRow("not JSON") << QByteArray("{\"a\":") << notJson;
        QTest::newRow("empty") << QByteArray() << notJson;
        QTest::newRow("arrays at the limit") << nestedArrays(limit) << ok;
        QTest::newRow("arrays past the limit") << nestedArrays(limit + 1) << tooDeep;
        QTest::newRow("objects past the limit") << nestedObjects(limit + 1) << tooDeep;
        // About 200 KB and 600 KB: enough to overflow a recursive copy.
        QTest::newRow("100,000 arrays") << nestedArrays(100000) << tooDeep;
        QTest::newRow("100,000 objects") << nestedObjects(100000) << tooDeep;
        // The outer array is one more level, which makes limit + 1 in total.
        QTest::newRow("deep inside a wide value")
            << QByteArray("[1,") + nestedArrays(limit) + "]" << tooDeep;
        // Brackets in a string are text: they neither count towards the
        // limit nor hide a container that does, escaped quotes included.
        QTest::newRow("brackets in a string")
            << QByteArray("[\"") + QByteArray(limit + 1, '[') + "\"]" << ok;
        // If the brackets in the string were counted as closing, the depth would fall and the
        // arrays after it would seem to be within the limit.
        QTest::newRow("closing brackets in a string")
            << QByteArray("[\"") + QByteArray(limit + 1, ']') + "\"," + nestedArrays(limit) +
                   "]"
            << tooDeep;
        // The string holds an escaped backslash and then an escaped quote, so it runs on through
        // "]]]]". Ending it at that quote would count four closings.
        QTest::newRow("escaped quote in a string")
            << QByteArray("[\"\\\\\\\"]]]]\",") + nestedArrays(limit) + "]" << tooDeep;
        // Here the backslashes pair up, so the quote after them does end the string. Looking only
        // at the character before it would take it for escaped.
        QTest::newRow("escaped backslash before a quote")
            << QByteArray("[\"\\\\\\\\\",\"]]]]\",") + nestedArrays(limit) + "]" << tooDeep;
    }

    void refusesWhatNestsTooDeep()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, outcome);
        const Parsed parsed = boundedjson::parse(text);
        QCOMPARE(int(parsed.outcome), outcome);
        if (parsed.ok()) {
            // What is taken is the whole text, and survives a copy and a dump.
            const nlohmann::ordered_json copy = parsed.value;
            QCOMPARE(QByteArray::fromStdString(copy.dump()),
                     QByteArray::fromStdString(nlohmann::ordered_json::parse(text).dump()));
        } else {
            // A refused text leaves a null value, with no part of the input in it.
            QVERIFY(parsed.value.is_null());
        }
    }
};

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "tst_bounded_json.moc"
