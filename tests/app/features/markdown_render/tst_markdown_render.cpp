/*
 * Tests how Markdown becomes HTML, then a text document, and at last what a widget or a preview
 * dialog shows. Many cases build a MarkdownRender from a string and read its QTextDocument; others
 * look at the string MarkdownHtml::toHtml returns, at layout rectangles or at grabbed pixels.
 * Links go to a callback that records them, and web pictures come from a small HTTP server on
 * loopback, so no browser takes part. The current theme is shared by the whole process, so tests
 * that darken it put the light one back. Tests that measure, click or type show their window
 * first, as layout and focus depend on it.
 */
#include "app/core/theme/penmoor_theme.h"
#include "app/features/markdown_render/markdown_html.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/features/markdown_render/markdown_render.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/theme/current_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

namespace {

// Answers every request on loopback with one picture, counting the requests.
class PictureServer : public QObject {
  public:
    // Goes up when a request header has been read, not when a connection opens, so a connection
    // that sends nothing leaves it alone.
    int requests = 0;

    // The reply is complete before the server listens, so the first connection already finds it
    // whole.
    PictureServer()
    {
        // 3 by 2 is the size webImageFetchedOnce looks for to tell this picture from a
        // placeholder.
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Content-Length must be the size of the encoded PNG, not of the pixels, or the client
        // would wait for more or cut the picture short. "Connection: close" agrees with the
        // disconnect after the write.
        _reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                 QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png;
        // No port is given, so the system picks a free one and runs side by side do not collide.
        // base() reads it back.
        _server.listen(QHostAddress(QHostAddress::LocalHost));
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            // With the socket as the context object, this connection ends when the socket is
            // destroyed.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A blank line ends an HTTP header. A read without one is neither counted nor
                // answered.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                socket->write(_reply);
                // Qt closes the connection after the pending bytes are written, so the reply is
                // not cut off here.
                socket->disconnectFromHost();
            });
        });
    }
    // The port is known once the constructor has called listen(), so an address can be built as
    // soon as the server exists.
    QString base() const { return u"http://127.0.0.1:%1"_qs.arg(_server.serverPort()); }

  private:
    QTcpServer _server;
    // Header and PNG bytes in one piece, sent unchanged whatever path is asked for.
    QByteArray _reply;
};

// The style for tests that do not compare the themes.
MarkdownStyleSheet lightStyle()
{
    return DefaultTheme().lightMarkdownStyleSheet(u"system"_qs);
}

