#pragma once

#include "domain/core/data_response.h"
#include "domain/core/enums.h"
#include "domain/core/params.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class PageTreeBloc;
class WritingBloc;

// An export as the writer starts it, from the tree's menus or the editor:
// the open page's typing stored first; then every page it would write whose
// text is only on the account downloaded, with a count on the loading card;
// then the export itself, with the editor's texts that the store did not
// take in place of the stored ones and the loading card while an archive is
// written, and the toast of its result. When a text cannot be downloaded
// (offline, a failure) nothing is written, and the toast says how many
// pages, and which, are missing.
struct ExportRun {
    WritingBloc& writing;
    PageTreeBloc& tree;
    // What is exported: a page, a story, or a notebook (the user's default
    // one for an empty id).
    WritingItemType type = WritingItemType::page;
    QString id;
    QString userId;
    std::function<bool()> isConnected;
    // The export once every text is here.
    std::function<QCoro::Task<DataResponse<bool>>(ExportOptions)> export_;
};

QCoro::Task<void> runExport(ExportRun run);
