#pragma once

#include "app/widgets/dialog/toast_type.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSysInfo>

#include <functional>

class StoragePermission;

// The steps of every download from the content server (a font, a white-noise
// recording): a confirmation; the "deviceOffline" notice when offline; the
// storage permission (not asked on macOS); the loading card while the file
// comes; on success, a moment later, the card closes, the success notice shows
// and the follow-up runs; on failure the card closes and "downloadError"
// shows. Whether it worked is the download's own answer, which callers take
// from the file being there.
struct DownloadSequence {
    QString confirmMessage;
    // True when the file is complete and in place.
    std::function<QCoro::Task<bool>()> download;
    QString successMessage;
    // Runs after the success notice; when an owner is given, only while it
    // still lives: the dialog that started the download may have closed.
    std::function<void()> onDownloaded;
    QPointer<QObject> owner;
    // The notice of a download that threw rather than answered false.
    ToastType thrownToast = ToastType::fail;
    bool asksPermission = QSysInfo::productType() != QLatin1String("macos");

    // Shows the confirmation; the rest follows its "confirm".
    static void start(DownloadSequence sequence, StoragePermission& permission);
    // The steps after the confirmation; the task ends when the sequence
    // does, follow-up included.
    static QCoro::Task<void> run(DownloadSequence sequence, StoragePermission& permission);
};
