/*
 * Drives the small controls and the application-wide theme and locale as a user or a screen reader
 * would, then reads back colours, texts, geometry and accessibility states. Some tests work on
 * shown windows with real events, others call the static calculations (wave rounds, curve paths,
 * background colours) directly. Theme and locale are shared by the whole process and outlive a
 * test, so a test that depends on one sets it first. Data rows hold the inputs and expected
 * results for the test function of the same name.
 */
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/controls/animated_background.h"
#include "app/widgets/controls/animated_wave.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/controls/side_tab_view.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/legal_dialogs.h"
#include "app/widgets/dialog/legal_texts.h"
#include "app/widgets/theme/current_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>

class TestSmallControls : public QObject {
    Q_OBJECT

  private slots:
    void themeIsAppliedAndReappliedOnChange()
    {
        // The spy is made before the first change, so its count covers the calls below. The first
        // one counts only if the theme was not dark already.
        QSignalSpy changed(CurrentTheme::instance(), &CurrentTheme::changed);
        CurrentTheme::set(ThemeTokens::dark());
        QCOMPARE(qApp->palette().color(QPalette::Window), ThemeTokens::dark().background);
        QVERIFY(qApp->styleSheet().contains("QScrollBar:vertical { width: 5px;"));
        QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        // Setting the theme that is already in force emits nothing: the count stays at 1 here and
        // reaches 2 only with the light theme.
        CurrentTheme::set(ThemeTokens::dark());
        QCOMPARE(changed.count(), 1);
        CurrentTheme::set(ThemeTokens::light());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(qApp->palette().color(QPalette::Window), ThemeTokens::light().background);
        QCOMPARE(CurrentTheme::tokens(), ThemeTokens::light());
    }

