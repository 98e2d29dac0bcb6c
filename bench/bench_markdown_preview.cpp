// Opening the Markdown preview on the two 1 MB pages of the editor
// benchmarks, and on pages that nest as deep as they are long (quote marks
// before one word, stars around one letter) at 8 KB and 64 KB: the dialog
// made and shown in the window's dialog host, its text converted, laid out
// and painted once, as the writer first sees it.
// Beside it, alternating in the same run, cmark-gfm renders the same text to
// HTML on its own, with the same extensions (tables, strike-through,
// autolinks) and hard breaks. The web image of the mixed page is not
// fetched: the bench has no network.

#include "app/core/theme/penmoor_theme.h"
#include "app/features/markdown_render/markdown_html.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"

#include <QApplication>
#include <QTextDocument>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include "bench_support.h"
#include "editor_pages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double nowMicros()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// cmark-gfm's own rendering: parser, the three extensions, HTML out.
size_t cmarkHtml(const QByteArray& utf8)
{
    const int options = CMARK_OPT_HARDBREAKS;
    cmark_parser* parser = cmark_parser_new(options);
    for (const char* name : {"table", "strikethrough", "autolink"})
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* document = cmark_parser_finish(parser);
    char* html = cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
    const size_t size = std::strlen(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return size;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    qputenv("PENMOOR_MOTION_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cmark_gfm_core_extensions_ensure_registered();
    // A number first sets the runs; scripts/bench's Google Benchmark flags are ignored.
    const int runs = argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]))
                         ? std::max(1, std::atoi(argv[1]))
                         : 3;

    QWidget window;
    window.resize(1022, 640);
    DialogHost host(&window);
    window.show();
    settle();
    const MarkdownStyleSheet style = DefaultTheme().lightMarkdownStyleSheet(u"system"_qs);

    const auto quotes = [](qsizetype size) {
        return QString(u'>').repeated(size - 5) + u" word"_qs;
    };
    const auto stars = [](qsizetype size) {
        const QString half = QString(u'*').repeated((size - 1) / 2);
        return half + u'a' + half;
    };
    const struct {
        const char* name;
        QString text;
        qsizetype shown; // the characters the preview shows at least
    } pages[] = {
        {"mixed Chinese and English, 5,000 paragraphs", benchsupport::mixedPage(),
         benchsupport::mixedPage().size() / 2},
        {"Chinese without ASCII space, '#' near the start", benchsupport::chinesePage(),
         benchsupport::chinesePage().size() / 2},
        {"8 KB of '>' before one word", quotes(8 * 1024), 4},
        {"64 KB of '>' before one word", quotes(64 * 1024), 4},
        {"8 KB of '*' around one letter", stars(8 * 1024), 1},
        {"64 KB of '*' around one letter", stars(64 * 1024), 1},
    };
    for (const auto& page : pages) {
        std::vector<double> ours, baseline, html;
        for (int i = 0; i < runs; ++i) {
            double start = nowMicros();
            auto* dialog = new MarkdownPreviewDialog(u"Page"_qs, page.text, style, u"system"_qs,
                                                     MarkdownRender::Services{});
            StyledDialog::show(dialog);
            window.repaint();
            QCoreApplication::processEvents();
            ours.push_back(nowMicros() - start);
            if (dialog->render()->document()->characterCount() < page.shown)
                std::printf("  (the preview did not show the page)\n");
            StyledDialog::dismiss();
            settle();

            // The share of our own Markdown to HTML step in the figure above.
            start = nowMicros();
            benchmark::DoNotOptimize(MarkdownHtml::toHtml(page.text).size());
            html.push_back(nowMicros() - start);

            start = nowMicros();
            // The page reaches cmark-gfm as UTF-8, as it does in the preview.
            const QByteArray utf8 = page.text.toUtf8();
            benchmark::DoNotOptimize(cmarkHtml(utf8));
            baseline.push_back(nowMicros() - start);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(baseline.begin(), baseline.end());
        std::sort(html.begin(), html.end());
        std::printf("%s\n", page.name);
        benchsupport::printSpread("  open the preview (cmark-gfm)", ours, baseline);
        benchsupport::printSpread("  its Markdown to HTML (cmark-gfm)", html, baseline);
        std::printf(
            "  cmark-gfm alone                min %10.1f us, median %10.1f us, max %10.1f us\n",
            baseline.front(), baseline[baseline.size() / 2], baseline.back());
    }
    return 0;
}
