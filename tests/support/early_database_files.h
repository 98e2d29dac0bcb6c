#pragma once

#include "data/datasources/local/local_database.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Database files in the states that earlier runs and builds leave, made with
// SQLite alone, for the open to find in a folder.
namespace testsupport {

namespace detail {

inline bool runOnNewFile(const QString& folder, const QStringList& statements)
{
    const QString name = QStringLiteral("early-file");
    bool ran = true;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
        ran = raw.open();
        QSqlQuery q(raw);
        for (const QString& statement : statements)
            ran = ran && q.exec(statement);
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ran;
}

} // namespace detail

// What a first open leaves when it is killed after switching the new file to
// WAL, before its tables are made.
inline bool makeFileOfAStoppedFirstOpen(const QString& folder)
{
    return detail::runOnNewFile(folder, {QStringLiteral("PRAGMA encoding = 'UTF-16le'"),
                                         QStringLiteral("PRAGMA page_size = 65536"),
                                         QStringLiteral("PRAGMA journal_mode = WAL")});
}

// A file of an early build: SQLite's default encoding, UTF-8, and a pages
// table that the open brings up to the current schema.
inline bool makeUtf8File(const QString& folder)
{
    return detail::runOnNewFile(
        folder,
        {QStringLiteral("PRAGMA encoding = 'UTF-8'"), QStringLiteral("PRAGMA journal_mode = WAL"),
         QStringLiteral(R"(CREATE TABLE "Page" ("localKey" INTEGER PRIMARY KEY )"
                        R"(AUTOINCREMENT, "id" TEXT, "content" TEXT))")});
}

} // namespace testsupport
