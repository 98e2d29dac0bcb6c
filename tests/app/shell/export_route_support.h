#pragma once

// What the export routes' tests share: a menu entry picked by its label, and
// an archive read back entry by entry.

#include <QAction>
#include <QByteArray>
#include <QMap>
#include <QMenu>
#include <QString>

#include <quazip.h>
#include <quazipfile.h>

namespace testsupport {

// Every entry of an archive by name; empty when it is no archive.
inline QMap<QString, QByteArray> readZip(const QString& path)
{
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        entries.insert(zip.getCurrentFileName(), file.readAll());
    }
    return entries;
}

// Triggers the menu entry with the label; false when the menu has none.
inline bool pick(QMenu* menu, const QString& label)
{
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text().section(u'\t', 0, 0) == label) {
            menu->close();
            action->trigger();
            return true;
        }
    menu->close();
    return false;
}

} // namespace testsupport