// The text as the reader sees it: a line break as "\n".
QString plainText(const QTextDocument& document)
{
    // The end of a block is already "\n" in toPlainText(), so afterwards a break inside a block
    // and a new block read the same. Tests that care about the difference count blocks.
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

// The format of the first character of `probe` in the document.
QTextCharFormat formatAt(QTextDocument& document, const QString& probe)
{
    // The first match counts, so a probe must be a piece of text whose first occurrence is the one
    // meant.
    const QTextCursor found = document.find(probe);
    // A probe that is not found gives a default format: no link, no italic, no strike-through.
    if (found.isNull())
        return {};
    QTextCursor at(&document);
    // A cursor reports the format of the character before it, hence the step of one. In "see #tag
    // here" the match starts at 4, and position 5 reads the "#"; position 4 would read the space.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// A picture in a document is one character with an image format. The walk goes by fragments, and
// neighbouring characters of equal format share one, so two equal pictures side by side would
// count once.
QList<QTextImageFormat> imagesOf(const QTextDocument& document)
{
    QList<QTextImageFormat> images;
    // Stepping by block reaches text inside tables and lists too, since the document keeps its
    // blocks in one sequence.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images << it.fragment().charFormat().toImageFormat();
    return images;
}

// The preview dialog of a text over a window, in the light or the dark theme
// (the light one again once it ends).
struct ShownPreview {
    // Declared before the host, so the host is destroyed first, while its window still exists.
    QWidget window;
    std::unique_ptr<DialogHost> host;
    // Belongs to the dialog, not to this struct. It stays null when the window was not exposed or
    // no dialog was found, and shown() then reports false.
    MarkdownRender* render = nullptr;

    // A constructor cannot fail the test by itself, so it leaves render null and the test checks
    // shown() before it uses the pointer.
    ShownPreview(bool dark, const QString& markdown)
    {
        window.resize(900, 640);
        host = std::make_unique<DialogHost>(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        // Set before the dialog opens, so that it is built under this theme. The tokens and the
        // style sheet passed below follow the same flag and so agree.
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        DefaultTheme theme;
        // The call gets neither the window nor the host; the dialog is then looked up among the
        // window's children.
        MarkdownPreviewDialog::open(u"Preview"_qs, markdown,
                                    dark ? theme.darkMarkdownStyleSheet(u"system"_qs)
                                         : theme.lightMarkdownStyleSheet(u"system"_qs),
                                    u"system"_qs, [](const QUrl&) { return true; });
        if (auto* dialog = window.findChild<MarkdownPreviewDialog*>())
            render = dialog->render();
    }
    // Runs also when a failed check leaves the test early, so the next test starts in the light
    // theme.
    ~ShownPreview() { CurrentTheme::set(ThemeTokens::light()); }
    bool shown() const
    {
        // Positions and pixels mean something only once the view has its real width, so this runs
        // the event loop until it is wider than 100 or the wait times out. A null render ends the
        // test of the condition at once.
        return render &&
               QTest::qWaitFor([this] { return render->isVisible() && render->width() > 100; });
    }
};

// Collects the links that a view asks to have opened, in order. The callback keeps a pointer to
// this object, so it must be declared before the view and outlive it.
struct Opened {
    QList<QUrl> urls;
    // Without a network argument the view gets a null one, which is enough for texts without web
    // pictures.
    MarkdownRender::Services services(QNetworkAccessManager* network = nullptr)
    {
        // True stands for a link the system has opened; the answer false is tried in
        // aLinkTheSystemCannotOpenIsTold, where a toast follows.
        return {.network = network, .openLink = [this](const QUrl& url) {
                    urls << url;
                    return true;
                }};
    }
};

} // namespace

// Qt Test finds these slots by name: one ending in _data fills the table for the slot of the same
// name, which then runs once per row. A new test must be declared here as a private slot to be
// run.
class TestMarkdownRender : public QObject {
    Q_OBJECT

  private slots:
    void rendering_data();
    void rendering();
    void rawHtmlBlockStaysText();
    void deepNestingShownFlat_data();
    void deepNestingShownFlat();
    void paragraphLinesAreTightBlocks();
    // Its light and dark rows also serve aRuleIsDrawn and quotesHaveTheirBarAndGreyText, so a
    // change to the rows changes three tests.
    void styleFromTheTheme_data();
    void styleFromTheTheme();
    void aRuleIsDrawn_data();
    void aRuleIsDrawn();
    void quotesHaveTheirBarAndGreyText_data();
    void quotesHaveTheirBarAndGreyText();
    void aWideCodeBlockWraps();
    void underscoresKeptInCodeAndLinks();
    void imagesOtherThanWebShowThePlaceholder_data();
    void imagesOtherThanWebShowThePlaceholder();
    void webImageFetchedOnce();
    void linkOpener_data();
    void linkOpener();
    void clicksOnLinks();
    void aLinkTheSystemCannotOpenIsTold();
    void previewDialogThroughTheHost();
    void previewScrollsWithTheKeys_data();
    void previewScrollsWithTheKeys();
};

void TestMarkdownRender::rendering_data()
{
    QTest::addColumn<QString>("markdown");
    // The whole text expected, trimmed at the ends. A null string skips this comparison, for rows
    // that look at structure or HTML instead.
    QTest::addColumn<QString>("plain");
    // The piece of text whose first character has its format checked; left empty where no format
    // matters.
    QTest::addColumn<QString>("probe");
    // Picks the branch in rendering(). The word "none" matches no branch, so such a row compares
    // the text alone.
    QTest::addColumn<QString>("check");
    // Read by the branches "href", "html" and "table"; the others have their expectation built in.
    QTest::addColumn<QString>("expected");

    // A hashtag becomes a link whose address is "$$" and the tag without its hash, so "#tag" gives
    // "$$tag". The shown text keeps the hash.
    QTest::newRow("hashtag") << u"see #tag here"_qs << u"see #tag here"_qs << u"#tag"_qs
                             << u"href"_qs << u"$$tag"_qs;
    // A hash with a space after it is no tag: the text stays and the address is empty.
    QTest::newRow("lone hash") << u"a # b"_qs << u"a # b"_qs << u"#"_qs << u"href"_qs << QString();
    QTest::newRow("hashtag in a heading") << u"## Plans #todo"_qs << u"Plans #todo"_qs
                                          << u"#todo"_qs << u"href"_qs << u"$$todo"_qs;
    QTest::newRow("line break") << u"l1\nl2"_qs << u"l1\nl2"_qs << u"l1"_qs << u"none"_qs
                                << QString();
    QTest::newRow("underscore emphasis") << u"_word_ and __strong__"_qs
                                         << u"_word_ and __strong__"_qs << u"word"_qs
                                         << u"plain"_qs << QString();
    QTest::newRow("snake case") << u"snake_case_word"_qs << u"snake_case_word"_qs << u"case"_qs
                                << u"plain"_qs << QString();
    QTest::newRow("star italic") << u"*word*"_qs << u"word"_qs << u"word"_qs << u"italic"_qs
                                 << QString();
    QTest::newRow("star bold") << u"**word**"_qs << u"word"_qs << u"word"_qs << u"bold"_qs
                               << QString();
    // The probe starts at the "x" between the tags, which must not be bold: the tags are text and
    // format nothing.
    QTest::newRow("inline html") << u"<b>x</b>"_qs << u"<b>x</b>"_qs << u"x</b>"_qs
                                 << u"plain"_qs << QString();
    QTest::newRow("script tag") << u"a <script>alert(1)</script> b"_qs
                                << u"a <script>alert(1)</script> b"_qs << u"alert"_qs
                                << u"plain"_qs << QString();
    // The line of dashes is syntax, not a row, so a heading and one body line make 2x2.
    QTest::newRow("pipe table") << u"| a | b |\n|---|---|\n| 1 | 2 |"_qs << QString()
                                << QString() << u"table"_qs << u"2x2"_qs;
    QTest::newRow("strike-through") << u"keep ~~gone~~ kept"_qs << u"keep gone kept"_qs
                                    << u"gone"_qs << u"strike"_qs << QString();
    QTest::newRow("emoji") << u"hi :smile:"_qs << u"hi 😄"_qs << QString() << u"none"_qs
                           << QString();
    QTest::newRow("unknown emoji") << u"a :nosuchname: b"_qs << u"a :nosuchname: b"_qs
                                   << QString() << u"none"_qs << QString();
    // Code is shown as written, so the name between the colons is not replaced there.
    QTest::newRow("emoji in code") << u"`:smile:`"_qs << u":smile:"_qs << QString()
                                   << u"none"_qs << QString();
    // The address gains a scheme that the shown text does not have.
    QTest::newRow("www autolink") << u"go to www.example.com now"_qs
                                  << u"go to www.example.com now"_qs << u"www.example"_qs
                                  << u"href"_qs << u"http://www.example.com"_qs;
    QTest::newRow("line break in a list") << u"- a1\n  a2\n- b"_qs << u"a1\na2\nb"_qs
                                          << QString() << u"none"_qs << QString();
    QTest::newRow("line break in a quote") << u"> q1\n> q2"_qs << u"q1\nq2"_qs << QString()
                                           << u"none"_qs << QString();
    // The probe lies on the second line, so this fails if the emphasis stops where the line
    // breaks.
    QTest::newRow("line break in emphasis") << u"x *ab\ncd* y"_qs << u"x ab\ncd y"_qs << u"cd"_qs
                                            << u"italic"_qs << QString();
    // A blank line does not end a raw "pre" block in CommonMark; it must survive as an empty line
    // of text. The next row does the same with two blank lines in a row.
    QTest::newRow("raw html with a blank line") << u"<pre>\na\n\nb\n</pre>"_qs
                                                << u"<pre>\na\n\nb\n</pre>"_qs << QString()
                                                << u"none"_qs << QString();
    QTest::newRow("raw html with blank lines") << u"<pre>\na\n\n\nb\n\nc\n</pre>"_qs
                                               << u"<pre>\na\n\n\nb\n\nc\n</pre>"_qs << QString()
                                               << u"none"_qs << QString();
    // A scheme that may not be opened loses its address, while the link's text is kept.
    QTest::newRow("javascript link") << u"[x](javascript:alert(1))"_qs << u"x"_qs << u"x"_qs
                                     << u"href"_qs << QString();
    // Underscores make no emphasis, yet the parser reads them as written.
    QTest::newRow("escaped underscores") << u"a \\_b\\_ c"_qs << u"a _b_ c"_qs << u"b"_qs
                                         << u"plain"_qs << QString();
    // Three underscores alone on a line still make a rule, although underscores make no emphasis.
    QTest::newRow("underscore rule") << u"above\n\n___\n\nbelow"_qs << QString() << QString()
                                     << u"rule"_qs << QString();
    QTest::newRow("star rule") << u"above\n\n***\n\nbelow"_qs << QString() << QString()
                               << u"rule"_qs << QString();
    // QTextDocument keeps U+FDD0 for its own frames (it shows a line break),
    // so the character is checked where the page's text ends: in the HTML.
    QTest::newRow("stored noncharacter") << u"a\uFDD0b_c"_qs << QString() << QString()
                                         << u"html"_qs << u"<p>a\uFDD0b_c</p>"_qs;
    QTest::newRow("mail address with an underscore")
        << u"write to first_last@example.com"_qs << u"write to first_last@example.com"_qs
        << u"first"_qs << u"href"_qs << u"mailto:first_last@example.com"_qs;
    // Underscores at both ends of a word, doubled inside it and single around it must come through
    // with none lost or added.
    QTest::newRow("underscores around a word and inside it")
        << u"__init__ and a__b and _x_"_qs << u"__init__ and a__b and _x_"_qs << u"init"_qs
        << u"plain"_qs << QString();
    // The underscores are plain characters here, so the stars pair up across one of them: "b_ c"
    // is italic and the first "_" stays visible.
    QTest::newRow("star emphasis across an underscore")
        << u"_a *b_ c*"_qs << u"_a b_ c"_qs << u"b_"_qs << u"italic"_qs << QString();
}

void TestMarkdownRender::rendering()
{
    QFETCH(QString, markdown);
    QFETCH(QString, plain);
    QFETCH(QString, probe);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Opened opened;
    // The document is read straight after construction; showing the view is not needed for its
    // text and formats.
    MarkdownRender render(markdown, lightStyle(), opened.services());
    QTextDocument& document = *render.document();
    // Tests for null rather than empty, as null is how a row says it expects nothing of the text.
    if (!plain.isNull())
        QCOMPARE(plainText(document).trimmed(), plain);
    const QTextCharFormat format = probe.isEmpty() ? QTextCharFormat() : formatAt(document, probe);
    if (check == u"href") {
        // A hashtag has an address as well, so finding one is not enough: the exact string is
        // compared before the link is activated.
        QCOMPARE(format.anchorHref(), expected);
        // A hashtag or a refused link opens nothing.
        render.activateLink(QUrl(format.anchorHref()));
        // Web and mail addresses must reach the callback once. "$$tag" and an empty address must
        // not, so they leave the list at 0.
        QCOMPARE(opened.urls.size(),
                 expected.startsWith(u"http") || expected.startsWith(u"mailto:") ? 1 : 0);
    } else if (check == u"plain") {
        QVERIFY(!format.fontItalic());
        QVERIFY(format.fontWeight() <= QFont::Normal);
        QVERIFY(!format.isAnchor());
    } else if (check == u"italic") {
        QVERIFY(format.fontItalic());
    } else if (check == u"bold") {
        QVERIFY(format.fontWeight() >= QFont::Bold);
    } else if (check == u"strike") {
        QVERIFY(format.fontStrikeOut());
        // The word before the struck one must be untouched, so the format is seen to begin at its
        // own text.
        QVERIFY(!formatAt(document, u"keep"_qs).fontStrikeOut());
    } else if (check == u"html") {
        // Converts the text again on its own, since the document cannot show this character as it
        // was.
        const QString html = MarkdownHtml::toHtml(markdown);
        QVERIFY2(html.contains(expected), qPrintable(html));
    } else if (check == u"rule") {
        // Qt keeps a horizontal rule as a block property, not as characters, so the blocks are
        // searched for that property.
        QStringList rules;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                rules << block.text();
        // One entry that is empty: there is a single rule, and its block holds no text.
        QCOMPARE(rules, QStringList{QString()});
        QVERIFY(plainText(document).contains(u"above"_qs));
        QVERIFY(plainText(document).contains(u"below"_qs));
    } else if (check == u"table") {
        QTextTable* table = nullptr;
        // Takes the first frame that is a table and passes over frames of other kinds.
        for (QTextFrame* frame : document.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        QCOMPARE(u"%1x%2"_qs.arg(table->rows()).arg(table->columns()), expected);
        // Rows and columns count from 0, so (1, 1) is the last cell of the 2x2 table, the "2" in
        // the body.
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), u"2"_qs);
    }
    // One row of the table gets extra checks, since its source is the shortest text with a line
    // break.
    if (markdown == u"l1\nl2") {
        // Two lines of one paragraph: a block each, with nothing between them.
        QCOMPARE(document.blockCount(), 2);
        // Lines exist only once the text has been laid out, so the view gets a width and is shown
        // before they are counted.
        render.resize(300, render.height());
        render.show();
        QVERIFY(QTest::qWaitForWindowExposed(&render));
        QCOMPARE(document.firstBlock().layout()->lineCount(), 1);
        QCOMPARE(document.lastBlock().layout()->lineCount(), 1);
        QCOMPARE(document.firstBlock().blockFormat().bottomMargin(), 0.0);
    }
}

void TestMarkdownRender::rawHtmlBlockStaysText()
{
    // The tags, the quotes and the line breaks must all read as typed. Had the tags been taken as
    // HTML, only "hi" would be left.
    Opened opened;
    MarkdownRender render(u"<div onclick=\"x\">\nhi\n</div>"_qs, lightStyle(), opened.services());
    QCOMPARE(plainText(*render.document()).trimmed(), u"<div onclick=\"x\">\nhi\n</div>"_qs);
}

void TestMarkdownRender::deepNestingShownFlat_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("tag");   // the HTML element whose levels are counted
    QTest::addColumn<int>("levels");    // how many of them are shown
    QTest::addColumn<QString>("plain"); // the text, every line kept
    // Builds long inputs from a short piece: "> 1. " taken 2000 times opens 4000 levels.
    const auto repeated = [](const char* piece, int times) {
        return QString::fromLatin1(piece).repeated(times);
    };
    // Three levels lie below the limit of eight and are all kept; this row guards against
    // flattening too early.
    QTest::newRow("a few quotes stay") << u"> > > word"_qs << u"<blockquote>"_qs << 3
                                       << u"word"_qs;
    // Levels past the eighth are dropped, but the word inside them must still be shown.
    QTest::newRow("4,000 quotes") << repeated(">", 4000) + u" word"_qs << u"<blockquote>"_qs << 8
                                  << u"word"_qs;
    // Line n has n marks and the word "wn", up to 20. The words from w9 on lie deeper than the
    // limit and must still appear, in order and on lines of their own.
    QTest::newRow("a line at every level")
        << [] {
               QStringList lines;
               for (int level = 1; level <= 20; ++level)
                   lines << QString(u'>').repeated(level) + u" w%1"_qs.arg(level);
               return lines.join(u'\n');
           }()
        << u"<blockquote>"_qs << 8 << [] {
               QStringList words;
               for (int level = 1; level <= 20; ++level)
                   words << u"w%1"_qs.arg(level);
               return words.join(u'\n');
           }();
    // Exactly at the limit, so nothing is flattened yet.
    QTest::newRow("lists eight deep stay") << repeated("- ", 8) + u"word"_qs << u"<li>"_qs << 8
                                           << u"word"_qs;
    QTest::newRow("4,000 lists") << repeated("- ", 4000) + u"word"_qs << u"<li>"_qs << 8
                                 << u"word"_qs;
    // Each piece opens a quote and a list, and both count towards the same eight levels, which
    // leaves four list items.
    QTest::newRow("quotes and lists") << repeated("> 1. ", 2000) + u"word"_qs << u"<li>"_qs
                                      << 4 << u"word"_qs;
    // Two stars on each side make one strong element, so 32,768 a side would nest 16,384 deep;
    // eight are kept.
    QTest::newRow("64 KB of stars") << repeated("*", 32768) + u"a"_qs + repeated("*", 32768)
                                    << u"<strong>"_qs << 8 << u"a"_qs;
    // There is text before and after each inner level, so flattening must keep the words on both
    // sides, not just the innermost one.
    QTest::newRow("emphasis around text at each level")
        << repeated("*a ", 20) + u"b"_qs + repeated(" c*", 20) << u"<em>"_qs << 8
        << repeated("a ", 20) + u"b"_qs + repeated(" c", 20);
}

