#pragma once

#include "data/models/json_reader.h"
#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"
#include "data/models/user_model.h"

#include <QList>

#include <optional>

// Readers of references nested in JSON. A reference is the referenced record's
// id text or the whole object: null gives none, a text a record that holds only
// that id, an object the record read in full (its own "data" member unwrapped);
// anything else is a TypeError.
struct WritingItemModel {
    static std::optional<UserModel> authorFromJson(const Json& value);
    static std::optional<NotebookModel> notebookFromJson(const Json& value);
    static std::optional<StoryModel> storyFromJson(const Json& value);
    // `nesting`: how deep the pages read sit inside other pages (see
    // PageModel::kMaxNesting).
    static std::optional<PageModel> pageFromJson(const Json& value, int nesting = 0);
    static std::optional<QList<PageModel>> pagesFromJson(const Json& value, int nesting = 0);

    // The same, reading member `key` of `object` (missing counts as null).
    static std::optional<UserModel> authorFromJson(const Json& object, const char* key);
    static std::optional<NotebookModel> notebookFromJson(const Json& object, const char* key);
    static std::optional<StoryModel> storyFromJson(const Json& object, const char* key);
    static std::optional<PageModel> pageFromJson(const Json& object, const char* key,
                                                 int nesting = 0);
    static std::optional<QList<PageModel>> pagesFromJson(const Json& object, const char* key,
                                                         int nesting = 0);
};