    // What the user sees of a tooltip: a dark bubble with light text in the
    // dark theme (a white one glares there), as the light theme has.
    void tooltipsFollowTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tooltipsFollowTheTheme()
    {
        QFETCH(bool, dark);
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("Toggle Side Menu"),
                           &anchor);
        // Qt's tooltip label is a private class, so it is looked for by class name among the
        // top-level widgets. It may appear a little after showText, hence the retries; the
        // assignment inside the condition leaves the found label in tip.
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    return w;
            return static_cast<QWidget*>(nullptr);
        }()));
        const QImage picture = tip->grab().toImage();
        // Inside the rim, in the padding left of the text.
        const QColor background = picture.pixelColor(3, picture.height() / 2);
        // Holds in both themes: the bubble is dark in the light theme too.
        QVERIFY2(background.lightnessF() < 0.45, qPrintable(background.name()));
        // The text reads light on it.
        float lightest = 0;
        // The sampled background is below 0.45, so a pixel above 0.7 shows that something much
        // lighter, the text, is drawn on it. Taking the maximum spares the test from knowing where
        // the glyphs lie.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                lightest = std::max(lightest, picture.pixelColor(x, y).lightnessF());
        QVERIFY(lightest > 0.7);
        QToolTip::hideText();
        // The theme belongs to the application, so light is put back for the tests that follow.
        CurrentTheme::set(ThemeTokens::light());
    }

    void wordCountShowsTheCountOfTheLastText()
    {
        WordCountText count(12);
        QCOMPARE(count.count(), 12);
        // The text replaces the count given at construction. Just a positive number is asked for
        // here; the exact result is checked for the null string, which must give 0 and not keep
        // the former count.
        count.updateWordCount("one two three");
        QVERIFY(count.count() > 0);
        count.updateWordCount(QString());
        QCOMPARE(count.count(), 0);
        // Read as words, not as a bare number.
        QCOMPARE(count.accessibleName(), UxLocalizations().wordCountName() + QStringLiteral(": 0"));
    }

    void wheelStepsGoFurtherAndStopAtTheEnds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta"); // one notch is 120
        QTest::addColumn<int>("expected");
        // The scroll bar's single step is set to 20 in the test, so this is what one notch scrolls
        // by itself. With 3 lines a notch it is 60, and the controller's extra 100 makes 160: 0
        // goes to 160, 950 would reach 1110 and stops at 1000, and 50 would reach -110 and stops
        // at 0.
        const int ordinary = QApplication::wheelScrollLines() * 20;
        QTest::newRow("down from the top") << 0 << -120 << ordinary + 100;
        QTest::newRow("down near the end") << 950 << -120 << 1000;
        QTest::newRow("up near the start") << 50 << 120 << 0;
    }
    void wheelStepsGoFurtherAndStopAtTheEnds()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        QScrollArea area;
        auto* content = new QLabel("tall");
        content->setFixedSize(100, 1200);
        area.setWidget(content);
        area.resize(120, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        new AdjustableScrollController(&area);
        QScrollBar* bar = area.verticalScrollBar();
        // Step and range are set once the area is shown, because its layout works out a range from
        // the content and the viewport. Fixed values keep the expected numbers free of frame
        // widths and style.
        bar->setSingleStep(20);
        bar->setRange(0, 1000);
        bar->setValue(start); // the program's own scrolling goes as asked
        QCOMPARE(bar->value(), start);
        // A plain mouse wheel: the pixel delta is null and the angle delta carries the notch. It
        // goes to the viewport, where a scroll area takes its wheel events.
        QWheelEvent wheel(QPointF(10, 10), area.mapToGlobal(QPoint(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &wheel);
        QCOMPARE(bar->value(), expected);
    }

    void waveRoundsFollowTheirSpeed_data()
    {
        QTest::addColumn<qreal>("speed");
        QTest::addColumn<int>("ms");
        // A round lasts 5000 ms divided by the speed, to the nearest millisecond: 5000 / 0.8 =
        // 6250, and 5000 / 0.7 = 7142.86 gives 7143, so cutting off the fraction would fail.
        QTest::newRow("0.8") << 0.8 << 6250;
        QTest::newRow("0.7") << 0.7 << 7143;
        QTest::newRow("1.0") << 1.0 << 5000;
    }
    void waveRoundsFollowTheirSpeed()
    {
        QFETCH(qreal, speed);
        QFETCH(int, ms);
        QCOMPARE(AnimatedWave::roundMs(speed), ms);
    }

    void curveStartsAndEndsOnItsSine()
    {
        // At phase 0 the sine is 0 at the left edge, which puts the first point at half the
        // height, 50 of 100. The shape is the area under the curve: a point just above the bottom
        // is inside it, one just below the top is outside.
        const QPainterPath path = CurvePainter::path(QSizeF(200, 100), 0);
        QCOMPARE(path.elementAt(0).x, 0.0);
        QCOMPARE(path.elementAt(0).y, 50.0);
        QVERIFY(path.contains(QPointF(100, 99)));
        QVERIFY(!path.contains(QPointF(100, 2)));
    }

    void backgroundColoursOverTheRun_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("topChanges");
        QTest::newRow("light") << false << true;
        QTest::newRow("dark: only the bottom changes") << true << false;
    }
    void backgroundColoursOverTheRun()
    {
        QFETCH(bool, dark);
        QFETCH(bool, topChanges);
        const ThemeTokens t = dark ? ThemeTokens::dark() : ThemeTokens::light();
        // Samples at 0, 3 and 5 seconds split the run in two: the top colour may change in the
        // first part, the bottom colour changes in the second.
        const auto start = AnimatedBackground::colorsAt(0, t);
        const auto middle = AnimatedBackground::colorsAt(3, t);
        const auto end = AnimatedBackground::colorsAt(5, t);
        // Compared with the row's flag rather than just verified, so the dark theme's top has to
        // stay the same.
        QCOMPARE(start.first != middle.first, topChanges);
        QCOMPARE(middle.first, end.first);     // the top holds after 3 s
        QCOMPARE(start.second, middle.second); // the bottom holds until 3 s
        QVERIFY(middle.second != end.second);
        // The run ends exactly on the gradient's fourth colour, not merely near it.
        QCOMPARE(end.second, t.backgroundGradient[3]);
    }

    void listShimmerRowsHaveRandomLengthsInTheirRange()
    {
        ListShimmer list(500, 16, 10);
        const auto rows = list.findChildren<StyledShimmer*>();
        QCOMPARE(rows.size(), 10);
        for (StyledShimmer* row : rows) {
            QCOMPARE(row->height(), 16);
            // The rows are at least half of the 500 and at most 495 wide, in steps of 5, a
            // hundredth of it. The lengths are random, so just the bounds and the step can be
            // checked.
            QVERIFY(row->width() >= 250 && row->width() <= 495);
            QCOMPARE(row->width() % 5, 0);
        }
        QCOMPARE(StyledShimmer::round()->size(), QSize(16, 16));
    }

    void emptyPlaceholderShowsItsText()
    {
        // English is loaded here because the locale is shared and another test may have left a
        // different one.
        UxLocalizations::load(UxLocale{"en", {}, "US"});
        EmptyDataPlaceHolder placeholder;
        QCOMPARE(placeholder.findChild<QLabel*>("emptyData")->text(),
                 UxLocalizations().emptyData());
    }

    void legalTextsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("English") << "en" << false;
        QTest::newRow("Chinese") << "zh" << true;
    }
    void legalTextsFollowTheLocale()
    {
        QFETCH(QString, language);
        QFETCH(bool, chinese);
        // The locale is loaded before the dialogs are built, so that they are made with the row's
        // language.
        UxLocalizations::load(UxLocale{language, {}, language == "zh" ? "CN" : "US"});
        TOSDialog terms;
        PrivacyDialog privacy;
        QCOMPARE(LegalTextDialog::showsChinese(), chinese);
        const QString termsText = terms.findChild<QTextBrowser*>()->toPlainText();
        const QString privacyText = privacy.findChild<QTextBrowser*>()->toPlainText();
        // Checked both ways: the Chinese title must be in the Chinese text and must not turn up in
        // the English one.
        QCOMPARE(termsText.contains("服务条款"), chinese);
        QCOMPARE(privacyText.contains("隐私政策"), chinese);
        QCOMPARE(terms.windowTitle(), UxLocalizations().termsOfService());
        // Links show but lead nowhere.
        QVERIFY(!terms.findChild<QTextBrowser*>()->openLinks());
    }

    // The left-edge tabs: a click, the arrows (round at either end) and a
    // screen reader's press each show one page; a reader sees a page tab
    // list of page tabs, the chosen one selected.
    void sideTabsShowOnePageAtATime()
    {
        SideTabView view;
        const QStringList captions{u"One"_qs, u"Two"_qs, u"Three"_qs};
        for (const QString& caption : captions) {
            auto* page = new QWidget;
            new QLabel(caption, page);
            view.addTab(Icons::Glyph::info, caption, page);
        }
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Made after the tabs are added, so that whatever the first selection emits is not
        // counted.
        QSignalSpy changes(&view, &SideTabView::currentChanged);
        // Asks the pages themselves instead of trusting currentIndex, so two pages showing at
        // once, or none, would be noticed.
        const auto shown = [&] {
            QStringList visible;
            for (int i = 0; i < view.count(); ++i)
                if (view.page(i)->isVisible())
                    visible << captions[i];
            return visible;
        };
        QCOMPARE(shown(), QStringList{u"One"_qs});

        QTest::mouseClick(view.tab(2), Qt::LeftButton);
        QCOMPARE(view.currentIndex(), 2);
        QCOMPARE(shown(), QStringList{u"Three"_qs});
        // Down on the last tab goes round to the first, and Up from there goes back to the last.
        view.tab(2)->setFocus();
        QTest::keyClick(view.tab(2), Qt::Key_Down);
        QCOMPARE(view.currentIndex(), 0);
        // The focus has to move along with the choice, or a user's next arrow key would still go
        // to the old tab.
        QVERIFY(view.tab(0)->hasFocus());
        QTest::keyClick(view.tab(0), Qt::Key_Up);
        QCOMPARE(view.currentIndex(), 2);
        // One each for the click, the Down and the Up.
        QCOMPARE(changes.size(), 3);
        // Choosing the tab shown changes nothing.
        QTest::mouseClick(view.tab(2), Qt::LeftButton);
        QCOMPARE(changes.size(), 3);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.tabBar());
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QAccessibleInterface* two = QAccessible::queryAccessibleInterface(view.tab(1));
        QCOMPARE(two->role(), QAccessible::PageTab);
        QCOMPARE(two->text(QAccessible::Name), u"Two");
        QVERIFY(!two->state().selected);
        // The press goes through the accessibility interface, with no mouse or key event, and must
        // choose the tab as a click does. The same interface is asked again afterwards, so its
        // state has to be live and not a copy from when it was fetched.
        two->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(view.currentIndex(), 1);
        QVERIFY(two->state().selected);
        QCOMPARE(QAccessible::queryAccessibleInterface(view.page(1))->role(),
                 QAccessible::PropertyPage);
        QCOMPARE(shown(), QStringList{u"Two"_qs});

        // A new caption must reach both the drawn text and the name a screen reader gets from the
        // interface it already holds.
        view.setTabText(1, u"Deux"_qs);
        QCOMPARE(two->text(QAccessible::Name), u"Deux");
        QCOMPARE(view.tab(1)->text(), u"Deux");
    }
};

QTEST_MAIN(TestSmallControls)
#include "tst_small_controls.moc"
