#include "app/features/editor/tarn_special_text_span_builder.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "fake_editor_services.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The document's styling, one letter a character: "." plain, h hashtag,
// b bold, s strike-through, i image name, x hidden mark-up; "|" between
// paragraphs.
QString styles(const QTextDocument& document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += u'|';
        QString line(block.length() - 1, u'.');
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const QTextCharFormat& f = range.format;
            QChar letter = u'?';
            if (f.foreground().color() == Qt::transparent)
                letter = u'x';
            else if (f.fontUnderline())
                letter = u'i';
            else if (f.foreground().color() == TarnSpecialTextSpanBuilder::accentColour())
                letter = u'h';
            else if (f.fontWeight() == TarnSpecialTextSpanBuilder::boldWeight)
                letter = u'b';
            else if (f.fontStrikeOut())
                letter = u's';
            for (int i = range.start; i < range.start + range.length; ++i)
                line[i] = letter;
        }
        out += line;
    }
    return out;
}

struct Highlighted {
    QTextDocument document;
    TarnSpecialTextSpanBuilder* builder;
    explicit Highlighted(const QString& text)
    {
        builder = new TarnSpecialTextSpanBuilder(&document);
        document.setPlainText(text);
    }
    void edit(int position, int removed, const QString& inserted)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
    }
};

} // namespace

class TestTarnSpecialTextSpanBuilder : public QObject {
    Q_OBJECT

  private slots:
    void styles_data();
    void styles();
    void editsMatchAFreshHighlight_data();
    void editsMatchAFreshHighlight();
    void imageLink();
    void imageLinkMarkupTakesNoRoom_data();
    void imageLinkMarkupTakesNoRoom();
    void documentWithTextBeforeTheBuilder();
    void builderEndsBeforeItsDocument();
    void pageLongHashTagRecolouredScreenFirst();
};

void TestTarnSpecialTextSpanBuilder::styles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("marks") << u"a **b** ~~c~~ #d e"_qs << u"..bbbbb.sssss.hhh."_qs;
    QTest::newRow("bold over two lines is plain") << u"**a\nb** **c**"_qs << u"...|....bbbbb"_qs;
    QTest::newRow("hashtag over lines, closed") << u"x #a\nbc d"_qs << u"..hh|hhh."_qs;
    QTest::newRow("hashtag over lines, never closed") << u"x #a\nbc"_qs << u"....|.."_qs;
    QTest::newRow("image name shown, the rest hidden")
        << u"![cat](https://h/c) z"_qs << u"xiiiiixxxxxxxxxxxxx.."_qs;
}

void TestTarnSpecialTextSpanBuilder::styles()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Highlighted h(text);
    QCOMPARE(::styles(h.document), expected);
}

// However a page is edited, what it shows must be what a fresh highlight of
// the same text shows.
void TestTarnSpecialTextSpanBuilder::editsMatchAFreshHighlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");

    const QString chinese = u"#开头的标签\n第二段没有空格\n第三段也没有\n最后一段"_qs;
    const int end = int(chinese.size());
    QTest::newRow("space typed at the end colours every line") << chinese << end << 0 << u" "_qs;
    QTest::newRow("space typed in the middle") << chinese << 10 << 0 << u" "_qs;
    QTest::newRow("character typed, no space") << chinese << 10 << 0 << u"字"_qs;
    QTest::newRow("line break typed") << chinese << 10 << 0 << u"\n"_qs;
    QTest::newRow("the last space deleted") << (chinese + u" "_qs) << end << 1 << QString();
    QTest::newRow("the only space replaced") << (chinese + u" 尾"_qs) << end << 1 << u"x"_qs;
    QTest::newRow("an earlier space stays the last")
        << (u"a b\n"_qs + chinese + u" 尾"_qs) << end + 4 << 2 << QString();
    QTest::newRow("the hash deleted") << chinese << 0 << 1 << QString();
    QTest::newRow("bold opened above a bold") << u"a\n**b** c"_qs << 0 << 0 << u"**"_qs;
    QTest::newRow("bold closed across lines") << u"**a\nb **c** d"_qs << 5 << 0 << u"**"_qs;
    QTest::newRow("image link broken by a space") << u"![c](https://h/c) x"_qs << 8 << 0 << u" "_qs;
    QTest::newRow("paste over lines") << u"#t\none\ntwo three"_qs << 3 << 7 << u"a\nb c\nd"_qs;
    QTest::newRow("everything replaced") << chinese << 0 << end << u"#x y"_qs;
}

