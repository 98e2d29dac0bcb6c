// Zen mode's typewriter scrolling with its glide running, as on a writer's
// screen: the other zen tests end every animation at once.
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/widgets/dialog/dialog_host.h"
#include "fake_editor_services.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

class TestZenTypewriter : public QObject {
    Q_OBJECT

  private slots:
    // A long page is laid out a piece at a time while the column glides to
    // its end: the glide still ends with the caret's line at the middle, and
    // the keys typed there write at the middle, not on the bottom edge.
    void aLongPageEndsAtTheMiddle()
    {
        QWidget window;
        window.resize(900, 640);
        DialogHost host(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList paragraphs;
        for (int i = 0; i < 3000; ++i)
            paragraphs << QStringLiteral("Paragraph %1 of a long page, long enough to wrap once "
                                         "or twice in the column, and then some more words.")
                              .arg(i);
        ZenModePanel* panel =
            ZenModePanel::open({.content = paragraphs.join(u'\n'),
                                .services = std::make_shared<FakeEditorServices>()});
        QVERIFY(panel);
        TarneditorBody* field = panel->editor()->editor();
        const auto offMiddle = [panel, field] {
            const QPoint centre = field->viewport()->mapTo(panel, field->cursorRect().center());
            return std::abs(centre.y() - panel->height() / 2);
        };
        const int line = field->cursorRect().height();
        QTRY_VERIFY2_WITH_TIMEOUT(offMiddle() <= line, qPrintable(QString::number(offMiddle())),
                                  30000);
        QTest::keyClicks(field, QStringLiteral("XYZ"));
        QTRY_VERIFY2_WITH_TIMEOUT(offMiddle() <= line, qPrintable(QString::number(offMiddle())),
                                  30000);
        QCOMPARE(panel->editor()->getContent().right(4), QStringLiteral(".XYZ"));
    }
};

int main(int argc, char** argv)
{
    // Motion on: the glide is what this test is about.
    qputenv("PENMOOR_MOTION_SCALE", "1");
    QApplication app(argc, argv);
    TestZenTypewriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zen_typewriter.moc"
