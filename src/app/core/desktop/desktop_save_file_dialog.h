#pragma once

#include "platform/dialogs/save_file_dialog.h"

// The desktop's save dialog. It opens in the folder the user saved into last
// during this run, and before that in the user's documents folder (the home
// folder when there is none), never in the program's working folder.
class DesktopSaveFileDialog final : public SaveFileDialog {
  public:
    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup> groups,
                                                    QString suggestedName) override;

    // Where the dialog opens for a suggested file name.
    QString startPath(const QString& suggestedName) const;
    // The folder of a chosen path becomes the next start.
    void remember(const QString& chosenPath);

  private:
    QString _lastFolder;
};
