// Text files in the encodings that writers' older files are in, made here
// from writers' text with ICU's own converters, read back as the same text;
// and the files that hold no text refused with their reason.
#include "platform/text/text_file_reader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unicode/ucnv.h>

#include <memory>

namespace {

// A chapter's opening in simplified Chinese, with a CRLF file's line ends.
const QString kSimplified = QStringLiteral(
    "第一章　归来\r\n\r\n"
    "雨停了，港口的灯一盏一盏亮起来。她站在码头上，看着那艘旧船慢慢靠岸，心里想着十年前离开时的样子"
    "。"
    "那时候她还年轻，以为外面的世界总比这座小城大，比这片海更宽。\r\n"
    "“你回来了。”老陈从灯塔的台阶上走下来，手里还拿着那本翻旧了的航海日志。\r\n"
    "她点点头，没有说话。风从海面上吹过来，带着咸味，也带着她熟悉的、说不清的东西。");
// The same in traditional characters, as Big5 files hold it.
const QString kTraditional = QStringLiteral(
    "第一章　歸來\r\n\r\n"
    "雨停了，港口的燈一盞一盞亮起來。她站在碼頭上，看著那艘舊船慢慢靠岸，心裡想著十年前離開時的樣子"
    "。"
    "那時候她還年輕，以為外面的世界總比這座小城大，比這片海更寬。\r\n"
    "「你回來了。」老陳從燈塔的台階上走下來，手裡還拿著那本翻舊了的航海日誌。\r\n"
    "她點點頭，沒有說話。風從海面上吹過來，帶著鹹味，也帶著她熟悉的、說不清的東西。");
const QString kJapanese = QStringLiteral(
    "第一章　帰郷\n\n"
    "雨がやんで、港の灯りがひとつずつ灯りはじめた。彼女は桟橋に立ち、古い船がゆっくりと岸に着くのを"
    "見ていた。十年前にこの町を出たときのことを思い出しながら。\n"
    "「おかえり」と灯台守の陳さんが言った。手には古びた航海日誌を持っていた。");
const QString kKorean = QStringLiteral(
    "제1장 귀향\n\n"
    "비가 그치고 항구의 불빛이 하나둘 켜지기 시작했다. 그녀는 부두에 서서 낡은 배가 천천히 "
    "들어오는 것을 바라보았다. 십 년 전 이 도시를 떠나던 날을 떠올리면서.\n"
    "“돌아왔구나.” 등대지기 진 씨가 계단을 내려오며 말했다.");
const QString kFrench = QStringLiteral(
    "Chapitre 1 — Le retour\r\n\r\n"
    "La pluie avait cessé ; les lumières du port s’allumaient une à une. Elle se tenait sur le "
    "quai, à regarder le vieux bateau accoster, et pensait à l’été où elle était partie.\r\n"
    "« Te voilà revenue », dit le gardien du phare, son cahier de bord usé à la main.");
// Prose with what only Unicode holds: emoji and a character beyond the BMP.
const QString kWithEmoji =
    QStringLiteral("a0041 写作笔记 🌊⛵\n第二段：她笑了😊，又读了一遍 b0021。𠀋\n\nThe end.");

// The text in an encoding, by ICU's converter of that name.
QByteArray encoded(const QString& text, const char* encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(encoding, &status),
                                                                 ucnv_close);
    if (U_FAILURE(status))
        return {};
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    QByteArray bytes(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return {};
    bytes.truncate(length);
    return bytes;
}

QByteArray withQt(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

class TestTextFileReader : public QObject {
    Q_OBJECT

  private slots:
    void readsTheEncodingsWritersHave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");

        QTest::newRow("UTF-8") << withQt(kWithEmoji, QStringConverter::Utf8, false) << kWithEmoji
                               << "UTF-8";
        QTest::newRow("UTF-8 with BOM")
            << withQt(kSimplified, QStringConverter::Utf8, true) << kSimplified << "UTF-8";
        QTest::newRow("UTF-16 LE with BOM")
            << withQt(kWithEmoji, QStringConverter::Utf16LE, true) << kWithEmoji << "UTF-16LE";
        QTest::newRow("UTF-16 BE with BOM")
            << withQt(kSimplified, QStringConverter::Utf16BE, true) << kSimplified << "UTF-16BE";
        // A BOM is taken off once; a second one is the text's.
        QTest::newRow("UTF-8 with two BOMs")
            << withQt(u'\uFEFF' + kFrench, QStringConverter::Utf8, true) << u'\uFEFF' + kFrench
            << "UTF-8";
        QTest::newRow("GB18030") << encoded(kSimplified + QStringLiteral("🌊"), "GB18030")
                                 << kSimplified + QStringLiteral("🌊") << "GB18030";
        // GBK is the part of GB18030 that older editors wrote.
        QTest::newRow("GBK") << encoded(kSimplified, "GBK") << kSimplified << "GB18030";
        QTest::newRow("Big5") << encoded(kTraditional, "Big5") << kTraditional << "Big5";
        QTest::newRow("Shift-JIS") << encoded(kJapanese, "Shift_JIS") << kJapanese << "Shift_JIS";
        QTest::newRow("EUC-KR") << encoded(kKorean, "EUC-KR") << kKorean << "EUC-KR";
        QTest::newRow("windows-1252")
            << encoded(kFrench, "windows-1252") << kFrench << "windows-1252";
    }
    void readsTheEncodingsWritersHave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        QVERIFY(!bytes.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("第一章.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const TextFileReader::Result read = TextFileReader::read(path);
        QCOMPARE(read.refusal, TextFileReader::Refusal::none);
        QCOMPARE(read.encoding, encoding);
        QCOMPARE(read.text, text);
    }

    void refusesWhatIsNoText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextFileReader::Refusal>("refusal");

        using R = TextFileReader::Refusal;
        QTest::newRow("nothing") << QByteArray() << R::empty;
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << R::empty;
        QTest::newRow("only line breaks") << QByteArray("\r\n\r\n  \n") << R::empty;
        QTest::newRow("UTF-16 BOM, only blanks")
            << withQt(QStringLiteral(" \n\u3000"), QStringConverter::Utf16LE, true) << R::empty;
        // A picture's first bytes: a NUL among them.
        QTest::newRow("PNG") << QByteArray::fromHex(
                                    "89504e470d0a1a0a0000000d4948445200000010000000100806000000")
                             << R::notText;
        // A zip (a word processor's document) in GB18030's byte range, no NUL.
        QByteArray noNul;
        for (int i = 0; i < 512; ++i)
            noNul.append(char(1 + (i * 37) % 255));
        QTest::newRow("binary without NUL") << noNul << R::notText;
        // Random bytes (a .bin), and text in four bytes a character: no
        // UTF-16 either.
        QByteArray random(4096, Qt::Uninitialized);
        QRandomGenerator seeded(52);
        seeded.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        QTest::newRow("random bytes") << random << R::notText;
        QTest::newRow("random bytes, a few") << random.first(64) << R::notText;
        QTest::newRow("UTF-32") << encoded(kWithEmoji, "UTF-32LE") << R::notText;
        // Text, in an encoding that cannot be told with confidence: either
        // byte order reads as text.
        QTest::newRow("UTF-16 LE without BOM")
            << withQt(QStringLiteral("Chapter one.\nThe rain stopped."), QStringConverter::Utf16LE,
                      false)
            << R::unmarkedUtf16;
        QTest::newRow("UTF-16 BE without BOM, emoji")
            << withQt(kWithEmoji, QStringConverter::Utf16BE, false) << R::unmarkedUtf16;
        QTest::newRow("UTF-16 LE without BOM, Chinese")
            << withQt(kSimplified, QStringConverter::Utf16LE, false) << R::unmarkedUtf16;
        // An odd byte after the BOM: no whole UTF-16.
        QTest::newRow("broken UTF-16")
            << withQt(kSimplified, QStringConverter::Utf16LE, true) + QByteArray(1, 'x')
            << R::notText;
        QTest::newRow("broken UTF-8 after its BOM")
            << QByteArray("\xEF\xBB\xBF") +
                   withQt(kSimplified, QStringConverter::Utf8, false).chopped(1)
            << R::notText;
    }
    void refusesWhatIsNoText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextFileReader::Refusal, refusal);
        const TextFileReader::Result read = TextFileReader::decode(bytes);
        QCOMPARE(read.refusal, refusal);
        QVERIFY(read.text.isEmpty());
        QVERIFY(read.encoding.isEmpty());
    }

    void aFileThatCannotBeReadSaysWhy()
    {
        QTemporaryDir dir;
        const TextFileReader::Result missing =
            TextFileReader::read(dir.filePath(QStringLiteral("gone.txt")));
        QCOMPARE(missing.refusal, TextFileReader::Refusal::unreadable);
        QVERIFY(!missing.error.isEmpty());
        // A folder opens but reads nothing.
        const TextFileReader::Result folder = TextFileReader::read(dir.path());
        QVERIFY(!folder.isText());
    }
};

QTEST_GUILESS_MAIN(TestTextFileReader)
#include "tst_text_file_reader.moc"
