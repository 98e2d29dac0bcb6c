#pragma once

// What a store wrote, counted in the pages (frames) that its commits add to
// the log beside the database file: a commit adds at least one, so none
// means nothing was committed. Read through a connection of its own, as
// another program sees the file, and with no clock involved.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace testsupport {

// The pages written into the log beside the database file at `path` since
// the last call, which folds the log into the file and empties it; -1 when
// the file cannot be read.
inline int framesSinceLastLook(const QString& path)
{
    const QString name = QStringLiteral("frames");
    int frames = -1;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(path);
        if (raw.open()) {
            QSqlQuery q(raw);
            if (q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next())
                frames = q.value(1).toInt();
            q.finish();
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return frames;
}

} // namespace testsupport
