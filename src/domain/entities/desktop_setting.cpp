/*
 * Lists the accepted choices of the editor preferences, puts unknown values back to their
 * defaults, and gives the record its text form and hash. withKnownValues checks against the same
 * lists that the static functions return, so a choice added to a list is accepted there at once. A
 * new field has to be added by hand to both toString and qHash, while the defaulted comparison
 * picks it up by itself.
 */
#include "domain/entities/desktop_setting.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QStringList DesktopSetting::fontSizeValues()
{
    return {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large"),
            QStringLiteral("extraLarge")};
}

QStringList DesktopSetting::editorWidthValues()
{
    return {QStringLiteral("default"), QStringLiteral("wide"), QStringLiteral("full")};
}

QStringList DesktopSetting::editorBackgroundValues()
{
    return {QStringLiteral("default"), QStringLiteral("custom")};
}

DesktopSetting DesktopSetting::withKnownValues() const
{
    // A default-built record supplies the fallbacks, so the defaults are written only in the
    // struct's initializers.
    const DesktopSetting defaults;
    // Starts from a full copy: fontFamily, isAutoIndent and defaultNotebookName are free values
    // and pass through unchecked.
    DesktopSetting known = *this;
    if (!fontSizeValues().contains(fontSize))
        known.fontSize = defaults.fontSize;
    if (!editorWidthValues().contains(editorWidth))
        known.editorWidth = defaults.editorWidth;
    if (!editorBackgroundValues().contains(editorBackground))
        known.editorBackground = defaults.editorBackground;
    if (theme != 0 && theme != 1)
        known.theme = defaults.theme;
    // 0 and -5 become 60000, while 1 stays as it is.
    if (snapshotInterval <= 0)
        known.snapshotInterval = defaults.snapshotInterval;
    return known;
}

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
