/*
 * Declares the desktop's open dialog, which keeps no state between calls.
 */
#pragma once

#include "platform/dialogs/open_file_dialog.h"

class DesktopOpenFileDialog final : public OpenFileDialog {
  public:
    QCoro::Task<std::optional<QString>> getOpenPath(QList<FileTypeGroup> groups) override;
};
