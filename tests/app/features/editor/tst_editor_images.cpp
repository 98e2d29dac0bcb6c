/*
 * Tests how pictures and dropped files reach a page, with a real Tarneditor on top of
 * FakeEditorServices. A file comes in from the picker, the clipboard or a drop; EditorImages
 * checks it, has the services upload it and puts a link into the text, while a dropped text file
 * takes the place of the whole page. The tests compare the page's text, the toasts, the recorded
 * uploads and the loading overlay's counts. Much of this runs in coroutines, so a test either
 * waits for the task it was given or polls with the QTRY macros.
 */
#include "app/features/editor/editor_images.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/l10n/ux_localizations.h"
#include "editor_test_support.h"
#include "fake_editor_services.h"
#include "support/image_fixtures.h"
#include "support/task_wait.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Must be the address FakeEditorServices answers with, as the expected links are built from it.
const QString kAddress = u"https://img.example.com/u/1.png"_qs;

// Members are destroyed from the last to the first, so the editor goes before the services and the
// files it may still use. The fixture's own share of the services also keeps them alive when a
// test destroys the editor early.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<FakeEditorServices> services = std::make_shared<FakeEditorServices>();
    std::unique_ptr<Tarneditor> editor;

    explicit Fixture(const QString& content = u"hello world"_qs)
    {
        editor = std::make_unique<Tarneditor>(Tarneditor::Options{.content = content}, services);
    }
    // Reaches through `editor`, so it must not be called once a test has reset that.
    EditorImages* images() const { return editor->editor()->images(); }
    // A picture of the type its name says (JPEG, PNG, GIF), padded to
    // `size`; any other name gets `size` bytes that are no picture.
    QString file(const QString& name, qint64 size = 16) const
    {
        const QString suffix = QFileInfo(name).suffix().toLower();
        QByteArray bytes = suffix == u"png"                        ? testsupport::imageBytes("PNG")
                           : suffix == u"gif"                      ? testsupport::imageBytes("GIF")
                           : suffix == u"jpg" || suffix == u"jpeg" ? testsupport::imageBytes("JPEG")
                                                                   : QByteArray();
        // Adds to the bytes and never cuts them: a picture already longer than `size` is written
        // as it is. The zeros go behind the picture's own data, which leaves it whole, so a tiny
        // picture can stand at the size limit.
        if (bytes.size() < size)
            bytes.append(QByteArray(size - bytes.size(), bytes.isEmpty() ? 'x' : '\0'));
        return textFile(name, bytes);
    }
    QString textFile(const QString& name, const QByteArray& bytes) const
    {
        // The file is closed, and its bytes written out, when `f` goes out of scope, so the path
        // can be read as soon as it is returned.
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    void select(int anchor, int position) { selectRange(editor->editor(), anchor, position); }
    // Hands the data straight to the drop handler, without drag events. The data lives only for
    // this call, while the handler's work may go on after it.
    void drop(const QStringList& paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        images()->handleDrop(&mime);
    }
};

// Builds the "kind:text" form in which the fake notes its toasts.
QString fail(const QString& text)
{
    return u"fail:"_qs + text;
}

} // namespace

class TestEditorImages : public QObject {
    Q_OBJECT

  private slots:
    void pickedFile_data();
    void pickedFile();
    void secondPasteDuringAnUpload();
    void failedUploadThenNext();
    void editorGoneDuringUpload_data();
    void editorGoneDuringUpload();
    void clipboardImage_data();
    void clipboardImage();
    void clipboardImageOffline();
    void drop_data();
    void drop();
    void aFileAPageDoesNotTakeIsRefused_data();
    void aFileAPageDoesNotTakeIsRefused();
    void notAWholeImage_data();
    void notAWholeImage();
    void largePicturesAreTaken_data();
    void largePicturesAreTaken();
    void keys();
    void pickerFilterSpeaksTheInterfaceLanguage_data();
    void pickerFilterSpeaksTheInterfaceLanguage();
};