void TestMarkdownRender::deepNestingShownFlat()
{
    QFETCH(QString, markdown);
    QFETCH(QString, tag);
    QFETCH(int, levels);
    QFETCH(QString, plain);
    // Counted in the HTML, because a document no longer has elements. The pattern drops the
    // closing bracket of the tag and accepts a space or a bracket in its place, so "<li>" is
    // looked for as "<li" followed by either, with attributes or without.
    const QString html = MarkdownHtml::toHtml(markdown);
    // A block in a quote carries a style.
    QCOMPARE(
        html.count(QRegularExpression(QRegularExpression::escape(tag.chopped(1)) + u"[ >]"_qs)),
        levels);
    Opened opened;
    MarkdownRender render(markdown, lightStyle(), opened.services());
    // Spaces at the ends of lines and empty lines are removed, as the table is about which words
    // are shown and in what order, not about the blocks around them.
    QStringList lines = plainText(*render.document()).split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    QCOMPARE(lines.join(u'\n'), plain);
}

void TestMarkdownRender::paragraphLinesAreTightBlocks()
{
    // Two paragraphs of many lines each, one line with markup of its own.
    constexpr int kLines = 40;
    QStringList first, second;
    for (int i = 0; i < kLines; ++i) {
        first << u"line %1 of the first"_qs.arg(i);
        second << (i == 7 ? u"**bold** and #tag"_qs : u"line %1 of the second"_qs.arg(i));
    }
    // Single breaks stay inside a paragraph; the empty line between the two lists starts the
    // second one.
    const QString markdown = first.join(u'\n') + u"\n\n"_qs + second.join(u'\n');
    const MarkdownStyleSheet style = lightStyle();
    Opened opened;
    MarkdownRender render(markdown, style, opened.services());
    // Wide enough for each line to fit without wrapping, which the loop below relies on when it
    // expects one layout line per block.
    render.resize(600, render.height());
    render.show();
    QVERIFY(QTest::qWaitForWindowExposed(&render));
    QTextDocument& document = *render.document();
    // 2 times 40 is 80: a block per line and no empty block between the paragraphs.
    QCOMPARE(document.blockCount(), 2 * kLines);
    QStringList shown = first;
    shown << second;
    shown[kLines + 7] = u"bold and #tag"_qs;
    QCOMPARE(plainText(document).trimmed().split(u'\n'), shown);
    QCOMPARE(formatAt(document, u"#tag"_qs).anchorHref(), u"$$tag"_qs);
    QVERIFY(formatAt(document, u"bold"_qs).fontWeight() >= QFont::Bold);

    // Lines lie one under the other; only the last line of a paragraph has
    // the paragraph's spacing under it.
    const qreal spacing = style.blockSpacing / 2;
    // With a spacing of zero, the last line of a paragraph could not be told from the others and
    // the checks below would prove nothing.
    QVERIFY(spacing > 0);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // The distance between the tops of the first two lines is measured, not assumed, so the test
    // does not depend on the font.
    const qreal pitch = layout->blockBoundingRect(document.firstBlock().next()).top() -
                        layout->blockBoundingRect(document.firstBlock()).top();
    QVERIFY(pitch > 0);
    int index = 0;
    // Stops one short of the end, since every step compares a block with the one below it. The
    // last block is checked after the loop.
    for (QTextBlock block = document.begin(); block.next().isValid();
         block = block.next(), ++index) {
        // Index 39 is the last line of the first paragraph, the one place in this loop where the
        // spacing is expected.
        const bool lastOfParagraph = index == kLines - 1;
        QCOMPARE(block.layout()->lineCount(), 1);
        QCOMPARE(block.blockFormat().topMargin(), 0.0);
        QCOMPARE(block.blockFormat().bottomMargin(), lastOfParagraph ? spacing : 0.0);
        const QRectF here = layout->blockBoundingRect(block);
        const QRectF below = layout->blockBoundingRect(block.next());
        // Line tops must be one pitch apart, with the spacing added once at index 39. A margin
        // slipping in between two lines shows up here even if the block formats look right.
        QCOMPARE(below.top() - here.top(), pitch + (lastOfParagraph ? spacing : 0.0));
    }
    QCOMPARE(document.lastBlock().blockFormat().bottomMargin(), spacing);

    // As tall as the same lines kept in one block by line breaks.
    QTextDocument joined;
    // Margin, style sheet, font and width are made equal to the view's, so that the two documents
    // differ only in how the lines are held. The style sheet must come before setHtml(), which
    // applies it while parsing.
    joined.setDocumentMargin(0);
    joined.setDefaultStyleSheet(MarkdownHtml::css(style));
    joined.setDefaultFont(document.defaultFont());
    joined.setTextWidth(document.textWidth());
    joined.setHtml(u"<p>"_qs + first.join(u"<br />"_qs) + u"</p><p>"_qs +
                   second.join(u"<br />"_qs)
                       .replace(u"**bold**"_qs, u"<strong>bold</strong>"_qs)
                       .replace(u"#tag"_qs, u"<a href=\"$$tag\">#tag</a>"_qs) +
                   u"</p>"_qs);
    // One block per paragraph here, against 40 in the view.
    QCOMPARE(joined.blockCount(), 2);
    QCOMPARE(document.size().height(), joined.size().height());
    // And drawn the same, pixel for pixel.
    const auto drawn = [](QTextDocument& shown) {
        // The picture takes its size from the document, so two documents of different height give
        // unequal pictures. The white fill matters, as a new QImage holds undefined pixels.
        QImage image(shown.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        shown.drawContents(&painter);
        return image;
    };
    QCOMPARE(drawn(document), drawn(joined));
}

void TestMarkdownRender::aRuleIsDrawn_data()
{
    styleFromTheTheme_data();
}

// A thematic break shows as a line across the preview, in either theme:
// some row between the two paragraphs differs from the ground around it.
void TestMarkdownRender::aRuleIsDrawn()
{
    QFETCH(bool, dark);
    const QString markdown = u"above\n\n---\n\nbelow"_qs;
    const ShownPreview preview(dark, markdown);
    QVERIFY(preview.shown());
    MarkdownRender& render = *preview.render;
    QTextDocument& document = *render.document();
    // The rule has an empty block of its own, so empty lines are skipped before the words are
    // compared.
    QCOMPARE(plainText(document).split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified(),
             u"above below"_qs);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // The gap between the paragraphs in whole pixel rows: an end at 19.5 and a start at 40.2 give
    // rows 20 to 39. Rounding inwards keeps the letters of both paragraphs out of the search.
    const int top = qCeil(layout->blockBoundingRect(document.firstBlock()).bottom());
    const int bottom = qFloor(layout->blockBoundingRect(document.lastBlock()).top());
    // Without some rows between the paragraphs there would be nothing to search, and the check
    // below would fail for a misleading reason.
    QVERIFY2(bottom - top > 2, qPrintable(u"%1..%2"_qs.arg(top).arg(bottom)));
    // Document positions serve as rows of this picture, which holds while the text is not scrolled
    // and the picture has one pixel for each unit of layout.
    const QImage shown = render.viewport()->grab().toImage();
    // The ground colour is read near the right edge instead of being named, so the same check
    // works in both themes.
    const QRgb ground = shown.pixel(shown.width() - 2, top);
    bool ruled = false;
    // Looks down the middle column and stops at the first row that differs from the ground.
    for (int y = top; y < bottom && !ruled; ++y)
        ruled = shown.pixel(shown.width() / 2, y) != ground;
    QVERIFY2(ruled, qPrintable(MarkdownHtml::toHtml(markdown)));
}

void TestMarkdownRender::quotesHaveTheirBarAndGreyText_data()
{
    styleFromTheTheme_data();
}

// A quote shows a 4-wide accent bar at its left, one more for a quote inside
// it, over everything it holds (a list too), and its text in grey.
void TestMarkdownRender::quotesHaveTheirBarAndGreyText()
{
    QFETCH(bool, dark);
    // The outer quote holds a paragraph, a quote and a list, with plain text before and after it,
    // so that the start and the end of the bars can both be checked.
    const ShownPreview preview(
        dark, u"plain words\n\n> quoted words\n>\n> > 更深的引用\n>\n> - an item 🌊\n\nafter"_qs);
    QVERIFY(preview.shown());
    MarkdownRender& render = *preview.render;
    QTextDocument& document = *render.document();

    const QColor grey(0xff6a737d);
    for (const QString& quoted : {u"quoted words"_qs, u"更深的引用"_qs, u"an item"_qs})
        QCOMPARE(formatAt(document, quoted).foreground().color(), grey);
    // Text before and after the quote must keep its own colour, so the grey does not spread.
    for (const QString& outside : {u"plain words"_qs, u"after"_qs})
        QVERIFY(formatAt(document, outside).foreground().color() != grey);

    // The rectangle of the block that holds the probe, in document coordinates, the same ones the
    // bars are compared in.
    const auto blockOf = [&document](const QString& probe) {
        return document.documentLayout()->blockBoundingRect(document.find(probe).block());
    };
    // The outer quote's bar comes first in the list, the inner one's second.
    const QList<QRectF> bars = render.quoteBars();
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars.at(0).left(), 0.0);
    QCOMPARE(bars.at(0).width(), 4.0);
    QCOMPARE(bars.at(0).top(), blockOf(u"quoted words"_qs).top());
    // The outer bar runs down to the list item, the last thing in the quote, and stops before the
    // "after" paragraph.
    QCOMPARE(bars.at(0).bottom(), blockOf(u"an item"_qs).bottom());
    // The outer bar is 4 wide and 16 of padding follow, so the inner bar starts at 20.
    QCOMPARE(bars.at(1).left(), 4.0 + 16.0);
    QCOMPARE(bars.at(1).top(), blockOf(u"更深的引用"_qs).top());
    QCOMPARE(bars.at(1).bottom(), blockOf(u"更深的引用"_qs).bottom());
    // The quote's own text starts after its bar and padding.
    QCOMPARE(document.find(u"quoted"_qs).block().blockFormat().leftMargin(), 20.0);

    const QImage shown = render.viewport()->grab().toImage();
    const QColor accent(0xff70c1b3);
    // The row through the middle of the inner quote crosses both bars: x = 1 lies in the outer one
    // (0 to 4), x = 21 in the inner one (20 to 24).
    const int deep = int(blockOf(u"更深的引用"_qs).center().y());
    QCOMPARE(shown.pixelColor(1, deep), accent);
    QCOMPARE(shown.pixelColor(21, deep), accent);
    // The same column beside the first paragraph, which is in no quote, must not show the bar's
    // colour.
    QVERIFY(shown.pixelColor(1, int(blockOf(u"plain words"_qs).center().y())) != accent);
}

