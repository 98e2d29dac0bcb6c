#pragma once

#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_layer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

// A main window with a dialog host and a text field standing for the editor,
// shown under the offscreen platform. Clicks go through the window, so they
// reach whatever lies on top at that point, as a user's would.
struct HostWindow {
    explicit HostWindow(QSize size = {800, 600})
    {
        UxLocalizations::load(UxLocale{"en", {}, "US"});
        window = std::make_unique<QWidget>();
        window->resize(size);
        editor = new QLineEdit(window.get());
        editor->setObjectName(QStringLiteral("editor"));
        editor->setGeometry(20, 300, 200, 30);
        host = new DialogHost(window.get());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the test window was never exposed");
        window->activateWindow();
        editor->setFocus();
    }

    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window->windowHandle(), button, {}, point);
    }
    void doubleClickAt(QPoint point)
    {
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, point);
    }
    // The events of a real double click, sent to the widget itself: as while a
    // closing layer still shows, so the second click reaches the same widget.
    static void doubleClickWidget(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton);
    }
    // A point of the shade that no centred dialog covers.
    QPoint shadePoint() const { return {5, 5}; }
    qsizetype openLayers() const { return host->layers().size(); }
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* editor = nullptr;
    DialogHost* host = nullptr;
};
