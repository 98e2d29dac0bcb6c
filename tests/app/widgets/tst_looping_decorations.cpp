// The looping decorations with motion on: they run while their window shows
// and stop, costing nothing, while it is hidden or minimised (a minimised
// window keeps its widgets "visible").
#include "app/widgets/controls/animated_background.h"
#include "app/widgets/painting/loop_animation.h"

#include <QApplication>
#include <QTest>

#include <functional>

using IsRunning = std::function<bool()>;
using Decoration = std::function<IsRunning(QWidget* window)>;
Q_DECLARE_METATYPE(Decoration)

class TestLoopingDecorations : public QObject {
    Q_OBJECT

  private slots:
    void runOnlyWhileTheWindowShows_data()
    {
        QTest::addColumn<Decoration>("decoration");
        QTest::newRow("animated background") << Decoration([](QWidget* window) -> IsRunning {
            auto* background = new AnimatedBackground(window);
            background->addWave(AnimatedWave(120, 0.7, 0));
            background->setGeometry(window->rect());
            return [background] { return background->isRunning(); };
        });
        QTest::newRow("loop of a control") << Decoration([](QWidget* window) -> IsRunning {
            auto* control = new QWidget(window);
            auto* loop = new LoopAnimation(control, 1000);
            return [loop] { return loop->isRunning(); };
        });
    }
    void runOnlyWhileTheWindowShows()
    {
        QFETCH(Decoration, decoration);
        QWidget window;
        window.resize(400, 300);
        const IsRunning isRunning = decoration(&window);
        QVERIFY(!isRunning());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(isRunning());

        window.showMinimized();
        QVERIFY(!isRunning());
        window.showNormal();
        QVERIFY(isRunning());

        window.hide();
        QVERIFY(!isRunning());
        window.show();
        QVERIFY(isRunning());
    }
};

int main(int argc, char** argv)
{
    // Motion on: with it off the decorations never start.
    qputenv("PENMOOR_MOTION_SCALE", "1");
    QApplication app(argc, argv);
    TestLoopingDecorations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looping_decorations.moc"
