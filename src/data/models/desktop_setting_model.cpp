/*
 * Converts the editor preferences between JSON, the model and the domain entity. Reading fills
 * absent members with defaults, and writing puts out the complete set. Unknown values pass through
 * the model unchanged and are replaced only on the way to the entity, so JSON written straight
 * from a parsed model still carries them.
 */
#include "data/models/desktop_setting_model.h"

DesktopSettingModel DesktopSettingModel::fromJson(const Json& value)
{
    const Json& o = json::unwrapData(value, "DesktopSettingModel");
    DesktopSettingModel m;
    // The fallbacks here repeat the initializers in the struct, so that an empty object reads as a
    // default model; change both together.
    m.fontFamily = json::string(o, "fontFamily", QStringLiteral("system"));
    m.fontSize = json::string(o, "fontSize", QStringLiteral("medium"));
    m.theme = json::int32(o, "theme", 0);
    m.isAutoIndent = json::boolean(o, "isAutoIndent", false);
    m.snapshotInterval = json::int32(o, "snapshotInterval", 60000);
    m.editorWidth = json::string(o, "editorWidth", QStringLiteral("default"));
    m.editorBackground = json::string(o, "editorBackground", QStringLiteral("default"));
    m.defaultNotebookName = json::string(o, "defaultNotebookName");
    return m;
}

Json DesktopSettingModel::toJson() const
{
    // Members are written even when they hold defaults or an empty text, so a reader can tell a
    // cleared notebook name from an absent one.
    Json o = Json::object();
    o["fontSize"] = json::fromQString(fontSize);
    o["fontFamily"] = json::fromQString(fontFamily);
    o["theme"] = theme;
    o["isAutoIndent"] = isAutoIndent;
    o["snapshotInterval"] = snapshotInterval;
    o["editorWidth"] = json::fromQString(editorWidth);
    o["editorBackground"] = json::fromQString(editorBackground);
    o["defaultNotebookName"] = json::fromQString(defaultNotebookName);
    return o;
}

// Copies the values without checking them. Designated initializers must follow the declaration
// order, which differs between model and entity: theme comes before editorWidth here and after
// editorBackground in toEntity.
DesktopSettingModel DesktopSettingModel::fromEntity(const DesktopSetting& s)
{
    return DesktopSettingModel{.fontSize = s.fontSize,
                               .fontFamily = s.fontFamily,
                               .theme = s.theme,
                               .isAutoIndent = s.isAutoIndent,
                               .snapshotInterval = s.snapshotInterval,
                               .editorWidth = s.editorWidth,
                               .editorBackground = s.editorBackground,
                               .defaultNotebookName = s.defaultNotebookName};
}

DesktopSetting DesktopSettingModel::toEntity() const
{
    // What the account or an older store holds may be a value no choice of
    // this program knows: it takes the default.
    return DesktopSetting{.fontSize = fontSize,
                          .fontFamily = fontFamily,
                          .editorWidth = editorWidth,
                          .editorBackground = editorBackground,
                          .theme = theme,
                          .isAutoIndent = isAutoIndent,
                          .snapshotInterval = snapshotInterval,
                          .defaultNotebookName = defaultNotebookName}
        .withKnownValues();
}
