// Pictures of the writing workspace in the light and the dark theme, written
// to the folder given: the screen beside its tree, the download offer, the
// empty screen, the dialogs of the tree and the zen panel. Built with the
// tests, never run by CTest.

#include "../workspace_fixture.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/notebook_list_dialog.h"
#include "app/features/writing/widgets/page_restore_dialog.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/widgets/recent_open_dialog.h"
#include "app/features/writing/widgets/writing_item_dialogs.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>

namespace {

struct Shot : testsupport::Workspace {
    PageTreeView* panel;
    WritingScreen* screen;

    Shot()
    {
        for (int i = 1; i <= 3; ++i)
            f.seed(testsupport::PageSeed{.id = QString("r%1").arg(i),
                                         .story = "s1",
                                         .status = -1,
                                         .title = QString("Deleted chapter %1").arg(i)});
        panel = new PageTreeView(tree, writing, context, host.window.get());
        panel->setGeometry(0, 0, 280, 640);
        panel->setAutoFillBackground(true);
        panel->show();
        screen = new WritingScreen(writing, tree, context, {}, host.window.get());
        screen->setGeometry(280, 0, 742, 640);
        screen->show();
        settle();
        open("P");
        panel->setExpanded("P", true);
        settle();
    }

    void save(const QString& folder, const QString& name, QMenu* menu = nullptr)
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QPixmap picture = host.window->grab();
        if (menu) {
            QPainter painter(&picture);
            painter.drawPixmap(host.window->mapFromGlobal(menu->pos()), menu->grab());
        }
        picture.save(QDir(folder).filePath(name));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        const QString suffix = dark ? "-dark.png" : "-light.png";
        Shot s;
        s.screen->titleField()->setText("P, the chapter with a sub-page");
        s.settle();
        s.save(folder, "writing-screen" + suffix);

        QMenu* menu = s.panel->openMenu("A");
        s.save(folder, "tree-menu" + suffix, menu);
        menu->close();

        StyledDialog::show(NotebookListDialog::make(s.tree, s.writing, s.context));
        s.settle();
        s.save(folder, "notebooks" + suffix);
        StyledDialog::dismiss();

        StyledDialog::show(PageRestoreDialog::make(s.writing, s.tree, s.context));
        s.settle();
        QTest::qWait(20);
        s.save(folder, "recycle-bin" + suffix);
        StyledDialog::dismiss();

        StyledDialog::show(RecentOpenDialog::make(s.writing, s.tree, s.context));
        s.settle();
        QTest::qWait(20);
        s.save(folder, "recent-pages" + suffix);
        StyledDialog::dismiss();

        StyledDialog::show(new StoryDialog(s.tree, s.user, "nb", std::nullopt, {}));
        s.settle();
        s.save(folder, "story-dialog" + suffix);
        StyledDialog::dismiss();

        // Zen mode over the page, the caret on a line in the middle.
        s.screen->editor()->setText(
            "The storm came on the ninth day.\n\nBy nightfall the wind had a voice. It leaned on "
            "the tower until the windows hummed.\n\n灯塔守护人每天日落时点灯，无论天气如何。\n\n"
            "Somewhere past midnight a ship's lights showed to the south.");
        ZenModePanel* zen = ZenModePanel::open({.content = s.screen->editor()->getContent()});
        QTextCursor caret = zen->editor()->editor()->textCursor();
        caret.setPosition(40);
        zen->editor()->editor()->setTextCursor(caret);
        s.save(folder, "zen-mode" + suffix);
        StyledDialog::dismiss();
        s.settle();

        s.open("C");
        s.save(folder, "download-offer" + suffix);
        s.settle();
    }
    return 0;
}
