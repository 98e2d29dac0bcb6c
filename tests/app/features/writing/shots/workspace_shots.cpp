// Pictures of the writing workspace in the light and the dark theme, written
// to the folder given: the screen beside its tree, the download offer, the
// empty screen, the dialogs of the tree, the zen panel, the Markdown
// preview, the shortcut sheet and the page's versions. Built with the tests,
// never run by CTest.

#include "../workspace_fixture.h"
#include "app/core/theme/penmoor_theme.h"
#include "app/features/editor/keymap_dialog.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/content_snapshot_dialog.h"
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

// The tree panel and the writing screen are both built with the host window as parent, so one grab
// of that window shows them together.
struct Shot : testsupport::Workspace {
    PageTreeView* panel;
    WritingScreen* screen;

    Shot()
    {
        // These rows, r1 to r3 with status -1, are seeded before the views below are built.
        for (int i = 1; i <= 3; ++i)
            f.seed(testsupport::PageSeed{.id = QString("r%1").arg(i),
                                         .story = "s1",
                                         .status = -1,
                                         .title = QString("Deleted chapter %1").arg(i)});
        panel = new PageTreeView(tree, writing, context, host.window.get());
        // The panel takes x 0 to 280 and the screen starts at 280, 742 wide, so the two meet
        // without overlapping and end at 1022. Change one width and the other's geometry must
        // follow.
        panel->setGeometry(0, 0, 280, 640);
        // A child widget does not fill its own background by default; without this the window's
        // would show behind the tree.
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
        // Handling one event can post others, such as layout requests and repaints, so several
        // rounds run before the grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QPixmap picture = host.window->grab();
        // A popup menu is a window of its own and is missing from the host window's grab, so it is
        // painted on top. Its position is in screen coordinates: with the window at (100, 50), a
        // menu at (160, 250) is drawn at (60, 200).
        if (menu) {
            QPainter painter(&picture);
            painter.drawPixmap(host.window->mapFromGlobal(menu->pos()), menu->grab());
        }
        picture.save(QDir(folder).filePath(name));
    }

    // Page A as it was kept three times while its chapter grew.
    void keepVersionsOfA()
    {
        const QStringList texts = {
            "The storm came on the ninth day.",
            "The storm came on the ninth day.\n\nBy nightfall the wind had a voice.",
            "The storm came on the ninth day.\n\nBy nightfall the wind had a voice. It leaned "
            "on the tower until the windows hummed.\n\n灯塔守护人每天日落时点灯，无论天气如何。"};
        // A local copy: title and text reach the store only through the update below. Page A must
        // already exist, as the lookup is dereferenced unchecked.
        Page page = f.page("A")->toEntity();
        page.title = "The lighthouse";
        for (const QString& text : texts) {
            // The clock moves 90 minutes before each update, so the three are made at 90, 180 and
            // 270 minutes after the start, each with its own time.
            f.clock.advanceMs(90 * 60 * 1000);
            page.content = text;
            testsupport::waitFor(f.pages.update(page, 0));
        }
    }
};

// The raw string keeps every space, so its lines stay flush left; indenting them by four would
// turn Markdown paragraphs into code blocks.
const char* const kPreviewText = R"(# The lighthouse

The storm came on the **ninth day**. By nightfall the wind had a voice, and
the keeper wrote it all down. #storm #chapter-one

> 灯塔守护人每天日落时点灯，无论天气如何。

- the lamp, trimmed at dusk :smile:
- the log, ~~ink~~ pencil in the damp
- the bell at www.example.org

| night | wind | ships |
|---|---|---|
| ninth | north-east | one |
| tenth | south | none |

`tide_table_1894` stays as it is written.
)";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // Set before the Shot is built, so that its widgets are created under the theme of this
        // pass.
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        const QString suffix = dark ? "-dark.png" : "-light.png";
        Shot s;
        s.screen->titleField()->setText("P, the chapter with a sub-page");
        s.settle();
        s.save(folder, "writing-screen" + suffix);

        QMenu* menu = s.panel->openMenu("A");
        s.save(folder, "tree-menu" + suffix, menu);
        // Closed only after the save, which needs the menu open to grab it.
        menu->close();

        StyledDialog::show(NotebookListDialog::make(s.tree, s.writing, s.context));
        s.settle();
        s.save(folder, "notebooks" + suffix);
        // Each dialog is dismissed before the next picture, or it would still lie over the window
        // there.
        StyledDialog::dismiss();

        StyledDialog::show(PageRestoreDialog::make(s.writing, s.tree, s.context));
        s.settle();
        // Keeps the event loop running a little longer, so late work can still reach the dialog
        // before the grab.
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
        // The first line has 32 characters and two line breaks follow, so the third line starts at
        // 34 and position 40 falls inside "nightfall".
        caret.setPosition(40);
        // textCursor() returns a copy; the editor's caret moves only when it is set back.
        zen->editor()->editor()->setTextCursor(caret);
        s.save(folder, "zen-mode" + suffix);
        StyledDialog::dismiss();
        s.settle();

        // The Markdown preview of a page, in the theme's Markdown style.
        const MarkdownStyleSheet style = dark ? DefaultTheme().darkMarkdownStyleSheet("system")
                                              : DefaultTheme().lightMarkdownStyleSheet("system");
        MarkdownPreviewDialog::open("The lighthouse", kPreviewText, style, "system", {});
        s.settle();
        s.save(folder, "markdown-preview" + suffix);
        StyledDialog::dismiss();
        s.settle();

        showKeymapDialog();
        s.settle();
        s.save(folder, "keyboard-shortcuts" + suffix);
        StyledDialog::dismiss();
        s.settle();

        // The versions of a page, the newest in front.
        s.keepVersionsOfA();
        ContentSnapshotDialog::open(s.writing, "A", s.context);
        auto* versions = s.top<ContentSnapshotDialog>();
        // Waiting through qWait lets events run, so the loading can finish; a plain loop would
        // block it.
        while (versions && versions->isLoading())
            QTest::qWait(10);
        s.settle();
        s.save(folder, "page-versions" + suffix);
        StyledDialog::dismiss();
        s.settle();

        s.open("C");
        s.save(folder, "download-offer" + suffix);
        s.settle();
    }
    return 0;
}
