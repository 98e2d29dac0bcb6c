// Pictures of the search overlay with hits over the writing workspace, in the
// light and the dark theme, written to the folder given. Built with the
// tests, never run by CTest.

#include "../../writing/workspace_fixture.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "domain/usecases/writing/search_page_usecase.h"

#include <QApplication>
#include <QDir>

// Draws the search overlay over the workspace and saves one PNG per theme, light first and then
// dark, in the folder named by the first argument or else the current one. Each round sets the
// theme, builds a fresh workspace under it, seeds pages that "harbour" finds, puts the page tree
// and the writing screen side by side, opens page A and types the query. The picture is taken
// after a wait for the hits, and the overlay is dismissed before the round's objects go away.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        testsupport::Workspace w;
        using testsupport::PageSeed;
        w.f.seed(PageSeed{.id = "h1", .story = "s1", .order = 6, .title = "The harbour at dawn"});
        w.f.seed(PageSeed{.id = "h2",
                          .story = "s1",
                          .order = 7,
                          .title = "Night crossing",
                          .content = "the harbour lights"});
        // The search respects case, so "harbour" does not find this title's "Harbour"; the
        // lower-case word in the content is what brings the long title into the list.
        w.f.seed(PageSeed{.id = "h3",
                          .story = "d1",
                          .title = "Harbour notes from a long journey along the coast, "
                                   "too long to fit in one row of the list",
                          .content = "harbour"});
        auto* panel = new PageTreeView(w.tree, w.writing, w.context, w.host.window.get());
        panel->setGeometry(0, 0, 280, 640);
        panel->setAutoFillBackground(true);
        panel->show();
        auto* screen = new WritingScreen(w.writing, w.tree, w.context, {}, w.host.window.get());
        screen->setGeometry(280, 0, 742, 640);
        screen->show();
        w.settle();
        w.open("A");
        SearchPageUseCase search(w.f.pages);
        showSearchDialog(
            {.search = search, .writing = w.writing, .tree = w.tree, .context = w.context});
        auto* dialog = w.top<SearchDialog>();
        QTest::keyClicks(dialog->field(), QStringLiteral("harbour"));
        if (!QTest::qWaitFor([dialog] { return dialog->resultView() == QStringLiteral("list"); }))
            qWarning("search shots: the hits did not show; the picture shows what did");
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        w.host.window->grab().save(
            QDir(folder).filePath(dark ? "search-dark.png" : "search-light.png"));
        // The overlay was given the search declared in this round, which is destroyed before the
        // workspace. Dismissing and settling come first, while both still exist.
        StyledDialog::dismiss();
        w.settle();
    }
    return 0;
}
