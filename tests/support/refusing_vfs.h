#pragma once

// An SQLite file system of the tests' own, over the system's: it passes every
// call through until a test tells it to refuse writes, and then answers each
// write as a full disk (SQLITE_FULL) or a read-only file (SQLITE_READONLY)
// would. Installed as the default, so every connection opened afterwards,
// the program's own included, runs on it.

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

class RefusingVfs {
  public:
    enum class Mode { pass, full, readOnly };

    // Installs it once per process; later calls return the same one.
    static RefusingVfs& install()
    {
        static RefusingVfs vfs;
        return vfs;
    }

    void setMode(Mode mode) { _mode = mode; }
    Mode mode() const { return _mode; }
    int refusedWrites() const { return _refused; }

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        int mappedRegions; // of the shared-memory index, when it is one
    };

    RefusingVfs()
    {
        _real = sqlite3_vfs_find(nullptr);
        std::memcpy(&_vfs, _real, sizeof(sqlite3_vfs));
        _vfs.zName = "penmoor-refusing";
        _vfs.szOsFile = int(sizeof(File)) + _real->szOsFile;
        _vfs.pAppData = this;
        _vfs.xOpen = &RefusingVfs::open;
        sqlite3_vfs_register(&_vfs, 1);
        _methods = {};
    }

    static RefusingVfs& of(sqlite3_vfs* vfs) { return *static_cast<RefusingVfs*>(vfs->pAppData); }
    static File& fileOf(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* realOf(sqlite3_file* f) { return fileOf(f).real; }
    static RefusingVfs& self() { return install(); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* outFlags)
    {
        RefusingVfs& me = of(vfs);
        File& file = fileOf(f);
        file.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
        file.mappedRegions = 0;
        const int rc = me._real->xOpen(me._real, name, file.real, flags, outFlags);
        if (rc != SQLITE_OK || !file.real->pMethods) {
            file.base.pMethods = nullptr;
            return rc;
        }
        me._methods = *file.real->pMethods;
        me._methods.xClose = [](sqlite3_file* g) {
            const int closed = realOf(g)->pMethods->xClose(realOf(g));
            return closed;
        };
        me._methods.xRead = [](sqlite3_file* g, void* data, int amount, sqlite3_int64 offset) {
            return realOf(g)->pMethods->xRead(realOf(g), data, amount, offset);
        };
        me._methods.xWrite = [](sqlite3_file* g, const void* data, int amount,
                                sqlite3_int64 offset) {
            if (const int refusal = self().refusal())
                return refusal;
            return realOf(g)->pMethods->xWrite(realOf(g), data, amount, offset);
        };
        me._methods.xTruncate = [](sqlite3_file* g, sqlite3_int64 size) {
            return realOf(g)->pMethods->xTruncate(realOf(g), size);
        };
        me._methods.xSync = [](sqlite3_file* g, int flags) {
            return realOf(g)->pMethods->xSync(realOf(g), flags);
        };
        me._methods.xFileSize = [](sqlite3_file* g, sqlite3_int64* size) {
            return realOf(g)->pMethods->xFileSize(realOf(g), size);
        };
        me._methods.xLock = [](sqlite3_file* g, int lock) {
            return realOf(g)->pMethods->xLock(realOf(g), lock);
        };
        me._methods.xUnlock = [](sqlite3_file* g, int lock) {
            return realOf(g)->pMethods->xUnlock(realOf(g), lock);
        };
        me._methods.xCheckReservedLock = [](sqlite3_file* g, int* out) {
            return realOf(g)->pMethods->xCheckReservedLock(realOf(g), out);
        };
        me._methods.xFileControl = [](sqlite3_file* g, int op, void* arg) {
            return realOf(g)->pMethods->xFileControl(realOf(g), op, arg);
        };
        me._methods.xSectorSize = [](sqlite3_file* g) {
            return realOf(g)->pMethods->xSectorSize(realOf(g));
        };
        me._methods.xDeviceCharacteristics = [](sqlite3_file* g) {
            return realOf(g)->pMethods->xDeviceCharacteristics(realOf(g));
        };
        // Growing the log's index takes room on the disk as a write does.
        me._methods.xShmMap = [](sqlite3_file* g, int region, int size, int extend,
                                 void volatile** out) {
            File& mapped = fileOf(g);
            if (extend && region >= mapped.mappedRegions && self().mode() == Mode::full &&
                self().refusal()) {
                *out = nullptr;
                return SQLITE_IOERR_SHMSIZE;
            }
            const int rc = realOf(g)->pMethods->xShmMap(realOf(g), region, size, extend, out);
            if (rc == SQLITE_OK && *out)
                mapped.mappedRegions = std::max(mapped.mappedRegions, region + 1);
            return rc;
        };
        me._methods.xShmLock = [](sqlite3_file* g, int offset, int n, int flags) {
            return realOf(g)->pMethods->xShmLock(realOf(g), offset, n, flags);
        };
        me._methods.xShmBarrier = [](sqlite3_file* g) {
            realOf(g)->pMethods->xShmBarrier(realOf(g));
        };
        me._methods.xShmUnmap = [](sqlite3_file* g, int deleteFlag) {
            return realOf(g)->pMethods->xShmUnmap(realOf(g), deleteFlag);
        };
        me._methods.xFetch = [](sqlite3_file* g, sqlite3_int64 offset, int amount, void** out) {
            return realOf(g)->pMethods->xFetch(realOf(g), offset, amount, out);
        };
        me._methods.xUnfetch = [](sqlite3_file* g, sqlite3_int64 offset, void* data) {
            return realOf(g)->pMethods->xUnfetch(realOf(g), offset, data);
        };
        // Memory-mapped writes would pass by xWrite.
        me._methods.iVersion = std::min(file.real->pMethods->iVersion, 2);
        file.base.pMethods = &me._methods;
        return SQLITE_OK;
    }

    int refusal()
    {
        switch (_mode) {
        case Mode::pass:
            return 0;
        case Mode::full:
            ++_refused;
            return SQLITE_FULL;
        case Mode::readOnly:
            ++_refused;
            return SQLITE_READONLY;
        }
        return 0;
    }

    sqlite3_vfs* _real = nullptr;
    sqlite3_vfs _vfs{};
    sqlite3_io_methods _methods{};
    Mode _mode = Mode::pass;
    int _refused = 0;
};

} // namespace testsupport
