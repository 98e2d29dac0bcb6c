// The search on a library of 10,000 pages of 2 KB (and one of 1 MB).
//
// 1. A keystroke in the search field to the hit rows shown (debounce and
//    waits at zero): the key, the report, the search, the 100 rows built and
//    painted. Beside it, in the same run, the search use case alone on the
//    same query.
// 2. The search use case beside a raw scan of the same rows through the
//    sqlite3 C API on the same file (the count of every match, then the
//    first 100 rows), and beside the raw pass that finds the keys of every
//    match: the use case's own way is that one pass, then its 100 rows read
//    by key.

#include "app/features/search/widgets/search_dialog.h"
#include "app/features/search/widgets/search_result_list.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "domain/usecases/writing/search_page_usecase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "bench_support.h"
#include "writing_library.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void typeKey(QWidget* target, Qt::Key key, const QString& text,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

const char* kWhere = R"( FROM "Page" WHERE "author" = ? AND "status" = 0 AND "type" = 0 )"
                     R"(AND (? = '' OR instr("title", ?) > 0 OR instr("content", ?) > 0))";

// One statement of the search through the C API, its rows read whole.
qint64 rawStatement(sqlite3* db, const QByteArray& sql, const QByteArray& keyword)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "ann", -1, SQLITE_STATIC);
    for (int i = 2; i <= 4; ++i)
        sqlite3_bind_text(statement, i, keyword.constData(), -1, SQLITE_STATIC);
    qint64 seen = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            sqlite3_column_text(statement, c);
            seen += sqlite3_column_bytes(statement, c) + 1;
        }
    }
    sqlite3_finalize(statement);
    return seen;
}

const QByteArray kCount = QByteArray("SELECT COUNT(*)") + kWhere;
const QByteArray kKeys =
    QByteArray(R"(SELECT "localKey")") + kWhere + R"( ORDER BY "localKey" ASC)";
const QByteArray kRows =
    QByteArray("SELECT *") + kWhere + R"( ORDER BY "localKey" ASC LIMIT 100 OFFSET 0)";

} // namespace

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    qputenv("PENMOOR_MOTION_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Library lib;
    SearchPageUseCase search(lib.pages);

    QWidget window;
    window.resize(1022, 640);
    DialogHost host(&window);
    window.show();
    const WritingContext context{.userId = [] { return QStringLiteral("ann"); }};
    showSearchDialog(
        {.search = search, .writing = lib.writing, .tree = lib.tree, .context = context});
    auto* dialog = host.layers().first()->findChild<SearchDialog*>();
    QLineEdit* field = dialog->field();
    bool shown = false;
    QObject::connect(dialog, &SearchDialog::rendered, dialog, [&](SearchStatus status) {
        if (status == SearchStatus::loaded)
            shown = true;
    });
    // "Page 1" and a digit: "Page 12" finds pages 12, 120..129 and 1200..1299
    // (111 hits, 100 listed), and so on for each digit.
    field->setText(QStringLiteral("Page 1"));
    QApplication::processEvents();
    int n = 0;
    const auto digit = [&n] { return QString::number(2 + n++ % 8); };

    // Untimed: the last digit is selected, so the key typed replaces it.
    const auto keystroke = [&] {
        if (field->text().size() > 6)
            field->setSelection(6, 1);
        shown = false;
        const QString d = digit();
        typeKey(field, Qt::Key(Qt::Key_0 + d.toInt()), d);
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The rows painted.
        QCoreApplication::processEvents();
        return dialog->rows().size();
    };
    const auto useCase = [&] {
        const PageListParams params{
            .userId = "ann", .keyword = QStringLiteral("Page 1") + digit(), .limit = 100};
        const auto result = benchsupport::run(search.call(params));
        return result.data->items.size();
    };
    // Taken in turns, so that both see the same load of a shared machine.
    std::vector<double> keys;
    std::vector<double> searches;
    for (int i = 0; i < 51; ++i) {
        keys.push_back(benchsupport::sortedMicros(keystroke, 1).front());
        searches.push_back(benchsupport::sortedMicros(useCase, 1).front());
    }
    if (dialog->rows().size() != 100) {
        std::fprintf(stderr, "the search listed %d rows, not 100\n", int(dialog->rows().size()));
        return 1;
    }
    std::sort(keys.begin(), keys.end());
    std::sort(searches.begin(), searches.end());
    const double ours = keys[keys.size() / 2];
    const double alone = searches[searches.size() / 2];
    benchsupport::printRatio("keystroke to rows shown", ours, alone);

    // The use case beside the raw scan, for a query with hits early in the
    // table ("Page 12") and one without any ("quixotic"): the count reads
    // every row either way; the page of rows stops at its 100th hit.
    for (const QString& keyword : {QStringLiteral("Page 12"), QStringLiteral("quixotic")}) {
        const QByteArray key = keyword.toUtf8();
        const PageListParams params{.userId = "ann", .keyword = keyword, .limit = 100};
        const double repository = benchsupport::medianMicros(
            [&] { return benchsupport::run(search.call(params)).data->total; }, 51);
        const double count =
            benchsupport::medianMicros([&] { return rawStatement(lib.raw, kCount, key); }, 51);
        const double rows =
            benchsupport::medianMicros([&] { return rawStatement(lib.raw, kRows, key); }, 51);
        const double keys =
            benchsupport::medianMicros([&] { return rawStatement(lib.raw, kKeys, key); }, 51);
        const QByteArray name = "use case \"" + key + "\"";
        benchsupport::printRatio(name.constData(), repository, count + rows);
        std::printf("  raw count of all matches %10.1f us, raw first 100 rows %10.1f us\n", count,
                    rows);
        std::printf("  raw keys of all matches  %10.1f us (the use case's one pass)\n", keys);
    }
    return 0;
}