void TestEditorImages::pickedFile_data()
{
    // The expected messages come from the same source as the shown ones, so the rows hold in
    // whichever language is loaded.
    const UxLocalizations l10n;
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("upload");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("toasts");

    // The space in the name becomes an underscore and the extension is dropped. The space at the
    // end keeps the link apart from the word that follows.
    const QString link = u"![My_cat]("_qs + kAddress + u") "_qs;
    const int address = int(FakeEditorServices::Upload::Address);
    QTest::newRow("name cleaned, link before the selection")
        << u"My cat.png"_qs << qint64(16) << true << address << (u"hello "_qs + link + u"world"_qs)
        << QStringList{u"success:"_qs + l10n.uploadSuccess()};
    // Both the leading space and the "image_picker" prefix must go, which leaves the same link as
    // in the row above.
    QTest::newRow("image_picker removed") << u" image_pickerMy cat.jpeg"_qs << qint64(16) << true
                                          << address << (u"hello "_qs + link + u"world"_qs)
                                          << QStringList{u"success:"_qs + l10n.uploadSuccess()};
    // This row and the next one hold the limit in place: a file of exactly sizeLimit bytes is
    // taken, one more byte is refused.
    QTest::newRow("exactly the limit") << u"My cat.gif"_qs << EditorImages::sizeLimit << true
                                       << address << (u"hello "_qs + link + u"world"_qs)
                                       << QStringList{u"success:"_qs + l10n.uploadSuccess()};
    QTest::newRow("one byte more")
        << u"My cat.png"_qs << EditorImages::sizeLimit + 1 << true << address << u"hello world"_qs
        << QStringList{fail(l10n.imageTooLarge())};
    QTest::newRow("offline") << u"My cat.png"_qs << qint64(16) << false << address
                             << u"hello world"_qs
                             << QStringList{u"info:"_qs + l10n.deviceOffline()};
    // The sixteen bytes are no picture either, yet the message is about the format: the name's
    // extension is judged before the content.
    QTest::newRow("bmp") << u"cat.bmp"_qs << qint64(16) << true << address << u"hello world"_qs
                         << QStringList{fail(l10n.invalidFormat())};
    // An upload that ends without an address counts as failed and shows the same message as one
    // that throws.
    QTest::newRow("no address") << u"cat.png"_qs << qint64(16) << true
                                << int(FakeEditorServices::Upload::Empty) << u"hello world"_qs
                                << QStringList{fail(l10n.uploadFail())};
    QTest::newRow("upload error") << u"cat.png"_qs << qint64(16) << true
                                  << int(FakeEditorServices::Upload::Throw) << u"hello world"_qs
                                  << QStringList{fail(l10n.uploadFail())};
}

void TestEditorImages::pickedFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, connected);
    QFETCH(int, upload);
    QFETCH(QString, text);
    QFETCH(QStringList, toasts);
    Fixture f;
    f.services->connected = connected;
    f.services->upload = FakeEditorServices::Upload(upload);
    f.services->pickedFile = f.file(name, size);
    // The caret is at 6 and the anchor at 11. The link must go before the start of the selection
    // whichever way it was made, and the selected word must survive.
    f.select(11, 6); // "world", right to left
    // Has to be announced before the upload starts. Qt Test also fails the test when the announced
    // message does not come, so this checks that the error is logged.
    if (upload == int(FakeEditorServices::Upload::Throw))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"上传图片出错"_qs));
    QSignalSpy reported(f.editor.get(), &Tarneditor::changed);
    testsupport::waitFor(f.images()->pastedImageFromFile(f.services->pickImageFile(nullptr)));
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(f.services->toasts, toasts);
    // Compared with each other and not with 1, as a file refused early need not show the overlay
    // at all. What matters is that none stays open.
    QCOMPARE(f.services->loadingShown, f.services->loadingDismissed);
    QVERIFY(!f.images()->isUploading());
    if (text != u"hello world") {
        // The caret ends up behind "world", at the end of the text, and not directly behind the
        // link.
        QCOMPARE(f.editor->editor()->textCursor().position(), text.size());
        // The insertion must reach listeners as one change, not as one for each part of the link.
        QCOMPARE(reported.count(), 1);
        QCOMPARE(f.editor->lastText(), text);
    }
}

