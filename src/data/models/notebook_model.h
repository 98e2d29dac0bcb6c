/*
 * Declares the notebook record that is stored and exchanged as JSON, with a converter that stands
 * for a notebook by its id alone.
 */
#pragma once

#include "data/models/json_reader.h"
#include "data/models/user_model.h"
#include "domain/entities/notebook.h"

#include <optional>

// Stored and JSON form of a notebook.
struct NotebookModel {
    // Left empty by fromJson() and fromEntity(), and not handed on by toEntity() or toJson().
    std::optional<qint64> localKey;
    QString id;
    QString title;
    int status = 0;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<QString> emojiIcon;
    std::optional<QString> style = QStringLiteral("mint");
    std::optional<UserModel> author;
    // Not part of the JSON, so a notebook read by fromJson() keeps this default.
    SyncItemStatus syncStatus = SyncItemStatus::created;

    static NotebookModel fromJson(const Json& value);
    Json toJson() const;
    static NotebookModel fromEntity(const Notebook& notebook);
    Notebook toEntity() const;
};

struct NotebookModelConverter {
    static QString toStored(const std::optional<NotebookModel>& notebook);
    static NotebookModel fromStored(const QString& id);
};
