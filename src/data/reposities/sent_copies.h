#pragma once

#include "data/models/json_reader.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>

// What this machine sent of one item, as two digests: of the copy the
// account keeps of it (what the incoming step would write over the stored
// item), and of the stored item but its text as it stood when it was sent,
// to tell whether it changed since.
struct SentCopy {
    QByteArray copy;
    QByteArray item;

    bool operator==(const SentCopy&) const = default;
};

namespace sentcopies {

// An item keeps its last few copies: a push after a lost reply may itself
// never have reached the account, which then still holds the one before.
inline constexpr qsizetype kCopiesKept = 4;

inline QByteArray digest(const QStringList& parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& part : parts) {
        // Each part's length first, so that no two lists of parts hash alike.
        // Its UTF-16 units as they are: a page's text is hashed in place,
        // lone surrogates and all, with no copy made.
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(part.utf16()),
                                    part.size() * qsizetype(sizeof(char16_t))));
    }
    return hash.result().toHex();
}

inline QByteArray digestOf(const Json& value)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(json::dump(value));
    return hash.result().toHex();
}

inline QString encode(const QList<SentCopy>& copies)
{
    QStringList parts;
    for (const SentCopy& c : copies)
        parts << QString::fromLatin1(c.copy + ':' + c.item);
    return parts.join(QLatin1Char(' '));
}

inline QList<SentCopy> decode(const QString& text)
{
    QList<SentCopy> copies;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        copies.append(SentCopy{part.left(colon).toLatin1(), part.mid(colon + 1).toLatin1()});
    }
    return copies;
}

// What a deletion sent leaves of an item on the account.
inline const QByteArray kDeleted = QByteArrayLiteral("deleted");
inline const SentCopy kDeletion{kDeleted, kDeleted};

// The position of the newest copy whose account copy is `copy`; -1 when none.
inline qsizetype newestOf(const QList<SentCopy>& copies, const QByteArray& copy)
{
    for (qsizetype i = copies.size() - 1; i >= 0; --i)
        if (copies.at(i).copy == copy)
            return i;
    return -1;
}

} // namespace sentcopies
