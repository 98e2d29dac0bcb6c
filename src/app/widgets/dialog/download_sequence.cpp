/*
 * Takes a download from the user's consent to a notice of its outcome. start() only opens the
 * dialog and returns; run() is the coroutine behind its confirm callback. The connection and
 * permission checks come before the loading card, so their early exits have no card to dismiss.
 */
#include "app/widgets/dialog/download_sequence.h"

#include "app/core/desktop/storage_permission.h"
#include "app/core/global/global.h"
#include "app/core/timing/delays.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"

void DownloadSequence::start(DownloadSequence sequence, StoragePermission& permission)
{
    const QString message = sequence.confirmMessage;
    // The sequence is copied into the callback, but the permission is held by reference and must
    // outlive both the dialog and the task.
    StyledDialog::show(new ConfirmDialog(message, [sequence, &permission] {
        fireAndForget(run(sequence, permission), QStringLiteral("download error"));
    }));
}

QCoro::Task<void> DownloadSequence::run(DownloadSequence sequence, StoragePermission& permission)
{
    const UxLocalizations l10n;
    // Recorded before the first suspension, since a null owner later could mean either never given
    // or destroyed meanwhile.
    const bool owned = !sequence.owner.isNull();
    if (!Global::isConnected) {
        StyledToast::info(l10n.deviceOffline());
        co_return;
    }
    if (sequence.asksPermission) {
        auto asked = permission.request();
        const bool granted = co_await asked;
        if (!granted) {
            StyledToast::info(l10n.storagePermission());
            co_return;
        }
    }
    StyledLoading::show(l10n.downloading() + QStringLiteral("..."));
    bool complete = false;
    try {
        auto downloading = sequence.download();
        complete = co_await downloading;
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("download error"), QString::fromUtf8(error.what()));
        StyledLoading::dismiss();
        StyledToast::notify(sequence.thrownToast, l10n.downloadError());
        co_return;
    }
    if (!complete) {
        StyledLoading::dismiss();
        StyledToast::fail(l10n.downloadError());
        co_return;
    }
    auto pause = Delays::wait(Delays::downloadDoneMs);
    co_await pause;
    StyledLoading::dismiss();
    StyledToast::success(sequence.successMessage);
    // With no owner the follow-up runs regardless; an owner destroyed during the awaits skips it,
    // though the success toast still shows.
    if ((!owned || sequence.owner) && sequence.onDownloaded)
        sequence.onDownloaded();
}