// A code line wider than the view goes on in the next lines: nothing of it
// is cut off at the right.
void TestMarkdownRender::aWideCodeBlockWraps()
{
    // Far wider than the 300 units given to the view below, with Chinese text at its end, so the
    // tail of the line matters too.
    const QString line =
        u"let harbour = lighthouse.keeper.lamps.filter(lamp => lamp.lit && lamp.colour == 'amber')"
        u".map(lamp => lamp.beam.length * 2); // 灯塔的光束"_qs;
    Opened opened;
    MarkdownRender render(u"```\n"_qs + line + u"\n```\n"_qs, lightStyle(), opened.services());
    render.resize(300, 100);
    render.show();
    QVERIFY(QTest::qWaitForWindowExposed(&render));
    QTextDocument& document = *render.document();
    const QTextBlock code = document.find(u"harbour"_qs).block();
    // Wrapping is a matter of layout alone: the block still holds the line as one piece, with no
    // break put into its text.
    QCOMPARE(code.text(), line);
    QVERIFY(code.layout()->lineCount() > 1);
    // idealWidth() is the width the laid-out text really uses. If it were larger than the
    // viewport, part of the line would lie outside the view.
    QVERIFY2(document.idealWidth() <= render.viewport()->width(),
             qPrintable(QString::number(document.idealWidth())));
}

