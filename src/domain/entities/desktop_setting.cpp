#include "domain/entities/desktop_setting.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QString DesktopSetting::toString() const
{
    return TextForm("DesktopSetting")
        .field("fontSize", fontSize)
        .field("fontFamily", fontFamily)
        .field("editorWidth", editorWidth)
        .field("editorBackground", editorBackground)
        .field("theme", theme)
        .field("isAutoIndent", isAutoIndent)
        .field("snapshotInterval", snapshotInterval)
        .field("defaultNotebookName", defaultNotebookName)
        .str();
}

size_t qHash(const DesktopSetting& d, size_t seed)
{
    return recordhash::combine("DesktopSetting", seed, d.fontSize, d.fontFamily, d.editorWidth,
                               d.editorBackground, d.theme, d.isAutoIndent, d.snapshotInterval,
                               d.defaultNotebookName);
}