void TestEditorImages::secondPasteDuringAnUpload()
{
    Fixture f;
    f.services->upload = FakeEditorServices::Upload::Wait;
    const QString first = f.file(u"a.png"_qs);
    // A QCoro task starts running when it is called, so the upload is already under way here,
    // suspended in the fake until released() is emitted.
    QCoro::Task<void> running = f.images()->pastedImageFromFile(first);
    QVERIFY(f.images()->isUploading());
    // Both calls must end at once by themselves: released() has not been emitted yet, so one that
    // queued behind the first upload could not finish here.
    testsupport::waitFor(f.images()->pastedImageFromFile(f.file(u"b.png"_qs)));
    testsupport::waitFor(f.images()->pastedImageFromClipBoard(QImage(4, 4, QImage::Format_RGB32)));
    QCOMPARE(f.services->uploadedPaths, QStringList{first}); // the others are ignored
    QCOMPARE(f.services->loadingShown, 1);
    // The editor stays usable meanwhile; the link goes where the caret is now.
    f.select(0, 0);
    emit f.services->released();
    // The signal only lets the upload go on; the link is certain to be in the text once the whole
    // task has ended.
    testsupport::waitFor(std::move(running));
    QCOMPARE(f.editor->getContent(), u"![a]("_qs + kAddress + u") hello world"_qs);
    QCOMPARE(f.services->loadingDismissed, 1);
}

// A failed upload must clear the mark that one is running. If it stayed set, the second file would
// be ignored just as in the test above, and one path would be recorded in place of two.
void TestEditorImages::failedUploadThenNext()
{
    Fixture f;
    f.services->upload = FakeEditorServices::Upload::Throw;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"上传图片出错"_qs));
    testsupport::waitFor(f.images()->pastedImageFromFile(f.file(u"a.png"_qs)));
    f.services->upload = FakeEditorServices::Upload::Address;
    f.select(0, 0);
    testsupport::waitFor(f.images()->pastedImageFromFile(f.file(u"b.png"_qs)));
    QCOMPARE(f.services->uploadedPaths.size(), 2);
    QVERIFY(f.editor->getContent().startsWith(u"![b]("_qs));
}

void TestEditorImages::editorGoneDuringUpload_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::newRow("a picked file") << false;
    QTest::newRow("pasted image data") << true;
}

void TestEditorImages::editorGoneDuringUpload()
{
    QFETCH(bool, pasted);
    Fixture f;
    f.services->upload = FakeEditorServices::Upload::Wait;
    const QString picked = f.file(u"a.png"_qs);
    QCoro::Task<void> running =
        pasted ? f.images()->pastedImageFromClipBoard(QImage(4, 4, QImage::Format_RGB32))
               : f.images()->pastedImageFromFile(picked);
    // Shows that the upload has been reached, and makes sure the list is not empty before first()
    // is called on it below.
    QCOMPARE(f.services->uploadedPaths.size(), 1);
    // Destroys the editor while its coroutine is suspended. What runs after released() may then no
    // longer touch the editor, its images or its text.
    f.editor.reset();
    // The pasted data's file goes with the editor, though its upload has not
    // ended (and may never, when the program ends now); the writer's own
    // file stays.
    QCOMPARE(QFile::exists(f.services->uploadedPaths.first()), !pasted);
    emit f.services->released();
    testsupport::waitFor(std::move(running));
    QCOMPARE(f.services->loadingDismissed, 1); // the overlay does not stay
    // With no page left to show the link in, neither success nor failure is reported.
    QCOMPARE(f.services->toasts, QStringList());
}

void TestEditorImages::clipboardImage_data()
{
    QTest::addColumn<int>("upload");
    QTest::addColumn<bool>("linked");
    QTest::newRow("uploaded") << int(FakeEditorServices::Upload::Address) << true;
    QTest::newRow("no address") << int(FakeEditorServices::Upload::Empty) << false;
    QTest::newRow("upload error") << int(FakeEditorServices::Upload::Throw) << false;
}

