#pragma once

#include "domain/core/enums.h"
#include "domain/entities/profile.h"
#include "domain/entities/sync_task.h"
#include "domain/entities/writing_item.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Inputs of the use cases, made by the caller for one call.

struct WritingItemParams {
    WritingItemType type = WritingItemType::page;
    std::optional<WritingItem> item;
    QString id;
    QString storyTitle;
    QString pageTitle;
    QString userId;
    // The least time in milliseconds between two version snapshots of a page;
    // none takes the repository's default.
    std::optional<int> snapshotInterval;
    bool isSoftDelete = true;
};

struct PageListParams {
    QString userId;
    QString keyword;
    int offset = 0;
    int limit = 10;
    QString storyId;
    QString parentId;
};

struct StoryListParams {
    QString userId;
    // Empty: the stories that belong to no notebook (the default notebook).
    QString notebookId;
};

// A page's title and text as the writer sees them in the editor, where the
// store does not hold them yet (it refused the save: a full disk).
struct PageText {
    QString pageId;
    QString title;
    QString content;

    bool operator==(const PageText&) const = default;
};

// What an export takes from the screen besides the item.
struct ExportOptions {
    // Written in place of the stored title and text of their pages.
    QList<PageText> texts;
    // Called once the target is chosen, before an archive is written, so that
    // the screen can show that the export works meanwhile.
    std::function<void()> writing;
};

struct ExportParams {
    QString id;
    QString userId;
    ExportOptions options;
};

// A page sent to the account; `text` (the editor's, not stored yet) is sent in
// place of the stored title and text.
struct UploadPageParams {
    QString pageId;
    std::optional<PageText> text;
};

struct DownloadParams {
    QString url;
    QString savePath;
};

struct UploadParams {
    QString userId;
    QString file; // path of a local file
};

struct SyncParams {
    QString userId;
    QString schemaVersion;
    std::shared_ptr<ScheduledJob> task;
    std::shared_ptr<SyncSocket> socket;
    SyncType type = SyncType::autoSync;
};

struct ProfileParams {
    Profile profile;
    bool syncToServer = false;
};

struct LoginParams {
    QString username;
    QString password;
    bool rememberPassword = false;
    // The interface's locale at the sign-in ("en_US"). A profile that has
    // never signed in on this machine takes it, so that the first sign-in
    // keeps the language in use instead of the stored default; later ones
    // keep the profile's, which is the user's choice. Empty: no change.
    QString locale;
};