void TestMarkdownRender::styleFromTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestMarkdownRender::styleFromTheTheme()
{
    QFETCH(bool, dark);
    const MarkdownStyleSheet style = dark ? DefaultTheme().darkMarkdownStyleSheet(u"system"_qs)
                                          : lightStyle();
    Opened opened;
    MarkdownRender render(u"# Head\n\nbody [site](https://example.com)"_qs, style,
                          opened.services());
    QTextDocument& document = *render.document();
    // rgb() leaves out the alpha value, so only the colour itself is compared.
    QCOMPARE(formatAt(document, u"body"_qs).foreground().color().rgb(), style.p.color.rgb());
    QCOMPARE(formatAt(document, u"site"_qs).foreground().color().rgb(), style.a.color.rgb());
    // The size is kept in the document as a whole number of pixels, so the style's size is rounded
    // before comparing.
    QCOMPARE(formatAt(document, u"Head"_qs).intProperty(QTextFormat::FontPixelSize),
             qRound(style.h1.fontSize));
    QCOMPARE(formatAt(document, u"body"_qs).intProperty(QTextFormat::FontPixelSize),
             qRound(style.p.fontSize));
}

void TestMarkdownRender::underscoresKeptInCodeAndLinks()
{
    // Four places where an underscore must stay as typed: a code span, a link's address, a bare
    // address and a fenced block.
    const QString html = MarkdownHtml::toHtml(
        u"`a_b` [x](https://e.com/snake_case) https://e.com/a_b_c\n\n```\nx_y_z\n```"_qs);
    QVERIFY2(html.contains(u"<code>a_b</code>"_qs), qPrintable(html));
    QVERIFY2(html.contains(u"href=\"https://e.com/snake_case\""_qs), qPrintable(html));
    QVERIFY2(html.contains(u"href=\"https://e.com/a_b_c\""_qs), qPrintable(html));
    QVERIFY2(html.contains(u"x_y_z"_qs), qPrintable(html));
    // The source has no U+FDD0, so one in the HTML could come only from the conversion itself. The
    // "stored noncharacter" row covers a text that does contain it.
    QVERIFY(!html.contains(QChar(u'\uFDD0')));
}