void TestEditorImages::clipboardImage()
{
    QFETCH(int, upload);
    QFETCH(bool, linked);
    Fixture f;
    f.services->upload = FakeEditorServices::Upload(upload);
    // A transparent image, though JPEG has no transparency: it must still be turned into a file
    // that can be uploaded.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    f.select(0, 0);
    if (upload == int(FakeEditorServices::Upload::Throw))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"上传图片出错"_qs));
    testsupport::waitFor(f.images()->pastedImageFromClipBoard(image));
    QCOMPARE(f.services->uploadedPaths.size(), 1);
    // A real JPEG, under a unique name, gone after the upload however it ended.
    QVERIFY(f.services->uploadedBytes.first().startsWith("\xFF\xD8\xFF"));
    QVERIFY(!QFile::exists(f.services->uploadedPaths.first()));
    // The pasted image's link keeps the ".jpg" of its generated name, unlike a picked file, whose
    // extension is left out. The twelve digits are matched by their form, since they differ from
    // run to run.
    static const QRegularExpression link(u"^!\\[image_\\d{12}\\.jpg\\]\\("_qs);
    QCOMPARE(link.match(f.editor->getContent()).hasMatch(), linked);
    if (!linked)
        QCOMPARE(f.editor->getContent(), u"hello world"_qs);
}

void TestEditorImages::clipboardImageOffline()
{
    Fixture f;
    f.services->connected = false;
    // The temporary directory is shared with other programs and earlier runs, so the listing is
    // compared with itself and not with an empty one.
    const QStringList before = QDir::temp().entryList({u"image_*.jpg"_qs});
    testsupport::waitFor(f.images()->pastedImageFromClipBoard(QImage(4, 4, QImage::Format_RGB32)));
    QCOMPARE(QDir::temp().entryList({u"image_*.jpg"_qs}), before); // nothing written
    QCOMPARE(f.services->toasts, QStringList{u"info:"_qs + UxLocalizations().deviceOffline()});
    QCOMPARE(f.services->loadingShown, 0);
}

// A text file replaces the page, so a version of the old text is kept first. A picture only adds a
// link, so it counts one upload and no version.
void TestEditorImages::drop_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("bytes"); // of every file
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<int>("versions"); // kept before the text went

    // Mixes a CR LF, Chinese text and a no-break space: the line break must be normalized and the
    // no-break space must come through.
    const QByteArray utf8 = "line one\r\n\xE4\xB8\xAD\xE6\x96\x87\xC2\xA0x\n";
    const QString utf8Text = u"line one\n中文\u00A0x\n"_qs;
    QTest::newRow("text file") << QStringList{u"a.txt"_qs} << utf8 << utf8Text << 0 << 1;
    QTest::newRow("markdown file") << QStringList{u"a.md"_qs} << utf8 << utf8Text << 0 << 1;
    // Other encodings are read as theirs (see the reader's own test); what
    // is no text, or nothing, leaves the page as it was and says why.
    const QString gb =
        u"第一章　归来\n雨停了，港口的灯一盏一盏亮起来。她站在码头上，看着那艘旧船慢慢靠岸。"_qs;
    QStringEncoder toGb("GB18030");
    QTest::newRow("GB18030") << QStringList{u"a.txt"_qs} << QByteArray(toGb.encode(gb)) << gb << 0
                             << 1;
    // The name says text but the bytes do not, and that is found out before a version is kept: the
    // count stays 0.
    QTest::newRow("no text") << QStringList{u"a.txt"_qs}
                             << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")
                             << u"hello world"_qs << 0 << 0;
    QTest::newRow("empty") << QStringList{u"a.md"_qs} << QByteArray() << u"hello world"_qs << 0
                           << 0;
    // The same good file as in the Markdown row, but the old text cannot be kept. It must then
    // stay on the page, because replacing it would lose it.
    QTest::newRow("version not kept")
        << QStringList{u"a.md"_qs} << utf8 << u"hello world"_qs << 0 << 0;
    QTest::newRow("png image") << QStringList{u"a.png"_qs} << testsupport::imageBytes("PNG")
                               << (u"![a]("_qs + kAddress + u") hello world"_qs) << 1 << 0;
    // Both files get the same bytes. Zero uploads show that the second one is not looked at as a
    // picture.
    QTest::newRow("two files, the first counts")
        << QStringList{u"a.md"_qs, u"b.png"_qs} << utf8 << utf8Text << 0 << 1;
}

