/*
 * Shows Qt's file dialogs for opening and saving, and turns their answers into optional paths.
 * Both share the filter text and the handling of a cancelled dialog. Saving also keeps the last
 * folder used: startPath() reads it before the dialog opens and remember() updates it afterwards.
 */
#include "app/core/desktop/desktop_open_file_dialog.h"
#include "app/core/desktop/desktop_save_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString filterOf(const QList<SaveFileDialog::FileTypeGroup>& groups)
{
    QStringList filters;
    for (const auto& group : groups) {
        QStringList patterns;
        for (const QString& extension : group.extensions)
            patterns << QStringLiteral("*.") + extension;
        filters << QStringLiteral("%1 (%2)").arg(group.label, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

// Qt returns an empty path when the user cancels; callers get nullopt instead.
std::optional<QString> chosen(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

QCoro::Task<std::optional<QString>> DesktopOpenFileDialog::getOpenPath(QList<FileTypeGroup> groups)
{
    co_return chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                  QString(), filterOf(groups)));
}

QString DesktopSaveFileDialog::startPath(const QString& suggestedName) const
{
    // The remembered folder may have been deleted or unmounted since the last save, so it is
    // checked again each time.
    QString folder = _lastFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is named whether or not it is there; the dialog
    // would open a missing one in the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(suggestedName);
}

void DesktopSaveFileDialog::remember(const QString& chosenPath)
{
    // A cancelled dialog leaves the last folder as it was.
    if (!chosenPath.isEmpty())
        _lastFolder = QFileInfo(chosenPath).absolutePath();
}

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::getSavePath(QList<FileTypeGroup> groups,
                                                                       QString suggestedName)
{
    const QString path = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), startPath(suggestedName), filterOf(groups));
    remember(path);
    co_return chosen(path);
}