void TestMarkdownRender::imagesOtherThanWebShowThePlaceholder_data()
{
    // "%1" in an address stands for the temporary directory, which does not exist yet when the
    // rows are made; the test fills it in.
    QTest::addColumn<QString>("address");
    QTest::newRow("relative") << u"picture.png"_qs;
    QTest::newRow("absolute path") << u"%1/picture.png"_qs;
    QTest::newRow("file") << u"file://%1/picture.png"_qs;
    QTest::newRow("resource") << u"qrc:/imgs/logo.svg"_qs;
    QTest::newRow("data") << u"data:image/png;base64,iVBORw0KGgo="_qs;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/picture.png"_qs;
}

void TestMarkdownRender::imagesOtherThanWebShowThePlaceholder()
{
    QFETCH(QString, address);
    // A real picture where the address points: it must never be read.
    QTemporaryDir dir;
    // Its height of 2 differs from the 100 expected below, so reading this file by mistake would
    // show in the size.
    QImage real(3, 2, QImage::Format_RGB32);
    real.fill(Qt::red);
    QVERIFY(real.save(dir.filePath(u"picture.png"_qs)));
    // A relative address is resolved from the current directory, so "picture.png" does lead to the
    // real file.
    QVERIFY(QDir::setCurrent(dir.path()));
    // arg() is called only where there is a marker, since Qt prints a warning for a string without
    // one.
    if (address.contains(u"%1"))
        address = address.arg(dir.path());

    // A working network object is passed in, so an empty list of requests is due to the view's
    // choice and not to a lack of means.
    QNetworkAccessManager network;
    Opened opened;
    MarkdownRender render(u"before ![cat]("_qs + address + u") after"_qs, lightStyle(),
                          opened.services(&network));
    render.resize(500, 300);
    const QList<QTextImageFormat> images = imagesOf(*render.document());
    QCOMPARE(images.size(), 1);
    // The document does not hold the written address at all; the picture's name is already the
    // placeholder's.
    QCOMPARE(images[0].name(), QString::fromLatin1(MarkdownHtml::placeholderUrl));
    // Asks for the written address directly, past the document, and must still get the placeholder
    // with its height of 100.
    const QImage shown = render.loadResource(QTextDocument::ImageResource, QUrl(address))
                             .value<QImage>();
    QCOMPARE(shown.height(), 100);
    QVERIFY(render.requestedImages().isEmpty());
}

