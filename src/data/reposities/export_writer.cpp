#include "data/reposities/export_writer.h"

#include "core/utils/helper.h"
#include "core/utils/logger.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A temporary file is made readable by its owner only; the archive that
// replaces a file keeps that file's permissions, and a new one gets those of
// any new file: read and write for all, less the process's umask. Asked on
// the caller's thread: reading the umask sets it for a moment, which a file
// another thread made meanwhile would get.
int usualModeFor(const QString& target)
{
#ifdef Q_OS_UNIX
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
        return int(existing.st_mode & 07777);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return int(0666 & ~mask);
#else
    Q_UNUSED(target);
    return -1;
#endif
}

// Says why the mode could not be given, for the log; empty when it was.
QString giveMode(const QString& temporary, int mode)
{
#ifdef Q_OS_UNIX
    if (mode >= 0 && ::chmod(QFile::encodeName(temporary).constData(), mode_t(mode)) != 0)
        return QStringLiteral("export keeps the temporary file's permissions: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
#else
    Q_UNUSED(temporary);
    Q_UNUSED(mode);
#endif
    return QString();
}

// What the worker hands back: its failure, and a line for the log.
struct WorkerResult {
    std::exception_ptr error;
    QString note;
};

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// The most that common file systems take for one name, counted in UTF-8 bytes.
constexpr qsizetype kMaxNameBytes = 255;

qsizetype utf8Width(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The longest start of `text` that takes at most `bytes` bytes of UTF-8,
// never ending inside a character. A lone surrogate counts as the U+FFFD that
// it is written as.
QString cutToUtf8(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text[end], text[end + 1]) : text[end].unicode();
        used += utf8Width(c);
        if (used > bytes)
            break;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

// `name` with its last segment cut so that it still fits one file-system name
// once `tail` is appended to it.
QString fitWithTail(const QString& name, const QString& tail)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString last = name.mid(slash + 1);
    const qsizetype room = kMaxNameBytes - tail.toUtf8().size();
    return name.left(slash + 1) + cutToUtf8(last, room) + tail;
}

} // namespace

QString ExportWriter::nameOf(const QString& title)
{
    // The filter takes "/" and ":"; a backslash separates folders on Windows
    // and in many unzip tools, so it goes too: a name is always one name.
    QString filtered = Helper::filterFileName(title);
    filtered.remove(u'\\');
    const QString name = cutToUtf8(filtered, kMaxNameBytes);
    if (name.trimmed().isEmpty())
        return QString::fromLatin1(kStandInName);
    return name;
}

QString ExportWriter::suggestedName(const QString& title, const QString& suffix)
{
    return fitWithTail(nameOf(title), suffix);
}

QList<SaveFileDialog::FileTypeGroup> ExportWriter::typeGroups(const QString& suffix)
{
    return {SaveFileDialog::FileTypeGroup{.label = QString(), .extensions = {suffix.mid(1)}}};
}

