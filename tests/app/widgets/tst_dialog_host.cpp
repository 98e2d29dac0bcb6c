/*
 * Opens dialogs, the loading cover and toasts over a window and checks what lies on top, what a
 * click or key closes and where the focus goes afterwards. Tests open things through the static
 * calls of StyledDialog, StyledLoading and StyledToast, which are given no host, so a HostWindow
 * has to exist first; the results are read from its host. In layers() the front is the lowest
 * dialog and the back the top one. The loading cover is not counted there and has its own
 * isLoadingShown(). Loading and toasts appear on a later turn of the event loop, so tests wait for
 * them.
 */
#include "host_window.h"

#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>

namespace {

// A framed dialog holding one text field.
QWidget* framedDialog(const QString& title)
{
    auto* field = new QLineEdit;
    // Named after the title so that a test can tell which dialog has the focus: "menu" gives
    // "menuField".
    field->setObjectName(title + QStringLiteral("Field"));
    // The title comes back as the view's windowTitle(), by which the tests tell which dialog is
    // left.
    return new StyledDialog(title, field);
}

} // namespace

class TestDialogHost : public QObject {
    Q_OBJECT

  private slots:
    void stackedDialogsCloseTopFirst_data()
    {
        // Each row is one way of closing, and each must close one dialog at a time.
        QTest::addColumn<QString>("gesture");
        QTest::newRow("escape") << "escape";
        QTest::newRow("shade click") << "click";
        QTest::newRow("close button") << "close";
        QTest::newRow("dismiss") << "dismiss";
    }
    void stackedDialogsCloseTopFirst()
    {
        QFETCH(QString, gesture);
        HostWindow w;
        StyledDialog::show(framedDialog("lower"));
        DialogLayer* upper = StyledDialog::show(framedDialog("upper"));
        // The spy keeps its count whether or not the layer survives closing, so upper itself is
        // not touched after act().
        QSignalSpy upperClosed(upper, &DialogLayer::closed);
        QCOMPARE(w.openLayers(), 2);
        // The layer, not the frame inside it, is what a screen reader meets as the dialog, and it
        // takes its name from the dialog's title.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(upper);
        QCOMPARE(reader->role(), QAccessible::Dialog);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("upper"));

        // Looks for its target afresh on each call, so the second call works on the dialog that
        // has become the top one.
        auto act = [&] {
            if (gesture == "escape")
                w.pressKey(Qt::Key_Escape);
            else if (gesture == "click")
                w.clickAt(w.shadePoint());
            else if (gesture == "close") {
                auto* top = w.host->layers().back()->findChild<QAbstractButton*>("dialogClose");
                QTest::mouseClick(top, Qt::LeftButton);
            } else
                StyledDialog::dismiss();
        };
        act();
        // The signal must have come exactly once, and before act() returned, since the loop is not
        // turned in between.
        QCOMPARE(upperClosed.count(), 1);
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(w.host->layers().front()->view()->windowTitle(), QStringLiteral("lower"));
        // The lower dialog has the keys now.
        QVERIFY(w.host->layers().front()->isAncestorOf(QApplication::focusWidget()));

