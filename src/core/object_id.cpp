/*
 * Builds ids from the clock, a random part drawn once and a shared counter, and checks a text for
 * the same written form.
 */
#include "core/object_id.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <array>
#include <atomic>

namespace ObjectId {

QString generate()
{
    static const std::array<quint8, 5> processPart = [] {
        std::array<quint8, 5> bytes{};
        for (auto& b : bytes)
            b = static_cast<quint8>(QRandomGenerator::system()->bounded(256));
        return bytes;
    }();
    static std::atomic<quint32> counter{QRandomGenerator::system()->generate() & 0xFFFFFFu};

    const auto seconds = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    // The atomic step gives concurrent callers different counts. The mask wraps 0xFFFFFF to 0, and
    // ids within one second stay distinct for 16777216 calls.
    const quint32 count = counter.fetch_add(1) & 0xFFFFFFu;

    QByteArray raw;
    raw.reserve(12);
    // Highest byte first, so the text of a later second sorts after that of an earlier one.
    for (int shift = 24; shift >= 0; shift -= 8)
        raw.append(static_cast<char>((seconds >> shift) & 0xFF));
    for (quint8 b : processPart)
        raw.append(static_cast<char>(b));
    for (int shift = 16; shift >= 0; shift -= 8)
        raw.append(static_cast<char>((count >> shift) & 0xFF));
    return QString::fromLatin1(raw.toHex());
}

bool isValid(const QString& text)
{
    // Upper-case digits fail, as toHex() writes lower case.
    if (text.size() != 24)
        return false;
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = c >= u'a' && c <= u'f';
        if (!digit && !hex)
            return false;
    }
    return true;
}

} // namespace ObjectId