void TestEditorImages::drop()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, uploads);
    QFETCH(int, versions);
    // Some rows need a different setup or one more check and are told by their tag, so a row
    // renamed above must be renamed here too.
    const QByteArray tag = QTest::currentDataTag();
    Fixture f;
    f.select(0, 0);
    f.services->keepingFails = tag == "version not kept";
    QStringList paths;
    for (const QString& name : names)
        paths << f.textFile(name, bytes);
    if (tag == "version not kept")
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"drop file error"_qs));
    f.drop(paths);
    // drop() may return before the file has been dealt with, so the results are polled for.
    QTRY_COMPARE(f.services->uploadedPaths.size(), uploads);
    QTRY_COMPARE(f.editor->getContent(), text);
    QCOMPARE(f.editor->lastText(), text);
    // Replacing the whole text must not leave it selected, or the next key would wipe the page.
    QVERIFY(!f.editor->editor()->textCursor().hasSelection());
    QCOMPARE(f.services->versionsKept, versions);
    if (tag == "version not kept")
        QTRY_COMPARE(f.services->toasts, QStringList{fail(UxLocalizations().updateFail())});
    if (tag == "no text")
        QCOMPARE(f.services->toasts, QStringList{fail(UxLocalizations().textFileNotText("a.txt"))});
    if (tag == "empty")
        QCOMPARE(f.services->toasts, QStringList{fail(UxLocalizations().textFileEmpty("a.md"))});
}

// A dropped file that is no text or picture a page takes, or text in an
// encoding that cannot be told, is refused with a message that names it
// and says why, in the interface's language; the page stays as it was.
void TestEditorImages::aFileAPageDoesNotTakeIsRefused_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("text"); // refused as a text that cannot be told
    // A word processor's document is a zip.
    const QByteArray docx = QByteArray::fromHex("504b0304140006000800000021000000000000000000") +
                            QByteArray("[Content_Types].xml");
    // Filled completely by the generator, 512 values of four bytes each. The fixed seed gives the
    // same bytes on every run, so a failure can be repeated.
    QByteArray random(2048, Qt::Uninitialized);
    QRandomGenerator seeded(49);
    seeded.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QStringEncoder toUtf16(QStringConverter::Utf16LE);
    // The encoder writes no byte order mark unless asked to, which is just the case this row
    // needs.
    const QByteArray unmarked = toUtf16.encode(u"第一章　归来\nThe rain stopped. 🌊\n"_qs);
    for (const char* language : {"en", "zh"}) {
        QTest::addRow("%s: a Word file", language)
            << language << u"第一章.docx"_qs << docx << false;
        QTest::addRow("%s: random bytes", language)
            << language << u"noise.bin"_qs << random << false;
        QTest::addRow("%s: UTF-16 without its mark", language)
            << language << u"notes.txt"_qs << unmarked << true;
    }
    // A whole and valid picture, refused because its type is not one a page takes.
    QTest::newRow("en: a BMP picture")
        << "en" << u"a.bmp"_qs << testsupport::imageBytes("BMP") << false;
    QTest::newRow("en: a PDF") << "en" << u"a.pdf"_qs << QByteArray("%PDF-1.4\n") << false;
    // The content is plain readable text; without an extension the file is still refused.
    QTest::newRow("en: no extension") << "en" << u"README"_qs << QByteArray("notes\n") << false;
}

