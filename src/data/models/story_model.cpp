/*
 * Converts a story, with its author and notebook, between JSON, the stored model and the domain
 * entity. The nested records are converted by their own models, and an absent one stays absent in
 * each direction. The sync status passes only between model and entity, since the JSON has no
 * member for it. The converter keeps a story's id alone.
 */
#include "data/models/story_model.h"

#include "data/models/writing_item_model.h"

StoryModel StoryModel::fromJson(const Json& value)
{
    const Json& o = json::unwrapData(value, "StoryModel");
    StoryModel m;
    m.author = WritingItemModel::authorFromJson(o, "author");
    m.notebook = WritingItemModel::notebookFromJson(o, "notebook");
    m.title = json::string(o, "title");
    m.status = json::int32(o, "status", 0);
    // -1 marks a missing order, so it stays distinct from a story whose order is 0.
    m.order = json::int32(o, "order", -1);
    m.id = json::string(o, "_id");
    m.created = json::date(o, "created");
    m.updated = json::date(o, "updated");
    m.emojiIcon = json::optionalString(o, "emojiIcon");
    return m;
}

Json StoryModel::toJson() const
{
    Json o = Json::object();
    o["_id"] = json::fromQString(id);
    o["title"] = json::fromQString(title);
    o["status"] = status;
    o["order"] = order;
    o["created"] = json::dateValue(created);
    o["updated"] = json::dateValue(updated);
    o["emojiIcon"] = json::optionalStringValue(emojiIcon);
    o["author"] = author ? author->toJson() : Json(nullptr);
    // Writes the whole notebook, not its id; null when the story has none.
    o["notebook"] = notebook ? notebook->toJson() : Json(nullptr);
    return o;
}

StoryModel StoryModel::fromEntity(const Story& s)
{
    StoryModel m;
    m.id = s.id;
    m.title = s.title;
    m.status = s.status;
    m.order = s.order;
    m.created = s.created;
    m.updated = s.updated;
    m.emojiIcon = s.emojiIcon;
    if (s.author)
        m.author = UserModel::fromEntity(*s.author);
    // Guards the dereference: a story without a notebook leaves the model's notebook unset.
    if (s.notebook)
        m.notebook = NotebookModel::fromEntity(*s.notebook);
    m.syncStatus = s.syncStatus;
    return m;
}

Story StoryModel::toEntity() const
{
    Story s;
    s.title = title;
    s.status = status;
    s.order = order;
    s.id = id;
    if (author)
        s.author = author->toEntity();
    s.created = created;
    s.updated = updated;
    if (notebook)
        s.notebook = notebook->toEntity();
    s.emojiIcon = emojiIcon;
    s.syncStatus = syncStatus;
    return s;
}

QString StoryModelConverter::toStored(const std::optional<StoryModel>& story)
{
    // No story gives a null QString, so callers need no separate flag for it.
    return story ? story->id : QString();
}

StoryModel StoryModelConverter::fromStored(const QString& id)
{
    // Everything but the id is a default, so this must not be saved over the full story.
    StoryModel m;
    m.id = id;
    return m;
}
