#include "app/features/font/font_registry.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

namespace {

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

quint16 bigEndian16(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

// Whether every table of a single font (TrueType or OpenType) lies inside
// the bytes. The font loader takes a file cut short and fails only when it
// draws, so a truncated font would count as installed yet never show.
// Collections and other formats are left to the loader.
bool tablesAreComplete(const QByteArray& data)
{
    if (data.size() < 12)
        return false;
    const quint32 version = bigEndian32(data, 0);
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ &&
        version != 0x74727565u /* true */)
        return true;
    const quint16 tables = bigEndian16(data, 4);
    if (tables == 0 || 12 + qsizetype(tables) * 16 > data.size())
        return false;
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        const quint64 offset = bigEndian32(data, record + 8);
        const quint64 length = bigEndian32(data, record + 12);
        if (offset + length > quint64(data.size()))
            return false;
    }
    return true;
}

} // namespace

bool ApplicationFontRegistry::isFont(const QByteArray& data) const
{
    return tablesAreComplete(data) && !QRawFont(data, 12).familyName().isEmpty();
}

bool ApplicationFontRegistry::registerFont(const QByteArray& data, const QString& family)
{
    if (!tablesAreComplete(data))
        return false;
    // The family name is read first and the key mapped to it before the font
    // is added: adding it empties the font caches, so that text drawn in the
    // key before (in the fallback font) is looked up again with the mapping.
    const QString named = QRawFont(data, 12).familyName();
    if (named.isEmpty())
        return false;
    // Replaced, not added to: a font imported again under the same key must
    // win over the one it replaces, and the first substitute is the one used.
    const QStringList previous = QFont::substitutes(family);
    QFont::removeSubstitutions(family);
    if (named != family)
        QFont::insertSubstitution(family, named);
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        QFont::removeSubstitutions(family);
        if (!previous.isEmpty())
            QFont::insertSubstitutions(family, previous);
        return false;
    }
    const QString added = QFontDatabase::applicationFontFamilies(id).constFirst();
    if (added != named) {
        QFont::removeSubstitutions(family);
        if (added != family)
            QFont::insertSubstitution(family, added);
    }
    return true;
}