void TestMarkdownRender::webImageFetchedOnce()
{
    // Declared before the view and the network object, so the server outlives both.
    PictureServer server;
    QNetworkAccessManager network;
    Opened opened;
    const QString link = server.base() + u"/cat.png"_qs;
    // The same address twice, in two paragraphs, must lead to a single request.
    MarkdownRender render(u"![a]("_qs + link + u")\n\n![b]("_qs + link + u")"_qs, lightStyle(),
                          opened.services(&network));
    render.resize(500, 300);
    render.show();
    QSignalSpy settled(&render, &MarkdownRender::imageSettled);
    // The signal may have come already, in which case waiting for another one would time out.
    QVERIFY(settled.size() > 0 || settled.wait());
    QCOMPARE(settled.first().at(1).toBool(), true);
    QCOMPARE(render.requestedImages(), QList<QUrl>{QUrl(link)});
    QCOMPARE(server.requests, 1);
    // Laid out again, the picture comes from the view's own store.
    render.resize(400, 300);
    // Lets the new layout and a request that it might start take place before the count is read
    // again.
    QCoreApplication::processEvents();
    const QImage shown = render.loadResource(QTextDocument::ImageResource, QUrl(link)).value<QImage>();
    // The size of the served picture, so what comes back is neither empty nor the placeholder.
    QCOMPARE(shown.size(), QSize(3, 2));
    QCOMPARE(server.requests, 1);
}

void TestMarkdownRender::linkOpener_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << u"http://example.com/a"_qs << true;
    QTest::newRow("https") << u"https://example.com/a"_qs << true;
    // Mail addresses have no host and are still accepted; only the web schemes are refused without
    // one.
    QTest::newRow("mailto") << u"mailto:writer@example.com"_qs << true;
    // QUrl turns the scheme into lower case, so this is the same as the "https" row by the time it
    // is checked.
    QTest::newRow("upper case scheme") << u"HTTPS://example.com"_qs << true;
    QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
    QTest::newRow("custom scheme") << u"penmoor://open"_qs << false;
    QTest::newRow("ftp") << u"ftp://example.com/a"_qs << false;
    QTest::newRow("hashtag") << u"$$tag"_qs << false;
    QTest::newRow("relative") << u"notes/page"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("http without host") << u"http:///a"_qs << false;
}

void TestMarkdownRender::linkOpener()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    // The rule is checked on its own and then through the view, so the two cannot drift apart
    // unnoticed.
    QCOMPARE(MarkdownLinks::isOpenable(QUrl(address)), opens);
    Opened opened;
    MarkdownRender render(u"text"_qs, lightStyle(), opened.services());
    // The text has no link in it; activateLink() is called directly and must apply the rule to
    // whatever address it gets.
    render.activateLink(QUrl(address));
    QCOMPARE(opened.urls.size(), opens ? 1 : 0);
}

void TestMarkdownRender::clicksOnLinks()
{
    Opened opened;
    MarkdownRender render(u"#tag [site](https://example.com) [disk](file:///etc/passwd)"_qs,
                          lightStyle(), opened.services());
    render.resize(500, 200);
    render.show();
    QVERIFY(QTest::qWaitForWindowExposed(&render));
    // Finds where a text is drawn and clicks there. The cursor stands after the first character,
    // and 2 units to the right of it the click falls on the second, inside the link and not on its
    // edge.
    const auto clickOn = [&render](const QString& text) {
        const QTextCursor found = render.document()->find(text);
        QTextCursor at(render.document());
        at.setPosition(found.selectionStart() + 1);
        QTest::mouseClick(render.viewport(), Qt::LeftButton, {},
                          render.cursorRect(at).center() + QPoint(2, 0));
    };
    // The two refused links are clicked first, while the list is still empty, so a wrong opening
    // cannot be mistaken for the good one.
    clickOn(u"#tag"_qs);
    clickOn(u"disk"_qs);
    QVERIFY(opened.urls.isEmpty());
    clickOn(u"site"_qs);
    QCOMPARE(opened.urls, QList<QUrl>{QUrl(u"https://example.com"_qs)});
}

// A mail address or a web page that the system has no program for: a toast
// says so, where a click would otherwise do nothing at all.
void TestMarkdownRender::aLinkTheSystemCannotOpenIsTold()
{
    QWidget window;
    window.resize(900, 640);
    // The view below is not given this host, yet the toast must reach it.
    DialogHost host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy toasts(&host, &DialogHost::toastShown);
    // The callback holds this by reference, so the same view can meet first a system that opens
    // the link and then one that does not.
    bool opens = true;
    QList<QUrl> asked;
    MarkdownRender render(u"[mail](mailto:someone@example.org)"_qs, lightStyle(),
                          {.network = nullptr, .openLink = [&](const QUrl& url) {
                               asked << url;
                               return opens;
                           }});
    render.activateLink(QUrl(u"mailto:someone@example.org"_qs));
    QCOMPARE(asked.size(), 1);
    // A link that was opened must leave no message.
    QVERIFY(toasts.isEmpty());
    opens = false;
    render.activateLink(QUrl(u"mailto:someone@example.org"_qs));
    QCOMPARE(asked.size(), 2);
    // Retried for a while, because the toast need not appear during the call itself.
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().first().toString(), UxLocalizations().linkNotOpened());
}