void TestTarnSpecialTextSpanBuilder::editsMatchAFreshHighlight()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    Highlighted edited(text);
    edited.edit(position, removed, inserted);
    Highlighted fresh(edited.document.toPlainText());
    QCOMPARE(::styles(edited.document), ::styles(fresh.document));
    QCOMPARE(edited.builder->lastAsciiSpace(), fresh.builder->lastAsciiSpace());
}

void TestTarnSpecialTextSpanBuilder::imageLink()
{
    auto services = std::make_shared<FakeEditorServices>();
    const QString link = u"https://img.example.com/cat.png"_qs;
    Tarneditor editor({.content = u"see ![cat]("_qs + link + u") and more"_qs}, services);
    TarneditorBody* body = editor.editor();
    body->resize(600, 200);
    body->show();
    QVERIFY(QTest::qWaitForWindowExposed(body));

    TarnSpecialTextSpanBuilder* spans = body->spanBuilder();
    QCOMPARE(spans->imageLinkAt(4), std::nullopt); // the "!"
    QCOMPARE(spans->imageLinkAt(5), std::optional<QString>(link));
    QCOMPARE(spans->imageLinkAt(9), std::optional<QString>(link));
    QCOMPARE(spans->imageLinkAt(10), std::nullopt); // the "("

    // Collapsed: the link takes about the room of "[cat]", not of its text.
    QTextCursor at(body->document());
    at.setPosition(4);
    const int before = body->cursorRect(at).x();
    at.setPosition(int(u"see ![cat]("_qs.size() + link.size()) + 1);
    const int after = body->cursorRect(at).x();
    const int nameWidth = QFontMetrics(body->font()).horizontalAdvance(u"[cat]"_qs);
    QVERIFY2(after - before < nameWidth * 2, qPrintable(QString::number(after - before)));

    // A click on the name opens the image, and changes nothing.
    at.setPosition(7);
    const QPoint point = body->cursorRect(at).center();
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(services->shownImages, QStringList{link});
    QCOMPARE(editor.getContent(), u"see ![cat]("_qs + link + u") and more"_qs);
}

void TestTarnSpecialTextSpanBuilder::imageLinkMarkupTakesNoRoom_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    QTest::newRow("a long address")
        << u"see "_qs << u"photo"_qs
        << u"https://images.example.org/writers/harbour/2024/photo-of-the-harbour-at-dawn.jpg"_qs;
    QTest::newRow("Chinese and emoji around it")
        << u"港口🌊 "_qs << u"照片"_qs << u"https://img.example.com/港口/相片🌊.jpg"_qs;
}

// What is hidden of an image link is drawn as nothing: the caret at either
// end of a hidden part stands at the same place, the space after the link is
// one space wide, and what is typed there lands there, in UTF-16 units.
void TestTarnSpecialTextSpanBuilder::imageLinkMarkupTakesNoRoom()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, link);
    const QString shown = u"["_qs + name + u"]"_qs;
    const QString after = u" next"_qs;
    const QString text = before + u"!"_qs + shown + u"("_qs + link + u")"_qs + after;
    auto services = std::make_shared<FakeEditorServices>();
    Tarneditor editor({.content = text}, services);
    TarneditorBody* body = editor.editor();
    body->resize(900, 200);
    body->show();
    QVERIFY(QTest::qWaitForWindowExposed(body));
    const auto x = [body](int position) {
        QTextCursor at(body->document());
        at.setPosition(position);
        return body->cursorRect(at).x();
    };
    const int bang = int(before.size());
    const int nameEnd = bang + 1 + int(shown.size());
    const int linkEnd = nameEnd + int(link.size()) + 2;
    QCOMPARE(x(bang + 1), x(bang));
    for (int position = nameEnd; position <= linkEnd; ++position)
        QCOMPARE(x(position), x(nameEnd));
    const int space = QFontMetrics(body->font()).horizontalAdvance(u' ');
    QVERIFY2(qAbs(x(linkEnd + 1) - x(linkEnd) - space) <= 1,
             qPrintable(u"%1 for a space of %2"_qs.arg(x(linkEnd + 1) - x(linkEnd)).arg(space)));

    QTextCursor caret(body->document());
    caret.setPosition(linkEnd + 1);
    body->setTextCursor(caret);
    QTest::sendKeyEvent(QTest::Click, body, Qt::Key_unknown, u"水"_qs, Qt::NoModifier);
    QCOMPARE(editor.getContent(), text.left(linkEnd + 1) + u"水"_qs + text.mid(linkEnd + 1));
}

