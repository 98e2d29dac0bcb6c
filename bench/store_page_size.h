#pragma once

// PENMOOR_BENCH_PAGE_SIZE=65536 has a bench's store made as earlier builds
// made it, with 64 KiB pages: the file that an open then finds and keeps.

#include "data/datasources/local/local_database.h"

#include <QDir>
#include <QString>

#include <sqlite3.h>

namespace benchsupport {

// Makes the empty store in `folder` with `pageSize`, unless it is 0 (a new
// store, whose page size the open picks); answers `pageSize`.
inline int makeStoreWithPageSize(const QString& folder, int pageSize)
{
    if (pageSize <= 0)
        return 0;
    const QByteArray path =
        QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)).toUtf8();
    sqlite3* raw = nullptr;
    sqlite3_open(path.constData(), &raw);
    const QByteArray setUp =
        "PRAGMA encoding = 'UTF-16le'; PRAGMA page_size = " + QByteArray::number(pageSize) +
        "; PRAGMA journal_mode = WAL; CREATE TABLE \"made\" (\"x\");"
        " DROP TABLE \"made\";";
    sqlite3_exec(raw, setUp.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return pageSize;
}

// Makes the empty store in `folder` with the page size the environment asks
// for, if any; the page size the store then has, 0 when it is new.
inline int prepareStorePageSize(const QString& folder)
{
    return makeStoreWithPageSize(folder, qEnvironmentVariableIntValue("PENMOOR_BENCH_PAGE_SIZE"));
}

inline std::unique_ptr<LocalDatabase> openStore(const QString& folder)
{
    prepareStorePageSize(folder);
    return LocalDatabase::open(folder);
}

} // namespace benchsupport