void TestEditorImages::aFileAPageDoesNotTakeIsRefused()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    const QString before = UxLocalizations::currentLocaleName();
    // The language is shared by the whole process. The guard puts it back even when a comparison
    // fails, since QCOMPARE then returns from the function at once.
    const auto restore = qScopeGuard([&] {
        UxLocalizations::load(before.startsWith(u"en") ? UxLocale{"en", {}, "US"}
                                                       : UxLocale{"zh", {}, "CN"});
    });
    UxLocalizations::load(language == u"en" ? UxLocale{"en", {}, "US"} : UxLocale{"zh", {}, "CN"});
    Fixture f;
    f.select(5, 5);
    f.drop({f.textFile(name, bytes)});
    // Made after the language is loaded, so the expected message is in the language of the row.
    const UxLocalizations l10n;
    QTRY_COMPARE(f.services->toasts, QStringList{fail(text ? l10n.textFileUnmarkedUtf16(name)
                                                           : l10n.droppedFileNotTaken(name))});
    // The comparison above would also hold if the message left the name out on both sides, so the
    // name is looked for separately.
    QVERIFY(f.services->toasts.first().contains(name));
    QCOMPARE(f.editor->getContent(), u"hello world"_qs);
    QVERIFY(f.services->uploadedPaths.isEmpty());
    QCOMPARE(f.services->versionsKept, 0);
    QCOMPARE(f.services->loadingShown, 0);
}

// A file whose name says picture but whose content is none, or only part of
// one, is refused before anything is uploaded or inserted, however it comes.
void TestEditorImages::notAWholeImage_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // Two reasons are told apart: content that is no picture at all, an empty file included, and
    // content that begins as one but ends too soon.
    const UxLocalizations l10n;
    const QByteArray text = "just my notes, not a picture\n";
    const QByteArray cutJpeg = testsupport::cutShort(testsupport::imageBytes("JPEG"));
    // The three ways in must give the same answer, so each case is run through all of them.
    for (const char* way : {"picked", "pasted", "dropped"}) {
        QTest::addRow("%s: text named png", way)
            << way << u"notes.png"_qs << text << l10n.pictureNotAnImage();
        QTest::addRow("%s: cut jpeg", way)
            << way << u"photo.jpg"_qs << cutJpeg << l10n.pictureDamaged();
        QTest::addRow("%s: cut gif", way)
            << way << u"anim.gif"_qs << testsupport::cutShort(testsupport::imageBytes("GIF"))
            << l10n.pictureDamaged();
        QTest::addRow("%s: empty png", way)
            << way << u"blank.png"_qs << QByteArray() << l10n.pictureNotAnImage();
    }
    // A real picture under a false name: being an image is not enough, it must be one of the types
    // a page takes.
    QTest::newRow("picked: a bmp named png")
        << "picked" << u"a.png"_qs << testsupport::imageBytes("BMP") << l10n.pictureNotAnImage();
}

