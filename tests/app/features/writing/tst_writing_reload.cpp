#include "writing_screen_fixture.h"

#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/l10n/ux_localizations.h"
#include "support/task_wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

using testsupport::SyncedScreen;
using testsupport::typeOnWindow;

namespace {

// Keys handed to the window as the window system does: each goes to
// whatever has the focus when the event loop comes to it.
void postKeys(HostWindow& host, const QString& keys)
{
    for (const QChar key : keys) {
        int code = 0;
        if (key == u' ')
            code = Qt::Key_Space;
        else if (key >= u'a' && key <= u'z')
            code = Qt::Key_A + (key.unicode() - u'a');
        else if (key >= u'0' && key <= u'9')
            code = Qt::Key_0 + (key.unicode() - u'0');
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(host.window->windowHandle(),
                                        new QKeyEvent(type, code, Qt::NoModifier, QString(key)));
    }
}

int occurrences(const QString& text, const QString& word)
{
    return int(text.count(word));
}

} // namespace

class TestWritingReload : public QObject {
    Q_OBJECT

  private slots:
    void keysAtEveryWaitOfAReloadLandOnce_data();
    void keysAtEveryWaitOfAReloadLandOnce();
};

void TestWritingReload::keysAtEveryWaitOfAReloadLandOnce_data()
{
    QTest::addColumn<QString>("field");
    // When the keys come: typed while the reload waits for the store; handed
    // over as the store answers (they reach the window after it); handed
    // over as the editor's text changes; typed once the page shows; typed
    // while the store is read and stored (a save) before it answers.
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("title");

    // The other machine wrote before and after the words here, in letters
    // that every word shares.
    const QString withKeys = u"b0041 a0 a0041 a0042 b0021"_qs;
    const QString without = u"b0041 a0 a0041 b0021"_qs;
    for (const char* when :
         {"while the store is read", "as the store answers", "as the editor changes",
          "once the page shows", "stored while the store is read"}) {
        QTest::addRow("the page's text, keys %s", when)
            << "editor" << when << withKeys << u"a0 A b4"_qs;
        QTest::addRow("the title, keys %s", when) << "title" << when << without << u"a0 A a4 b4"_qs;
    }
}

// A sync that reloads the open page, with the writer's keys coming at every
// point where the reload waits, before and after each of its steps: every
// key lands once, where it was typed, every word of the other machine is
// there once, and the keys stay in the field they were typed into, which is
// the same field as before the reload.
void TestWritingReload::keysAtEveryWaitOfAReloadLandOnce()
{
    QFETCH(QString, field);
    QFETCH(QString, when);
    QFETCH(QString, content);
    QFETCH(QString, title);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    typeOnWindow(s.host, " a0041");
    QVERIFY(s.settle());
    QCOMPARE(s.f.page("A")->content, u"a0 a0041");
    Tarneditor* const editor = s.screen->editor();
    QTextEdit* const text = s.editor();
    QLineEdit* const titleField = s.screen->titleField();
    if (field == u"title") {
        titleField->setFocus();
        titleField->end(false);
    }
    QWidget* const typing =
        field == u"title" ? static_cast<QWidget*>(titleField) : static_cast<QWidget*>(text);
    QCOMPARE(QApplication::focusWidget(), typing);
    const QString keys = field == u"title" ? u" a4"_qs : u" a0042"_qs;
    const auto typed = [&] {
        const QString shown = field == u"title" ? titleField->text() : text->toPlainText();
        return shown.contains(keys);
    };
    // Only what stores the page on purpose does so, never a pause.
    s.holdSaves();

    const bool held = when.contains(u"while the store is read") || when == u"as the store answers";
    if (held)
        s.remote.readsBeforeHold = 0;
    QMetaObject::Connection posting;
    if (when == u"as the editor changes")
        posting = QObject::connect(text->document(), &QTextDocument::contentsChange, text,
                                   [&](int, int, int) {
                                       QObject::disconnect(posting);
                                       postKeys(s.host, keys);
                                   });
    s.pull("A", u"b0041 a0 a0041 b0021"_qs, u"a0 A b4"_qs);
    s.applied({"A"});
    if (held) {
        QTRY_COMPARE(s.remote.readGate.waiting(), size_t(1));
        postKeys(s.host, keys);
        if (when != u"as the store answers") {
            QTRY_VERIFY(typed());
            if (when.startsWith(u"stored"))
                testsupport::waitFor(s.writing.flushPendingSave());
        }
        s.remote.readGate.open();
    }
    if (when == u"once the page shows") {
        QTRY_COMPARE(text->toPlainText(), u"b0041 a0 a0041 b0021"_qs);
        postKeys(s.host, keys);
    }
    QTRY_VERIFY(typed());
    testsupport::waitFor(s.writing.flushPendingSave());
    QVERIFY(s.settle());

    QCOMPARE(text->toPlainText(), content);
    QCOMPARE(titleField->text(), title);
    QCOMPARE(s.screen->editor(), editor);
    QCOMPARE(s.editor(), text);
    QCOMPARE(QApplication::focusWidget(), typing);
    for (const QString& word : {u"b0041"_qs, u"a0041"_qs, u"a0042"_qs, u"b0021"_qs})
        QVERIFY2(occurrences(text->toPlainText(), word) <= 1, qPrintable(word));
    QCOMPARE(s.f.page("A")->content, content);
    QCOMPARE(s.f.page("A")->title, title);
    // Only words came in: nothing shown went, nothing to tell.
    QCOMPARE(s.toasts, QStringList());
}

QTEST_MAIN(TestWritingReload)
#include "tst_writing_reload.moc"
