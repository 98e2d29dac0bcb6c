/*
 * Converts a notebook between its JSON, its stored model and its domain entity. Replies enter
 * through fromJson() and reach the domain through toEntity(); the way back is fromEntity() and
 * toJson(). JSON carries no sync status, so that survives only the entity conversions, and
 * localKey is set by neither. The converter reduces a notebook to its id.
 */
#include "data/models/notebook_model.h"

#include "data/models/writing_item_model.h"

NotebookModel NotebookModel::fromJson(const Json& value)
{
    const Json& o = json::unwrapData(value, "NotebookModel");
    NotebookModel m;
    m.author = WritingItemModel::authorFromJson(o, "author");
    m.title = json::string(o, "title");
    m.status = json::int32(o, "status", 0);
    m.id = json::string(o, "_id");
    m.created = json::date(o, "created");
    m.updated = json::date(o, "updated");
    m.emojiIcon = json::optionalString(o, "emojiIcon");
    // A missing or null style becomes "mint", so an empty style, which toJson() writes as null,
    // does not come back empty.
    m.style = json::string(o, "style", QStringLiteral("mint"));
    return m;
}

Json NotebookModel::toJson() const
{
    Json o = Json::object();
    o["_id"] = json::fromQString(id);
    o["title"] = json::fromQString(title);
    o["status"] = status;
    o["created"] = json::dateValue(created);
    o["updated"] = json::dateValue(updated);
    o["emojiIcon"] = json::optionalStringValue(emojiIcon);
    o["style"] = json::optionalStringValue(style);
    o["author"] = author ? author->toJson() : Json(nullptr);
    return o;
}

NotebookModel NotebookModel::fromEntity(const Notebook& n)
{
    NotebookModel m;
    m.id = n.id;
    m.title = n.title;
    m.status = n.status;
    m.created = n.created;
    m.updated = n.updated;
    m.emojiIcon = n.emojiIcon;
    m.style = n.style;
    if (n.author)
        m.author = UserModel::fromEntity(*n.author);
    m.syncStatus = n.syncStatus;
    return m;
}

Notebook NotebookModel::toEntity() const
{
    // Designated initializers have to follow the order in which Notebook declares its fields.
    return Notebook{.author = author ? std::optional(author->toEntity()) : std::nullopt,
                    .title = title,
                    .status = status,
                    .id = id,
                    .created = created,
                    .updated = updated,
                    .emojiIcon = emojiIcon,
                    .style = style,
                    .syncStatus = syncStatus};
}

QString NotebookModelConverter::toStored(const std::optional<NotebookModel>& notebook)
{
    return notebook ? notebook->id : QString();
}

NotebookModel NotebookModelConverter::fromStored(const QString& id)
{
    // Only the id is real; the title, dates and style are the defaults of a new model, not the
    // notebook's own values.
    NotebookModel m;
    m.id = id;
    return m;
}