void TestTarnSpecialTextSpanBuilder::documentWithTextBeforeTheBuilder()
{
    QTextDocument document;
    document.setPlainText(u"#a b **c**"_qs);
    TarnSpecialTextSpanBuilder builder(&document);
    QCOMPARE(::styles(document), u"hhh..bbbbb"_qs);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u" ~~d~~"_qs); // edited before any event loop ran
    QCOMPARE(::styles(document), u"hhh..bbbbb.sssss"_qs);
}

// An editor closing drops its highlighter while the document lives on for a
// moment: the document is left plain and whole, and no part of the builder
// runs once it is going.
void TestTarnSpecialTextSpanBuilder::builderEndsBeforeItsDocument()
{
    const QString text = u"#a b **c**\n![x](https://h/x) ~~d~~ #open"_qs;
    QTextDocument document;
    document.setPlainText(text);
    auto* builder = new TarnSpecialTextSpanBuilder(&document);
    QVERIFY(::styles(document).contains(u'h'));
    delete builder;
    QCOMPARE(::styles(document), u"..........|............................."_qs);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u" more"_qs);
    QCOMPARE(document.toPlainText(), text + u" more"_qs);
}

// A space that closes a hashtag open since the page's start colours the page:
// what the screen shows at once, the rest from the event loop, and in the end
// the page is what a fresh highlight of its text shows; so is it after the
// space is taken back before the rest was done.
void TestTarnSpecialTextSpanBuilder::pageLongHashTagRecolouredScreenFirst()
{
    QString page = u"#开头"_qs;
    for (int i = 0; i < 3000; ++i)
        page += u"\n窗外下着雨，城市的灯光在水面上闪烁。"_qs;
    auto services = std::make_shared<FakeEditorServices>();
    Tarneditor editor({.content = page}, services);
    TarneditorBody* body = editor.editor();
    body->resize(400, 300);
    body->show();
    QVERIFY(QTest::qWaitForWindowExposed(body));
    body->viewport()->repaint();
    TarnSpecialTextSpanBuilder* spans = body->spanBuilder();
    QSignalSpy done(spans, &TarnSpecialTextSpanBuilder::recoloured);
    const QTextDocument& document = *body->document();
    const auto lastLine = [&document] { return ::styles(document).section(u'|', -1); };

    QTest::keyClick(body, Qt::Key_Space);
    QCOMPARE(lastLine(), QString(lastLine().size(), u'h')); // on screen: at once
    QVERIFY(spans->isRecolouring());
    QVERIFY(done.wait(10000));
    QCOMPARE(::styles(document), ::styles(Highlighted(page + u" "_qs).document));

    // Taken back, and typed again before the re-colouring ends.
    QTest::keyClick(body, Qt::Key_Backspace);
    QCOMPARE(lastLine(), QString(lastLine().size(), u'.'));
    QTest::keyClick(body, Qt::Key_Space);
    QTest::keyClick(body, Qt::Key_Backspace);
    QVERIFY(done.wait(10000));
    QCOMPARE(::styles(document), ::styles(Highlighted(page).document));
    QCOMPARE(editor.getContent(), page);
}

QTEST_MAIN(TestTarnSpecialTextSpanBuilder)
#include "tst_tarn_special_text_span_builder.moc"
