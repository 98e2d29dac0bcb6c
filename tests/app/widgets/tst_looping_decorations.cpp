// The looping decorations with motion on: they run while their window shows
// and stop, costing nothing, while it is hidden or minimised (a minimised
// window keeps its widgets "visible").
#include "app/widgets/controls/animated_background.h"
#include "app/widgets/painting/loop_animation.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

#include <functional>

using IsRunning = std::function<bool()>;
using Decoration = std::function<IsRunning(QWidget* window)>;
// The decoration factories travel through the data table as QVariant values, so this std::function
// type has to be known to the meta-type system before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Decoration)

class TestLoopingDecorations : public QObject {
    Q_OBJECT

  private slots:
    // A row is a factory: it builds a decoration inside the given window and hands back a closure
    // that asks whether it runs. The closures hold raw pointers to objects parented, directly or
    // through a control, to that window, so they are valid only while it lives.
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
        // Built but not yet shown, so a decoration that started in its constructor would fail
        // here.
        QVERIFY(!isRunning());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(isRunning());

        // From here on the state is read straight after each call, without waiting: stopping and
        // starting must be done by the time the window call returns.
        window.showMinimized();
        QVERIFY(!isRunning());
        window.showNormal();
        QVERIFY(isRunning());

        window.hide();
        QVERIFY(!isRunning());
        window.show();
        QVERIFY(isRunning());
    }

    // A picture of the background repaints only the strips its waves' edges
    // cross: every pixel that differs between two phases lies in them, or a
    // trail of the old edge would stay behind.
    void aPictureRepaintsEveryPixelThatChanged_data()
    {
        QTest::addColumn<qreal>("step"); // of the phase, in radians
        QTest::newRow("one picture apart") << 0.13;
        QTest::newRow("a stall of a second") << 1.3;
        QTest::newRow("a half round") << M_PI;
    }
    void aPictureRepaintsEveryPixelThatChanged()
    {
        QFETCH(qreal, step);
        const QSize size(1022, 640);
        const QList<AnimatedWave> waves{AnimatedWave(180, 0.8, 0), AnimatedWave(120, 0.7, M_PI),
                                        AnimatedWave(220, 1.0, M_PI / 2)};
        // Paints the waves as bands standing on the bottom edge: the one 180 high is moved down by
        // 640 - 180 = 460. Two pictures differ only through their phases, since size, fill and
        // waves are fixed.
        auto picture = [&](const QList<qreal>& values) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor(0x70C1B3));
            QPainter painter(&image);
            for (qsizetype i = 0; i < waves.size(); ++i) {
                const int h = int(waves[i].height());
                painter.save();
                painter.translate(0, size.height() - h);
                CurvePainter::paint(painter, QSizeF(size.width(), h), values[i]);
                painter.restore();
            }
            return image;
        };
        // Nine starting phases, 0 to 5.6, spread the check over a whole round.
        for (qreal start = 0; start < 2 * M_PI; start += 0.7) {
            QList<qreal> before, after;
            // The waves get different phases and different steps, so they don't move in unison:
            // with a step of 0.13 they advance by 0.13, 0.156 and 0.182.
            for (qsizetype i = 0; i < waves.size(); ++i) {
                before << start + i;
                after << start + i + step * (1 + 0.2 * i);
            }
            const QImage a = picture(before);
            const QImage b = picture(after);
            const QRegion strips = AnimatedBackground::changedStrips(size, waves, before, after);
            // The check goes one way: a changed pixel outside the strips fails, while strips
            // larger than needed pass. The first miss ends the test.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y) && !strips.contains(QPoint(x, y)))
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) changed outside the strips")
                                             .arg(x)
                                             .arg(y)));
        }
    }
};

// Written out instead of QTEST_MAIN so that the environment variable is set before the application
// and any decoration exist.
int main(int argc, char** argv)
{
    // Motion on: with it off the decorations never start.
    qputenv("PENMOOR_MOTION_SCALE", "1");
    QApplication app(argc, argv);
    TestLoopingDecorations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looping_decorations.moc"
