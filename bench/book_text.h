#pragma once

// Ids and prose for the books the benchmarks fill their stores with.

#include <QChar>
#include <QString>
#include <QStringList>

namespace benchsupport {

// An object id of the service's form: 24 hexadecimal digits.
inline QString objectId(char kind, int n)
{
    return QStringLiteral("5f%1%2").arg(QChar::fromLatin1(kind)).arg(n, 21, 10, QChar(u'0'));
}

// `size` UTF-16 units of words, the same for the same seed.
inline QString prose(int seed, qsizetype size)
{
    static const QStringList words = {"the", "night",  "river",  "said",   "window", "light", "and",
                                      "she", "walked", "slowly", "across", "old",    "bridge"};
    QString out;
    out.reserve(size + 16);
    for (int i = seed; out.size() < size; i = i * 7 + 3)
        out += words[(i & 0x7fffffff) % words.size()] + u' ';
    out.truncate(size);
    return out;
}

} // namespace benchsupport
