/*
 * Writes one stored page to a Markdown file and lists the on-demand pages of given stories. The
 * export copies the record before it awaits the dialog, so an edit stored meanwhile does not reach
 * the file.
 */
#include "data/reposities/page_reposity_impl.h"

#include "data/reposities/export_writer.h"
#include "data/reposities/model_lists.h"
#include "platform/dialogs/save_file_dialog.h"

#include <exception>
#include <stdexcept>

QCoro::Task<DataResponse<bool>> PageReposityImpl::export_(QString id, ExportOptions options)
{
    try {
        const auto stored = db().pages().getById(id);
        if (!stored)
            co_return DataResponse<bool>{.success = false};
        // What the writer sees, where the store does not hold it yet.
        const PageModel record = ExportWriter::withTexts({*stored}, options.texts).constFirst();
        // Checked ahead of the dialog, so nobody picks a path for an export that is then refused.
        if (auto refused = ExportWriter::refuseOnDemand({record}, QStringLiteral("export page")))
            co_return *refused;
        // Lands in the catch below: the caller gets a response, not an exception.
        if (!_saveDialog)
            throw std::logic_error("no save dialog to export with");
        const QString suffix = QStringLiteral(".md");
        const auto groups = ExportWriter::typeGroups(suffix);
        const QString suggested = ExportWriter::suggestedName(record.title, suffix);
        auto path = co_await _saveDialog->getSavePath(groups, suggested);
        // No path chosen still counts as success; only `data` tells whether a file was written.
        if (!path)
            co_return DataResponse<bool>{.success = true, .data = false};
        // "notes" becomes "notes.md" and "notes.txt" becomes "notes.txt.md".
        if (!path->endsWith(suffix))
            path->append(suffix);
        ExportWriter::writeMarkdown(*path, record.content);
        co_return DataResponse<bool>{.success = true, .data = true};
    } catch (...) {
        co_return ExportWriter::failed(QStringLiteral("export page"));
    }
}

// Answers from the local store alone; finding no page is still a success.
QCoro::Task<DataResponse<QList<Page>>>
PageReposityImpl::getOnDemandListByStories(QStringList storyIds)
{
    co_return DataResponse<QList<Page>>{
        .success = true, .data = toEntities(db().pages().onDemandPagesOfStories(storyIds))};
}
