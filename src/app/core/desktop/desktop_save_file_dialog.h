#pragma once

#include "platform/dialogs/save_file_dialog.h"

class DesktopSaveFileDialog final : public SaveFileDialog {
  public:
    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup> groups,
                                                    QString suggestedName) override;
};