void ExportWriter::writeMarkdown(const QString& path, const QString& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = Helper::convertStringToUint8List(content);
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

ExportWriter::ExportWriter(const QString& path, const Clock& clock) : _path(path), _clock(clock) {}

QString ExportWriter::addFolder(const QString& title)
{
    return _settle(nameOf(title), QString(), _usedFolders);
}

void ExportWriter::addPages(const QString& folder, const QList<PageModel>& pages)
{
    const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
    for (const PageModel& page : pages) {
        if (page.syncStatus == SyncItemStatus::onDemand)
            fail(QStringLiteral("the text of page %1 is only on the account").arg(page.id));
        const QString name =
            _settle(prefix + nameOf(page.title), QStringLiteral(".md"), _usedEntries);
        _entries.append(
            Entry{.name = name, .content = page.content, .dateTime = _clock.now().toQDateTime()});
    }
}

QString ExportWriter::_settle(const QString& name, const QString& suffix, QSet<QString>& used) const
{
    // The cut comes first, so that two names that differ only beyond it are
    // told apart by the stamp rather than colliding when unpacked.
    QString candidate = fitWithTail(name, suffix);
    if (used.contains(candidate.toCaseFolded())) {
        const QString stamp = u'_' + _clock.now().toQDateTime().toString(QStringLiteral("HHmmss"));
        candidate = fitWithTail(name, stamp + suffix);
        for (int n = 2; used.contains(candidate.toCaseFolded()); ++n)
            candidate = fitWithTail(name, stamp + u'_' + QString::number(n) + suffix);
    }
    used.insert(candidate.toCaseFolded());
    return candidate;
}

void ExportWriter::_addEntry(QuaZip& zip, const Entry& entry)
{
    QuaZipNewInfo info(entry.name);
    info.dateTime = entry.dateTime;
    // A regular file that its owner may write and anyone may read, as a new
    // file is: without it every unpacked file has mode 000.
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    QuaZipFile file(&zip);
    const QByteArray bytes = Helper::convertStringToUint8List(entry.content);
    if (!file.open(QIODevice::WriteOnly, info))
        fail(QStringLiteral("cannot add %1 (%2)").arg(entry.name).arg(file.getZipError()));
    if (file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot add %1 (%2)").arg(entry.name).arg(file.getZipError()));
    file.close();
    if (file.getZipError() != ZIP_OK)
        fail(QStringLiteral("cannot add %1 (%2)").arg(entry.name).arg(file.getZipError()));
}

QString ExportWriter::_write(const Plan& plan)
{
    QTemporaryFile temporary(
        QFileInfo(plan.path).absoluteDir().filePath(QStringLiteral(".export-XXXXXX.part")));
    // The name is reserved by opening; the archive then writes it afresh.
    if (!temporary.open())
        fail(QStringLiteral("cannot write beside %1: %2").arg(plan.path, temporary.errorString()));
    temporary.close();
    {
        QuaZip zip(temporary.fileName());
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            fail(QStringLiteral("cannot create the archive for %1 (%2)")
                     .arg(plan.path)
                     .arg(zip.getZipError()));
        for (const Entry& entry : plan.entries)
            _addEntry(zip, entry);
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            fail(QStringLiteral("cannot finish the archive for %1 (%2)")
                     .arg(plan.path)
                     .arg(zip.getZipError()));
    }
    const QString note = giveMode(temporary.fileName(), plan.mode);
    // A rename within one folder replaces the target in one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(plan.path.toStdU16String()), error);
    if (error)
        fail(QStringLiteral("cannot replace %1: %2")
                 .arg(plan.path, QString::fromStdString(error.message())));
    temporary.setAutoRemove(false);
    return note;
}

QCoro::Task<void> ExportWriter::commit()
{
    // The worker owns copies: nothing it reads changes or goes while it runs.
    QFuture<WorkerResult> writing = QtConcurrent::run(
        [plan = Plan{.path = _path, .mode = usualModeFor(_path), .entries = _entries},
         start = _workerStart]() {
            WorkerResult result;
            try {
                if (start)
                    start();
                result.note = _write(plan);
            } catch (...) {
                result.error = std::current_exception();
            }
            return result;
        });
    const WorkerResult done = co_await writing;
    if (!done.note.isEmpty())
        Logger::info(done.note);
    if (done.error)
        std::rethrow_exception(done.error);
}

void ExportWriter::commitHere() const
{
    const QString note =
        _write(Plan{.path = _path, .mode = usualModeFor(_path), .entries = _entries});
    if (!note.isEmpty())
        Logger::info(note);
}

QList<PageModel> ExportWriter::withTexts(QList<PageModel> pages, const QList<PageText>& texts)
{
    for (PageModel& page : pages)
        for (const PageText& text : texts)
            if (text.pageId == page.id) {
                page.title = text.title;
                page.content = text.content;
            }
    return pages;
}

DataResponse<bool> ExportWriter::failed(const QString& what)
{
    const std::exception_ptr error = std::current_exception();
    Logger::error(what + QStringLiteral(" failed"), error);
    return DataResponse<bool>{.success = false,
                              .failure = Failure{.error = error, .errorType = ErrorType::common},
                              .data = false};
}

std::optional<DataResponse<bool>> ExportWriter::refuseOnDemand(const QList<PageModel>& pages,
                                                               const QString& what)
{
    QStringList ids;
    for (const PageModel& page : pages)
        if (page.syncStatus == SyncItemStatus::onDemand)
            ids << page.id;
    if (ids.isEmpty())
        return std::nullopt;
    Logger::info(
        QStringLiteral("%1 writes nothing: the text of %2 page(s) is only on the account (%3)")
            .arg(what)
            .arg(ids.size())
            .arg(ids.join(QStringLiteral(", "))));
    return DataResponse<bool>{
        .success = false,
        .failure = Failure{.message = QStringLiteral("%1 page(s) not downloaded").arg(ids.size()),
                           .errorType = ErrorType::common},
        .data = false};
}
