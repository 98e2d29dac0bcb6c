#pragma once

#include "domain/core/pending_save_flusher.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class Clock;
class DesktopAppReactions;
class DialogHost;
class LocalizationScope;
class MainWindow;
class ScreenHost;
class ShortcutRegistry;
class WindowEffect;

// The root view: the main window with the screen of the current location,
// the dialog host over it, the theme and language of the state holders, the
// reactions to sign-in, sign-out and failures, and the global shortcuts.
// Made once start-up has registered every service.
class DesktopApp : public QObject {
    Q_OBJECT
  public:
    struct Options {
        const Clock* clock = nullptr;         // the system clock when none
        std::shared_ptr<WindowEffect> effect; // none: no effect
        bool show = true;                     // false: the test shows it
    };
    using ScreenBuilder = std::function<QWidget*(const Clock& clock)>;

    DesktopApp();
    explicit DesktopApp(Options options);
    ~DesktopApp() override;

    MainWindow* window() const { return _window.get(); }
    DialogHost* dialogHost() const { return _dialogs; }
    ScreenHost* screenHost() const { return _screens; }
    ShortcutRegistry* shortcuts() const { return _shortcuts; }
    LocalizationScope* localization() const { return _scope; }

    // The screen a location shows; a later feature puts its own screen in
    // place of the default before the root view starts.
    static void setScreen(const QString& location, ScreenBuilder builder);

    static void maximizeOrRestore();

    // What stores the writer's last edit; a later feature sets it before the
    // root view starts. The window's closing starts it, and the end of the
    // run waits for it.
    static void setPendingSaveFlusher(PendingSaveFlusher flusher);
    // Stores the writer's last edit; finishes once it is stored.
    static QCoro::Task<void> flushPendingSave();
    // The same, running the event loop until it is done or `timeoutMs` have
    // passed; false on the time-out. For the end of the run.
    static bool flushPendingSaveNow(int timeoutMs = 10000);
    // Stores the writer's last edit, then quits (the system asked the
    // program to end); what could still not be stored is logged.
    static void flushAndQuit();
    // Says what the store lacks of the writer's text; a later feature sets
    // it. The window's close button asks before it loses any of it.
    static void setUnstoredCheck(UnstoredCheck check);
    static std::optional<UnstoredText> unstoredText();

  signals:
    // The application was paused (hidden or suspended by the system); the
    // ambience stops its white noise on it.
    void paused();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildScreen(const QString& location);
    void showLocation(const QString& location);
    void bindShortcuts();
    void _setWindowEffect(bool dark);
    // Closes the window once the last edit is stored, or once the writer
    // agrees to lose what the store refused.
    QCoro::Task<void> _closeWhenStored();
    void _closeOnceReturned();

    Options _options;
    // The writer chose to close the window although the store lacks text.
    bool _closeAgreed = false;
    bool _closeAsking = false;
    std::unique_ptr<MainWindow> _window;
    LocalizationScope* _scope;
    DialogHost* _dialogs;
    ScreenHost* _screens;
    ShortcutRegistry* _shortcuts;
    std::unique_ptr<DesktopAppReactions> _reactions;
};
