#include "app/features/writing/widgets/export_run.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/widgets/export_notice.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/delayed_loading.h"
#include "app/widgets/dialog/styled_toast.h"

#include <QPointer>

#include <memory>

namespace {

// The pages a message names; the rest it counts.
constexpr qsizetype kNamedPages = 3;

QStringList titlesOf(const QList<Page>& pages)
{
    QStringList titles;
    for (qsizetype i = 0; i < pages.size() && i < kNamedPages; ++i)
        titles << pages.at(i).title;
    return titles;
}

} // namespace

QCoro::Task<void> runExport(ExportRun run)
{
    QPointer<WritingBloc> writing(&run.writing);
    QPointer<PageTreeBloc> tree(&run.tree);
    const UxLocalizations l10n;
    // What is exported is what was typed: the store holds it first.
    QCoro::Task<void> flushed = run.writing.flushPendingSave();
    co_await std::move(flushed);
    if (!writing || !tree)
        co_return;

    const auto listOnDemand = [&run] {
        return run.tree.onDemandPagesOf(run.type, run.id, run.userId);
    };
    QCoro::Task<DataResponse<QList<Page>>> listing = listOnDemand();
    const DataResponse<QList<Page>> onDemand = co_await std::move(listing);
    if (!writing || !tree)
        co_return;
    if (!onDemand.success) {
        showExportResult(DataResponse<bool>{.success = false});
        co_return;
    }
    const QList<Page> missing = onDemand.data.value_or(QList<Page>{});
    if (!missing.isEmpty()) {
        if (run.isConnected && !run.isConnected()) {
            StyledToast::fail(l10n.exportOfflineNotDownloaded(missing.size()),
                              Delays::toastToReadMs);
            co_return;
        }
        {
            auto loading =
                std::make_shared<DelayedLoading>(l10n.exportDownloading(1, missing.size()));
            QCoro::Task<void> downloading =
                run.writing.downloadPages(missing, [loading, l10n](int done, int total) {
                    loading->setMessage(l10n.exportDownloading(done, total));
                });
            co_await std::move(downloading);
        }
        if (!writing || !tree)
            co_return;
        // The rows of the downloaded pages lose their download buttons.
        run.tree.add(PageTreeRefresh{});
        // What the store still lacks, whatever the downloads answered.
        QCoro::Task<DataResponse<QList<Page>>> again = listOnDemand();
        const DataResponse<QList<Page>> left = co_await std::move(again);
        if (!writing || !tree)
            co_return;
        const QList<Page> notHere = left.data.value_or(missing);
        if (!left.success || !notHere.isEmpty()) {
            const QList<Page>& named = left.success ? notHere : missing;
            StyledToast::fail(l10n.exportNotDownloaded(named.size(), titlesOf(named)),
                              Delays::toastToReadMs);
            co_return;
        }
    }
    // What the writer sees: a page whose save the store refused (a full
    // disk) goes out with the editor's text, not the older stored one.
    auto loading = std::make_shared<std::unique_ptr<DelayedLoading>>();
    ExportOptions options{.texts = run.writing.unstoredTexts(),
                          .writing = [loading] { *loading = std::make_unique<DelayedLoading>(); }};
    QCoro::Task<DataResponse<bool>> exporting = run.export_(std::move(options));
    const DataResponse<bool> done = co_await std::move(exporting);
    loading->reset();
    if (writing && tree)
        showExportResult(done);
}
