#pragma once

// The files that the export tests read back: an archive's entries, a file.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace testsupport {

struct ZipEntry {
    QString name;
    QByteArray bytes;
    quint16 method = 0;
    // The Unix mode in the entry's external attributes.
    quint32 mode = 0;
};

// Every entry of an archive, in archive order; empty when it is no archive.
inline QList<ZipEntry> readZip(const QString& path)
{
    QList<ZipEntry> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        out.append(ZipEntry{info.name, file.readAll(), info.method, info.externalAttr >> 16});
    }
    return out;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
