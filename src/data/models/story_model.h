/*
 * Declares the story record that is stored and exchanged as JSON, and a converter that reduces a
 * story to its id.
 */
#pragma once

#include "data/models/json_reader.h"
#include "data/models/notebook_model.h"
#include "data/models/user_model.h"
#include "domain/entities/story.h"

#include <optional>

// Stored and JSON form of a story. It has no pages field.
struct StoryModel {
    // No conversion here reads or sets it: a model made from an entity has no key.
    std::optional<qint64> localKey;
    QString id;
    QString title;
    int status = 0;
    int order = -1;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<QString> emojiIcon;
    std::optional<UserModel> author;
    // Held by value, so each story has its own copy and a change to one does not reach the others.
    std::optional<NotebookModel> notebook;
    // fromJson() leaves this default; only fromEntity() replaces it.
    SyncItemStatus syncStatus = SyncItemStatus::created;

    static StoryModel fromJson(const Json& value);
    Json toJson() const;
    static StoryModel fromEntity(const Story& story);
    Story toEntity() const;
};

struct StoryModelConverter {
    static QString toStored(const std::optional<StoryModel>& story);
    static StoryModel fromStored(const QString& id);
};
