/*
 * Reads the emoji test data into named groups and keeps the list of recent picks. The text is
 * scanned line by line: a group heading opens a group, and the data lines after it add to the last
 * one opened. Both instances are function-local statics, built at first use and shared from then
 * on.
 */
#include "app/widgets/fields/emoji_catalogue.h"

#include <QFile>

namespace {

bool isSkinTone(uint codePoint)
{
    // The five skin-tone modifiers, both ends included.
    return codePoint >= 0x1F3FB && codePoint <= 0x1F3FF;
}

} // namespace

EmojiCatalogue EmojiCatalogue::parse(const QString& text)
{
    EmojiCatalogue catalogue;
    const QString groupMark = QStringLiteral("# group: ");
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        // A subgroup heading does not match this mark; it falls to the comment test below and is
        // skipped.
        if (line.startsWith(groupMark)) {
            const QString name = line.mid(groupMark.size()).toString();
            // Components are the parts of sequences, not emoji to pick.
            if (name != QLatin1String("Component"))
                catalogue._groups.append({name, {}});
            else
                catalogue._groups.append({QString(), {}});
            continue;
        }
        // Data before the first heading is dropped too, since back() below needs a group to add
        // to.
        if (line.isEmpty() || line.startsWith(u'#') || catalogue._groups.isEmpty())
            continue;
        const qsizetype semicolon = line.indexOf(u';');
        if (semicolon < 0 || !line.mid(semicolon + 1).trimmed().startsWith(u"fully-qualified"))
            continue;
        QString emoji;
        bool skip = false;
        // "1F44B 1F3FB ; fully-qualified" splits into two code points; the second is a skin tone,
        // so the whole sequence is left out, not just its modifier.
        for (QStringView hex : line.left(semicolon).trimmed().split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint codePoint = hex.toUInt(&ok, 16);
            if (!ok || isSkinTone(codePoint)) {
                skip = true;
                break;
            }
            const char32_t unit = codePoint;
            emoji += QString::fromUcs4(&unit, 1);
        }
        if (!skip && !emoji.isEmpty())
            catalogue._groups.back().emojis.append(emoji);
    }
    // The unnamed group kept component lines out of the group before it and goes now. Groups
    // without emoji go as well, so users of the catalogue may call front() on emojis.
    catalogue._groups.removeIf(
        [](const Group& g) { return g.name.isEmpty() || g.emojis.isEmpty(); });
    return catalogue;
}

const EmojiCatalogue& EmojiCatalogue::instance()
{
    static const EmojiCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/emoji/emoji-test.txt"));
        // A resource that cannot be opened leaves an empty catalogue for the rest of the run, as
        // the static is not built again.
        if (!file.open(QIODevice::ReadOnly))
            return EmojiCatalogue();
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return catalogue;
}

RecentEmojis& RecentEmojis::instance()
{
    static RecentEmojis recent;
    return recent;
}

void RecentEmojis::add(const QString& emoji)
{
    // Removing first moves a repeated emoji to the front instead of listing it twice.
    _list.removeAll(emoji);
    _list.prepend(emoji);
    while (_list.size() > limit)
        _list.removeLast();
}
