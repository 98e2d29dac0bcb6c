#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's save dialog, behind an interface so that tests can answer it
// without a window.
class SaveFileDialog {
  public:
    struct FileTypeGroup {
        QString label;          // may be empty
        QStringList extensions; // without the leading dot: "md", "zip"
    };

    virtual ~SaveFileDialog() = default;
    // The chosen path, or none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup> groups,
                                                            QString suggestedName) = 0;
};