        act();
        QCOMPARE(w.openLayers(), 0);
        // With the last dialog gone the keys belong to the editor again; this may take a turn of
        // the event loop, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.editor));
    }

    // A dialog opened from inside another (a menu's entry) that then closes:
    // the keys go back to where they were before either opened.
    void aDialogOpenedFromAClosedOneGivesTheFocusBackBeneathBoth()
    {
        HostWindow w;
        w.editor->setFocus();
        DialogLayer* menu = StyledDialog::show(framedDialog("menu"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("menuField"));
        StyledDialog::show(framedDialog("sheet"));
        // Closes the layer that holds this view although "sheet" lies above it, where dismiss()
        // would have taken "sheet".
        StyledDialog::dismissOwn(menu->view());
        QCOMPARE(w.openLayers(), 1);
        QVERIFY(w.host->layers().front()->isAncestorOf(QApplication::focusWidget()));
        // When "sheet" opened, the focus was in "menuField", and that dialog has since closed.
        // Giving the keys back to the widget that had them last would therefore lead nowhere; they
        // must go one step further back, to the editor.
        w.pressKey(Qt::Key_Escape);
        QCOMPARE(w.openLayers(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.editor));
    }

    // A layer beneath that closes after the one above has opened (the
    // settings panel sliding away under the settings dialog) leaves the keys
    // where the dialog above put them, not in its first field.
    void aLayerClosingBeneathLeavesTheKeysWhereTheTopOnePutThem()
    {
        HostWindow w;
        w.editor->setFocus();
        DialogLayer* menu = StyledDialog::show(framedDialog("menu"));
        StyledDialog::show(framedDialog("sheet"));
        auto* close = w.host->layers().back()->findChild<QWidget*>("dialogClose");
        QVERIFY(close);
        // On opening, the focus goes to the dialog's field. Moving it to the close button lets the
        // check tell a focus left alone from one that was set anew.
        close->setFocus();
        StyledDialog::dismissOwn(menu->view());
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(QApplication::focusWidget(), close);
    }

    void doubleClickOnShadeClosesOnlyTheTopDialog()
    {
        HostWindow w;
        StyledDialog::show(framedDialog("lower"));
        StyledDialog::show(framedDialog("upper"));
        // The same point belongs to the shade of both dialogs. The second press of the double
        // click arrives when "upper" is already closing and must not count as a click on the shade
        // of "lower".
        w.doubleClickAt(w.shadePoint());
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(w.host->layers().front()->view()->windowTitle(), QStringLiteral("lower"));
    }

    void clickInsideADialogKeepsItOpen()
    {
        HostWindow w;
        DialogLayer* layer = StyledDialog::show(framedDialog("only"));
        // The view is the frame alone; the layer around it also takes in the shade, so its corner
        // would be no guide to the heading.
        const QRect frame = layer->view()->geometry();
        // The heading's row: a label, which lets the press through to the layer.
        w.clickAt(frame.topLeft() + QPoint(200, 30));
        QCOMPARE(w.openLayers(), 1);
    }

    void keysStayInsideTheTopLayer()
    {
        HostWindow w;
        StyledDialog::show(framedDialog("only"));
        auto* field = w.window->findChild<QLineEdit*>("onlyField");
        QCOMPARE(QApplication::focusWidget(), field);
        // Sent to the window, so it goes to whatever has the focus. The last two checks read it
        // back: "a" in the dialog's field, nothing in the editor, and no trace of the Tab presses
        // in either.
        w.pressKey(Qt::Key_A);
        // Tab cycles within the dialog: the close button, then back to the field.
        w.pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogClose"));
        w.pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        // There are two stops in the dialog, so going backwards from the field wraps round to the
        // close button as well.
        w.pressKey(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogClose"));
        QCOMPARE(field->text(), QStringLiteral("a"));
        QCOMPARE(w.editor->text(), QString());
    }

    void escapeShortcutOfTheWindowDoesNotCloseASecondDialog()
    {
        HostWindow w;
        // The shell binds Escape to dismiss as well.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), w.window.get());
        QObject::connect(shortcut, &QShortcut::activated, [] { StyledDialog::dismiss(); });
        StyledDialog::show(framedDialog("lower"));
        StyledDialog::show(framedDialog("upper"));
        // Both the dialog layer and the shortcut want this key. One press must still close one
        // dialog, leaving 1 of 2.
        w.pressKey(Qt::Key_Escape);
        QCOMPARE(w.openLayers(), 1);
    }

    void loadingLiesOverDialogs()
    {
        HostWindow w;
        StyledDialog::show(framedDialog("beneath"));
        StyledLoading::show();
        QTRY_VERIFY(w.host->isLoadingShown());
        // A dialog opened while loading shows stays beneath it.
        StyledDialog::show(framedDialog("later"));
        auto* loading = w.window->findChild<QWidget*>("loadingLayer");
        // childAt gives the topmost visible child at the point, so this shows that "later", though
        // opened after the loading cover, was put beneath it.
        QCOMPARE(w.window->childAt(w.shadePoint()), loading);

        // The cover takes the clicks: they neither close it nor reach the shade of the two dialogs
        // below.
        w.clickAt(w.shadePoint());
        w.doubleClickAt(w.shadePoint());
        QCOMPARE(w.openLayers(), 2);
        QVERIFY(w.host->isLoadingShown());

        // Unlike a click, Escape passes the cover by and closes the top dialog, "later". The cover
        // itself stays until StyledLoading::dismiss(), even with no dialog left.
        w.pressKey(Qt::Key_Escape);
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(w.host->layers().front()->view()->windowTitle(), QStringLiteral("beneath"));
        QVERIFY(w.host->isLoadingShown());
        StyledDialog::dismiss();
        QCOMPARE(w.openLayers(), 0);
        QVERIFY(w.host->isLoadingShown());

        StyledLoading::dismiss();
        QVERIFY(!w.host->isLoadingShown());
    }

    void loadingEndsClosed_data()
    {
        // Steps: "show", "dismiss", "turn" (one turn of the event loop).
        QTest::addColumn<QStringList>("steps");
        // Shows are not counted: a single dismiss ends them however many came before.
        QTest::newRow("shown twice, dismissed once")
            << QStringList{"show", "turn", "show", "turn", "dismiss", "turn"};
        QTest::newRow("shown twice in one turn, dismissed once")
            << QStringList{"show", "show", "turn", "dismiss", "turn"};
        // The dismiss comes before the loop has turned, so a show still waiting for its turn must
        // be called off and not surface afterwards.
        QTest::newRow("shown and dismissed in one turn") << QStringList{"show", "dismiss", "turn"};
        QTest::newRow("dismissed with nothing shown") << QStringList{"dismiss", "turn"};
    }
    void loadingEndsClosed()
    {
        QFETCH(QStringList, steps);
        HostWindow w;
        for (const QString& step : steps) {
            if (step == "show")
                StyledLoading::show();
            else if (step == "dismiss")
                StyledLoading::dismiss();
            else
                QTest::qWait(0), QCoreApplication::processEvents();
        }
        // Leaves time for a late show to appear, which the check below would otherwise miss.
        QTest::qWait(10);
        QVERIFY(!w.host->isLoadingShown());
        // The layer may never have been made, as when nothing was shown, or may be kept hidden;
        // both count as closed.
        auto* loading = w.window->findChild<QWidget*>("loadingLayer");
        QVERIFY(!loading || !loading->isVisible());
    }

    void loadingTextDefaultsAndFollowsTheLastShow()
    {
        HostWindow w;
        StyledLoading::show();
        QTRY_VERIFY(w.host->isLoadingShown());
        // Finds the widget on each call instead of keeping a pointer, so it holds whether a second
        // show reuses the widget or replaces it.
        auto text = [&] { return w.window->findChild<StyledLoading*>()->text(); };
        QCOMPARE(text(), UxLocalizations().loadingText());
        // Called while the cover is still up: there must be no second cover, and the new text must
        // be there without a turn of the loop.
        StyledLoading::show(QStringLiteral("Downloading..."));
        QCOMPARE(w.window->findChildren<StyledLoading*>().size(), 1);
        QCOMPARE(text(), QStringLiteral("Downloading..."));
    }

    void combinedCloseTakesLoadingFirst()
    {
        HostWindow w;
        StyledDialog::show(framedDialog("beneath"));
        StyledLoading::show();
        QTRY_VERIFY(w.host->isLoadingShown());
        // closeTopmost() takes the cover before any dialog, whereas Escape and
        // StyledDialog::dismiss() leave the cover alone. The dialog needs a second call.
        w.host->closeTopmost();
        QVERIFY(!w.host->isLoadingShown());
        QCOMPARE(w.openLayers(), 1);
        w.host->closeTopmost();
        QCOMPARE(w.openLayers(), 0);
    }

    void toastsOfABurstShowOneAtATimeInOrder()
    {
        HostWindow w;
        // A control at the top centre, where toasts show.
        auto* under = new QPushButton(QStringLiteral("under"), w.window.get());
        // Spans 300 to 500 across and 40 to 100 down, so the click at (400, 70) in the handler
        // below hits its middle.
        under->setGeometry(300, 40, 200, 60);
        under->show();
        QSignalSpy clicked(under, &QPushButton::clicked);

        QStringList shown;
        QList<int> visibleAtShow;
        QList<int> clicksAtShow;
        QStringList spoken; // what a screen reader announces
        // Everything is recorded inside the signal, at the moment a toast comes up; read at the
        // end, the lists would say nothing about what was visible at the time.
        QObject::connect(w.host, &DialogHost::toastShown, [&](const QString& message, ToastType) {
            shown << message;
            int visible = 0;
            // findChildren returns hidden toasts too, so visibility is counted separately. A count
            // of 1 means the toast before had gone when this one came.
            for (auto* toast : w.window->findChildren<StyledToast*>()) {
                visible += toast->isVisible();
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toast);
                // Hidden toasts are asked as well: an earlier one still present in this role would
                // put its text into spoken again.
                if (reader->role() == QAccessible::AlertMessage)
                    spoken << reader->text(QAccessible::Name);
            }
            visibleAtShow << visible;
            // Click where the toast lies: the control beneath takes it.
            w.clickAt(QPoint(400, 70));
            clicksAtShow << int(clicked.count());
        });
        StyledToast::success(QStringLiteral("one"));
        StyledToast::fail(QStringLiteral("two"));
        StyledToast::info(QStringLiteral("three"));
        // The three calls only queue their toasts; the first appears once the loop turns.
        QVERIFY(shown.isEmpty());
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(shown, (QStringList{"one", "two", "three"}));
        QCOMPARE(visibleAtShow, (QList<int>{1, 1, 1}));
        QCOMPARE(spoken, (QStringList{"one", "two", "three"}));
        // One more click for each toast: the button beneath got every one, so a toast lets the
        // mouse through.
        QCOMPARE(clicksAtShow, (QList<int>{1, 2, 3}));
    }

    void toastTypeTextForm_data()
    {
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("success") << ToastType::success << "ToastType.success";
        QTest::newRow("fail") << ToastType::fail << "ToastType.fail";
        QTest::newRow("info") << ToastType::info << "ToastType.info";
    }
    void toastTypeTextForm()
    {
        QFETCH(ToastType, type);
        QFETCH(QString, text);
        QCOMPARE(toString(type), text);
    }

    void dialogIsClampedToASmallWindow()
    {
        HostWindow w(QSize(500, 400));
        DialogLayer* layer = StyledDialog::show(framedDialog("big"));
        const QRect frame = layer->view()->geometry();
        QVERIFY(w.window->rect().contains(frame));
        // The frame has the window's full size and lies within it, so its corner must be at (0,
        // 0).
        QCOMPARE(frame.size(), QSize(500, 400));
    }

    void sideAlignedDialogSitsAtItsEdge()
    {
        HostWindow w;
        auto* panel = new QLabel(QStringLiteral("panel"));
        panel->setFixedSize(300, 600);
        DialogLayer* layer = StyledDialog::show(
            panel, {.alignment = Qt::AlignRight | Qt::AlignVCenter, .animationMs = 200});
        // In a window of 800 by 600 the right edge gives x = 800 - 300 = 500, and the panel's full
        // height gives y = 0. It is compared straight after show(), so view() must have its final
        // place at once despite the 200 ms animation.
        QCOMPARE(layer->view()->geometry(), QRect(500, 0, 300, 600));
    }

    void aScreenMadeAfterADialogStaysBeneathIt()
    {
        HostWindow w;
        DialogLayer* layer = StyledDialog::show(framedDialog("open"));
        StyledToast::info(QStringLiteral("saved"));
        // The router builds a fresh screen while the dialog shows.
        auto* screen = new QLabel(QStringLiteral("new screen"), w.window.get());
        // Qt stacks a new child above its earlier siblings, so this label, filling the window,
        // would hide the dialog unless the host raises its layers again.
        screen->setGeometry(w.window->rect());
        screen->show();
        // The raising may wait for the event loop, hence the retry; the click afterwards must
        // reach the shade and not the label.
        QTRY_COMPARE(w.window->childAt(w.shadePoint()), static_cast<QWidget*>(layer));
        w.clickAt(w.shadePoint());
        QCOMPARE(w.openLayers(), 0);
    }

    void layersCloseWithThePoppedRoute()
    {
        HostWindow w;
        // A dialog belongs to the route that is current when it is shown, so the route is set
        // before each group of dialogs is opened.
        w.host->setCurrentRoute(QStringLiteral("/writing"));
        StyledDialog::show(framedDialog("writing"));
        w.host->setCurrentRoute(QStringLiteral("/settings"));
        StyledDialog::show(framedDialog("settings1"));
        StyledDialog::show(framedDialog("settings2"));
        // Closes both dialogs of "/settings" in one call, and leaves the one opened under
        // "/writing".
        w.host->routePopped(QStringLiteral("/settings"));
        QCOMPARE(w.openLayers(), 1);
        QCOMPARE(w.host->layers().front()->view()->windowTitle(), QStringLiteral("writing"));
    }
};

QTEST_MAIN(TestDialogHost)
#include "tst_dialog_host.moc"
