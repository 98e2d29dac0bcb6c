#pragma once

#include "core/clock.h"
#include "data/models/page_model.h"
#include "domain/core/data_response.h"
#include "domain/core/params.h"
#include "platform/dialogs/save_file_dialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QuaZip;

// The file side of the exports: the names that titles become, the Markdown
// file of one page, and a zip archive that is built beside its target and
// only replaces it once complete, so that a failed export leaves no partial
// file and never damages a file that was there before. Every failure throws.
//
// An archive is planned on the caller's thread (the names, from the records
// read there) and compressed in a worker thread, so that a big notebook does
// not hold the window; the worker touches nothing but its own copy of the
// plan and the files.
class ExportWriter {
  public:
    // What an item whose title filters to nothing is called.
    static constexpr const char* kStandInName = "untitled";

    // The title without the characters of the file-name filter and without
    // backslashes: one file name, never a folder path, on any system, the
    // same for a page's file and an archive's entry. It is never empty, and
    // it is cut to the 255 bytes of UTF-8 that a file system takes for one
    // name, never inside a character.
    static QString nameOf(const QString& title);
    // What an export answers when it fails: no success, the error as a
    // common failure, and data false; the error is logged (and reported) with
    // `what` naming the export. Call it inside the catch block.
    static DataResponse<bool> failed(const QString& what);
    // What an export answers, before it asks for a path, when pages that it
    // would write have their text only on the account (sync status onDemand):
    // no success, and nothing written, since such a page would go out empty.
    // None when no page is such.
    static std::optional<DataResponse<bool>> refuseOnDemand(const QList<PageModel>& pages,
                                                            const QString& what);

    // A name for the save dialog to suggest, short enough for one name with
    // its suffix.
    static QString suggestedName(const QString& title, const QString& suffix);
    // The one file-type group that the save dialog offers for a suffix.
    static QList<SaveFileDialog::FileTypeGroup> typeGroups(const QString& suffix);
    // Writes the text as UTF-8 through a temporary file in the same folder.
    static void writeMarkdown(const QString& path, const QString& content);
    // The pages with the title and text of the writer's, where `texts` holds
    // them (the editor's that the store has not taken yet; the newest last).
    static QList<PageModel> withTexts(QList<PageModel> pages, const QList<PageText>& texts);

    // Starts an archive that will replace `path` when committed.
    ExportWriter(const QString& path, const Clock& clock);
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // A folder for an item, named after its title and unique in the archive.
    QString addFolder(const QString& title);
    // One entry per page, "<folder>/<name>.md" (at the root for no folder).
    // Throws for a page whose text is only on the account.
    void addPages(const QString& folder, const QList<PageModel>& pages);
    // Writes the archive and puts it in place, in a worker thread; finishes
    // (or throws) when the file is there, the caller's loop running meanwhile.
    QCoro::Task<void> commit();
    // The same on the calling thread.
    void commitHere() const;

    // Called in the worker before it writes, for tests that hold it there.
    void setWorkerStart(std::function<void()> start) { _workerStart = std::move(start); }

  private:
    struct Entry {
        QString name;
        QString content;
        QDateTime dateTime;
    };
    // Everything the worker needs, owned by it.
    struct Plan {
        QString path;
        // The archive's file mode; negative to keep the temporary file's.
        int mode = -1;
        QList<Entry> entries;
    };
    // Writes the archive; answers a line for the log, empty for none.
    static QString _write(const Plan& plan);
    static void _addEntry(QuaZip& zip, const Entry& entry);

    // `name` and `suffix`, else with "_" and the time as HHmmss before the
    // suffix, else with a counter after that: unique among `used`, ignoring
    // case, as the file systems that the archive is unpacked on may. The last
    // segment is cut so that it fits one file-system name with what follows.
    QString _settle(const QString& name, const QString& suffix, QSet<QString>& used) const;

    QString _path;
    const Clock& _clock;
    QList<Entry> _entries;
    std::function<void()> _workerStart;
    QSet<QString> _usedFolders;
    QSet<QString> _usedEntries;
};