void TestMarkdownRender::previewDialogThroughTheHost()
{
    QWidget window;
    window.resize(900, 640);
    DialogHost host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Dark, where the box and the window differ in colour.
    CurrentTheme::set(ThemeTokens::dark());
    // A failing check returns from the function at once, and the guard restores the light theme
    // then as well.
    const auto light = qScopeGuard([] { CurrentTheme::set(ThemeTokens::light()); });
    QList<QUrl> opened;
    // The light style goes in while the dark tokens are current. The colours compared further down
    // come from the tokens, not from this style.
    MarkdownPreviewDialog::open(u"My page"_qs, u"# Head\n\nbody #tag"_qs, lightStyle(),
                                u"system"_qs, [&opened](const QUrl& url) {
                                    opened << url;
                                    return true;
                                });
    QCOMPARE(host.layers().size(), 1);
    auto* dialog = window.findChild<MarkdownPreviewDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->titleLabel()->text(), u"My page"_qs);
    QCOMPARE(dialog->titleLabel()->font().weight(), QFont::Bold);
    // The box is as tall as the 640 of the window and keeps a width of its own. The check is
    // retried because the geometry may settle after the opening.
    QTRY_COMPARE(dialog->geometry().size(), QSize(MarkdownPreviewDialog::boxWidth, 640));
    QCOMPARE(plainText(*dialog->render()->document()).trimmed(), u"Head\nbody #tag"_qs);
    // The scrolled text lies on the box's colour once the dialog is in its layer.
    for (const QString& ground : {u"markdownPreviewBody"_qs, u"qt_scrollarea_viewport"_qs}) {
        // The second name is the one Qt itself gives to the viewport of a scroll area. Body and
        // viewport are both checked, since either could cover the box's colour with another.
        auto* widget = dialog->findChild<QScrollArea*>()->findChild<QWidget*>(ground);
        QVERIFY2(widget, qPrintable(ground));
        QCOMPARE(widget->palette().color(QPalette::Window), CurrentTheme::tokens().primary);
    }
    // The key is sent to the text, not to the dialog, so the text must let Escape through for the
    // layer to close.
    QTest::keyClick(dialog->render(), Qt::Key_Escape);
    QTRY_COMPARE(host.layers().size(), 0);
}

void TestMarkdownRender::previewScrollsWithTheKeys_data()
{
    // Keys and modifiers travel as plain numbers and are cast back to Qt's types when the key is
    // sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Where the bar stands before the key is pressed: "top", "middle" or "bottom". The start must
    // leave room for the move, or the bar would not change.
    QTest::addColumn<QString>("from");
    // "max" and "min": the ends; "+page", "-page", "+line", "-line": one step.
    QTest::addColumn<QString>("move");
    const int none = Qt::NoModifier;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << "top"
                               << "+page";
    // Steps upwards start in the middle; from the top they would have nowhere to go.
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << "middle"
                             << "-page";
    QTest::newRow("End") << int(Qt::Key_End) << none << "top"
                         << "max";
    QTest::newRow("Home") << int(Qt::Key_Home) << none << "bottom"
                          << "min";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << "top"
                              << "max";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << "bottom"
                               << "min";
    QTest::newRow("Down") << int(Qt::Key_Down) << none << "top"
                          << "+line";
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "middle"
                        << "-line";
    QTest::newRow("Space") << int(Qt::Key_Space) << none << "top"
                           << "+page";
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << "middle"
                                 << "-page";
}

// The text is as tall as itself inside the dialog's scroll view: once the
// keyboard is on it, the keys of a read-only text move that view.
void TestMarkdownRender::previewScrollsWithTheKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, from);
    QFETCH(QString, move);
    QWidget window;
    window.resize(900, 640);
    DialogHost host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 200 paragraphs make the text much taller than the window, so that there is something to
    // scroll.
    QStringList paragraphs;
    for (int i = 0; i < 200; ++i)
        paragraphs << u"Paragraph %1 of a long page."_qs.arg(i);
    MarkdownPreviewDialog::open(u"Long"_qs, paragraphs.join(u"\n\n"), lightStyle(), u"system"_qs,
                                [](const QUrl&) { return true; });
    auto* dialog = window.findChild<MarkdownPreviewDialog*>();
    QVERIFY(dialog);
    QScrollBar* bar = dialog->findChild<QScrollArea*>()->verticalScrollBar();
    // Waits until the layout gives the bar its range. With more than four pages in it, the middle
    // is over two pages from either end, so a single page step is not cut short.
    QTRY_VERIFY(bar->maximum() > 4 * bar->pageStep());
    // The keyboard is on the text from the opening on, and Tab keeps it there.
    QCOMPARE(QApplication::focusWidget(), dialog->render());
    // Sent to the window and not to a widget, so the key takes the real way through the focus, as
    // it does for a user.
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->render());
    // An unknown word in the "from" column would count as the middle.
    const int start = from == u"top" ? 0 : from == u"bottom" ? bar->maximum() : bar->maximum() / 2;
    bar->setValue(start);
    // Worked out from the bar's own steps before the key is sent. With a maximum of 5000 and a
    // page of 600, "-page" from the middle gives 2500 - 600 = 1900.
    const int expected = move == u"max"     ? bar->maximum()
                         : move == u"min"   ? 0
                         : move == u"+page" ? start + bar->pageStep()
                         : move == u"-page" ? start - bar->pageStep()
                         : move == u"+line" ? start + bar->singleStep()
                                            : start - bar->singleStep();
    QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Compared at once, without a wait, so the view must have moved by the time the key event has
    // been handled.
    QCOMPARE(bar->value(), expected);
}

// Supplies main() with an application object and runs the slots. The moc file is included below it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestMarkdownRender)
#include "tst_markdown_render.moc"
