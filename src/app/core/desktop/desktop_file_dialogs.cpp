#include "app/core/desktop/desktop_open_file_dialog.h"
#include "app/core/desktop/desktop_save_file_dialog.h"

#include <QApplication>
#include <QFileDialog>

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

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::getSavePath(QList<FileTypeGroup> groups,
                                                                       QString suggestedName)
{
    co_return chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                  suggestedName, filterOf(groups)));
}
