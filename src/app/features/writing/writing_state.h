#pragma once

#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"

#include <QString>

enum class WritingStatus { loading, loaded, loadFail, pageUpdated, deleted, empty };

// What the writing screen shows and which notebook, story and page are
// current. The empty items stand for none (the empty notebook also for the
// default notebook).
struct WritingState {
    Notebook currentNotebook;
    Story currentStory;
    Page currentPage;
    WritingStatus status = WritingStatus::loading;
    // Why a load failed ("" when the failure said nothing); set only in the
    // state that `pageLoadFail` makes.
    QString message;

    bool operator==(const WritingState&) const = default;

    // This state with another status and the same items.
    WritingState withStatus(WritingStatus next) const
    {
        WritingState copy = *this;
        copy.status = next;
        copy.message.clear();
        return copy;
    }

    // The state of a failed load: empty items and the failure's message.
    static WritingState pageLoadFail(QString message)
    {
        WritingState fail;
        fail.status = WritingStatus::loadFail;
        fail.message = std::move(message);
        return fail;
    }
    bool isPageLoadFail() const { return status == WritingStatus::loadFail; }
};
