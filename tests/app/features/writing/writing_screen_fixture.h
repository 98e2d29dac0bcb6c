#pragma once

#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "data/reposities/sync_reposity_impl.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/app/sync_harness.h"
#include "workspace_fixture.h"

#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace testsupport {

// The writing screen beside the page tree, as on the writing route.
struct Screen : Workspace {
    PageTreeView* panel = nullptr;
    WritingScreen* screen = nullptr;
    QStringList previews;
    // What the store held for the open page when a dialog was opened.
    QStringList storedAtOpen;

    explicit Screen(std::optional<DesktopSetting> desktop = std::nullopt, bool seedStore = true)
        : Workspace(seedStore)
    {
        setting = desktop;
        panel = new PageTreeView(tree, writing, context, host.window.get());
        panel->setGeometry(0, 0, 280, 640);
        panel->show();
        screen = new WritingScreen(
            writing, tree, context,
            {.preview =
                 [this](const QString& title, const QString&) {
                     previews << title;
                     storedAtOpen << storedOpen();
                 },
             .zenMode =
                 [this](const QString&, std::function<void(const QString&)>,
                        std::shared_ptr<EditorServices>) {
                     storedAtOpen << storedOpen();
                     return std::function<void(const TextChanges&, const QString&)>();
                 },
             .history = [this](const QString&) { storedAtOpen << storedOpen(); }},
            host.window.get());
        screen->setGeometry(280, 0, 742, 640);
        screen->show();
        settle();
    }

    QTextEdit* editor() const { return screen->editor() ? screen->editor()->editor() : nullptr; }
    QString openId() const { return writing.state().currentPage.id; }
    QString storedOpen() { return stored(openId()); }
    QString stored(const QString& id)
    {
        const auto page = f.page(id);
        return page ? page->content : QStringLiteral("-");
    }
    // Typing is stored only by whatever flushes it, never by the waits.
    void holdSaves() { writing.pendingSave().setWaits(3'600'000, 3'600'000); }
    void typeInEditor(const QString& text)
    {
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }
    void clickRow(const QString& key)
    {
        const QModelIndex index = panel->model()->indexOf(key);
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {},
                          panel->tree()->visualRect(index).center());
    }
};

// The screen as the window wires it to the sync state holder, whose engine
// the test plays.
struct SyncedScreen : Screen {
    SyncReposityImpl syncs{f.local, nullptr, f.clock};
    KeyValueStore store{f.dir.path()};
    PreferencesDataSource preferences{store};
    MemorySecretStore secrets;
    ProfileReposityImpl profiles{preferences, secrets};
    testsupport::SyncHarness sync{f.notebooks, f.stories, f.pages, syncs, profiles, f.clock};

    SyncedScreen()
    {
        QObject::connect(&sync.cubit, &SyncCubit::pagesApplied, screen,
                         &WritingScreen::reloadFromSync);
    }

    // What a pull does to the store: the account's text over the page's.
    void pull(const QString& id, const QString& content, const QString& title)
    {
        PageModel model = *f.page(id);
        model.content = content;
        model.title = title;
        model.syncStatus = SyncItemStatus::synced;
        f.db->write([&] { f.db->pages().put(model); });
    }
    void applied(QStringList pageIds, QStringList keptAsVersion = {})
    {
        sync.schedule.appliedPages().add(
            SyncAppliedPages{.pageIds = pageIds, .keptAsVersion = keptAsVersion});
        settle();
    }
};

// Keys pressed as on a keyboard: they go wherever the window's focus is.
inline void typeOnWindow(HostWindow& host, const char* keys)
{
    for (const char* key = keys; *key; ++key)
        QTest::keyClick(host.window->windowHandle(), *key);
}

} // namespace testsupport
