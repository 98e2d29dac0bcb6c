#pragma once

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace testsupport {

// Makes a folder append-only while it lives (the file system's "a"
// attribute): new files can be made and written in it, but no entry can be
// removed or renamed over, so every replacement fails at its last step, even
// for root. `active()` is false where the file system or the process's
// rights do not allow it; tests then skip.
class AppendOnlyFolder {
  public:
    explicit AppendOnlyFolder(const QString& path) : _path(QFile::encodeName(path))
    {
        _active = set(true);
    }
    ~AppendOnlyFolder()
    {
        if (_active)
            set(false);
    }
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

    bool active() const { return _active; }

  private:
    bool set(bool on) const
    {
#ifdef Q_OS_LINUX
        const int fd = ::open(_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
#else
        Q_UNUSED(on);
        return false;
#endif
    }

    QByteArray _path;
    bool _active = false;
};

} // namespace testsupport
