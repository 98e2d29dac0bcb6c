#pragma once

// The writing workspace on screen: both state holders over a fresh real
// database, a main window with its dialog host, and the account played by
// the test. The store holds ann's notebook "nb" with story s1 (pages A and
// B, group G with sub-page G1, page P with sub-page K, link L with content,
// and C, whose content is still on the account) and, in her default
// notebook, story d1 with page D.

#include "../../widgets/host_window.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "app/features/writing/writing_context.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_toast.h"
#include "writing_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace testsupport {

struct Workspace : WritingUseCases {
    GetPageListByParentUseCase byParent{f.pages};
    GetStoryListByNotebookUseCase storyList{f.stories};
    GetPageListByStoryUseCase byStory{f.pages};
    CreateWritingItemUseCase create{f.notebooks, f.stories, f.pages};
    GetNotebookListByUserUseCase notebookList{f.notebooks};
    ExportStoryUseCase exportStory{f.stories};
    ExportNotebookUseCase exportNotebook{f.notebooks};
    GetOnDemandPageListUseCase onDemand{remote, f.stories};
    QString user = QStringLiteral("ann");
    QStringList notices;
    WritingBloc writing{recent,     get,     update,
                        recentList, fetch,   versions, keepVersion,
                        exportPage, restore, restoreList,
                        clear,      upload,  [this](const QString& key) { notices << key; }};
    PageTreeBloc tree{byParent,   storyList,   byStory,        get,
                      remove,     create,      update,         notebookList,
                      exportPage, exportStory, exportNotebook, onDemand,
                      [this] { return user; }};
    std::optional<DesktopSetting> setting;
    bool online = true;
    WritingContext context{.userId = [this] { return user; },
                           .desktopSetting = [this] { return setting; },
                           .isConnected = [this] { return online; }};
    HostWindow host{QSize(1022, 640)};
    QStringList toasts;

    explicit Workspace(bool seedStore = true)
    {
        QObject::connect(host.host, &DialogHost::toastShown, host.host,
                         [this](const QString& message, ToastType) { toasts << message; });
        if (!seedStore)
            return;
        f.seed(NotebookSeed{.id = "nb", .title = "Novels"});
        f.seed(StorySeed{.id = "s1", .notebook = "nb", .title = "One"});
        f.seed(PageSeed{.id = "A", .story = "s1", .order = 0, .title = "A", .content = "a0"});
        f.seed(PageSeed{.id = "B", .story = "s1", .order = 1, .title = "B", .content = "b0"});
        f.seed(PageSeed{.id = "G", .story = "s1", .type = 1, .order = 2, .title = "G"});
        f.seed(PageSeed{.id = "G1", .story = "s1", .parent = "G", .title = "G1"});
        f.seed(PageSeed{.id = "P", .story = "s1", .order = 3, .title = "P", .content = "p0"});
        f.seed(PageSeed{.id = "K", .story = "s1", .parent = "P", .title = "K", .content = "k0"});
        f.seed(PageSeed{.id = "L",
                        .story = "s1",
                        .type = 2,
                        .order = 4,
                        .title = "L",
                        .content = "https://example.org",
                        .sync = SyncItemStatus::updated});
        f.seed(PageSeed{
            .id = "C", .story = "s1", .order = 5, .title = "C", .sync = SyncItemStatus::onDemand});
        f.seed(StorySeed{.id = "d1", .title = "Default"});
        f.seed(PageSeed{.id = "D", .story = "d1", .title = "D", .content = "d0"});
        Page account = f.page("C")->toEntity();
        account.content = QStringLiteral("from the account");
        account.story.reset();
        remote.remote.insert(QStringLiteral("C"), account);
    }

    ~Workspace()
    {
        // Nothing may still write into the fixture's database.
        settle();
    }

    bool settle() const
    {
        for (int round = 0; round < 3; ++round) {
            if (!testsupport::settle(writing, tree))
                return false;
            QCoreApplication::processEvents();
        }
        return testsupport::settle(writing, tree);
    }

    // Opens a page as the tree would, and waits until it shows.
    bool open(const QString& pageId)
    {
        tree.add(PageTreeFetched{.pageId = pageId});
        writing.add(PageFetched{.pageId = pageId});
        return settle();
    }

    // The topmost open dialog's view, as its class.
    template <typename T> T* top() const
    {
        const QList<DialogLayer*> layers = host.host->layers();
        for (qsizetype i = layers.size() - 1; i >= 0; --i)
            if (T* found = layers.at(i)->findChild<T*>())
                return found;
        return nullptr;
    }
};

// Clicks the button with the object name inside a widget.
inline bool clickButton(QWidget* within, const QString& name)
{
    auto* button = within ? within->findChild<QAbstractButton*>(name) : nullptr;
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace testsupport
