#pragma once

#include "platform/dialogs/save_file_dialog.h"

// The desktop's open dialog, behind an interface so that tests can answer it
// without a window.
class OpenFileDialog {
  public:
    using FileTypeGroup = SaveFileDialog::FileTypeGroup;

    virtual ~OpenFileDialog() = default;
    // The chosen file, or none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> getOpenPath(QList<FileTypeGroup> groups) = 0;
};