void TestEditorImages::notAWholeImage()
{
    QFETCH(QString, way);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    Fixture f;
    f.select(5, 5);
    const QString path = f.textFile(name, bytes);
    if (way == u"picked") {
        f.services->pickedFile = path;
        // Goes through the shortcut, so the editor itself asks the services for a file and gets
        // `pickedFile`.
        QTest::keyClick(f.editor->editor(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    } else if (way == u"pasted") {
        // On the heap because the clipboard takes ownership of the data; it must not be deleted
        // here.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        QGuiApplication::clipboard()->setMimeData(mime);
        f.images()->handlePasted();
    } else {
        f.drop({path});
    }
    QTRY_COMPARE(f.services->toasts, QStringList{fail(why)});
    QVERIFY(f.services->uploadedPaths.isEmpty());
    QCOMPARE(f.services->loadingShown, 0);
    QCOMPARE(f.editor->getContent(), u"hello world"_qs);
    // A refusal must not leave the editor marked as uploading, or the next picture would be
    // ignored.
    QVERIFY(!f.images()->isUploading());
}

void TestEditorImages::largePicturesAreTaken_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << QByteArray("JPEG");
    QTest::newRow("PNG") << QByteArray("PNG");
}

// A camera's photo of 80 megapixels goes up as it is: it is checked at a
// size a check can afford, never decoded whole (which Qt's allocation limit,
// lowered here to 32 MB, would refuse).
void TestEditorImages::largePicturesAreTaken()
{
    QFETCH(QByteArray, format);
    // Static, so the directory and the large files in it are shared by the rows and last until the
    // program ends.
    static QTemporaryDir pictures;
    const QString path = testsupport::largePicture(pictures.path(), format);
    QVERIFY(!path.isEmpty());
    // A file over the limit would be refused for its size, and the test would say nothing about
    // how the picture is checked.
    QVERIFY(QFileInfo(path).size() <= EditorImages::sizeLimit);
    Fixture f;
    f.select(0, 0);
    // Set after the picture has been made, so that it bears on the check alone. Decoded whole at
    // four bytes a pixel, 80 megapixels would take 320 MB, ten times what is allowed here.
    const testsupport::AllocationLimit limit(32);
    testsupport::waitFor(f.images()->pastedImageFromFile(path));
    QCOMPARE(f.services->toasts, QStringList{u"success:"_qs + UxLocalizations().uploadSuccess()});
    // The path is the writer's own file, not that of a smaller or re-encoded copy.
    QCOMPARE(f.services->uploadedPaths, QStringList{path});
    QCOMPARE(f.editor->getContent(), u"![large-photo]("_qs + kAddress + u") hello world"_qs);
}

// Three pictures go into one page through the keyboard, so the upload counts run 1, 2, 3 and each
// link adds to the text left by the step before.
void TestEditorImages::keys()
{
    Fixture f;
    f.select(0, 0);
    f.services->pickedFile = f.file(u"picked.png"_qs);
    QTest::keyClick(f.editor->editor(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(f.services->uploadedPaths, QStringList{f.services->pickedFile});
    // The link must be in before the next paste, because a paste during a running upload is
    // ignored.
    QTRY_VERIFY(f.editor->getContent().startsWith(u"![picked]("_qs));

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    QTest::keyClick(f.editor->editor(), Qt::Key_V, Qt::ControlModifier);
    // The same Ctrl+V serves image data here and a copied file below; what lies on the clipboard
    // decides.
    QTRY_COMPARE(f.services->uploadedPaths.size(), 2);
    QTRY_VERIFY(f.editor->getContent().contains(u"![image_"_qs));

    // A copied file is uploaded; its address is not pasted as text.
    const QString copied = f.file(u"copied.png"_qs);
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(copied)});
    QGuiApplication::clipboard()->setMimeData(mime);
    // Taken once the second link has arrived, so the text is settled and the third link can be
    // expected exactly in front of it.
    const QString before = f.editor->getContent();
    f.select(0, 0);
    QTest::keyClick(f.editor->editor(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(f.services->uploadedPaths.size(), 3);
    QCOMPARE(f.services->uploadedPaths.last(), copied);
    QTRY_COMPARE(f.editor->getContent(), u"![copied]("_qs + kAddress + u") "_qs + before);
}

void TestEditorImages::pickerFilterSpeaksTheInterfaceLanguage_data()
{
    QTest::addColumn<UxLocale>("locale");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Chinese") << UxLocale{"zh", {}, "CN"} << u"图片 (*.jpg *.png *.gif *.jpeg)"_qs;
    QTest::newRow("English") << UxLocale{"en", {}, "US"}
                             << u"images (*.jpg *.png *.gif *.jpeg)"_qs;
}

// The picker's group is named in the interface's language, as every other
// text the writer reads.
void TestEditorImages::pickerFilterSpeaksTheInterfaceLanguage()
{
    QFETCH(UxLocale, locale);
    QFETCH(QString, filter);
    const QString before = UxLocalizations::currentLocaleName();
    UxLocalizations::load(locale);
    const QString shown = EditorServices::imageFilter();
    // The language is put back before the comparison, which would return early on a failure and
    // leave the later tests in the wrong language.
    UxLocalizations::load(before.startsWith(u"en") ? UxLocale{"en", {}, "US"}
                                                   : UxLocale{"zh", {}, "CN"});
    QCOMPARE(shown, filter);
}

// The editor is a widget and the tests use the clipboard, so a full application object is needed,
// not just a core one.
QTEST_MAIN(TestEditorImages)
#include "tst_editor_images.moc"
