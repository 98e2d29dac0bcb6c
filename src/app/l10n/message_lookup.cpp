/*
 * Finds a key in a sorted message table and turns its entry into text, and supplies the parts that
 * message functions are built from. MessageLookup::lookupMessage goes through find to
 * MessageEntry::apply, which calls the entry's function or copies its fixed text. The plural
 * helpers sort a count by its QVariant type first, so a count given as text is never read as a
 * number.
 */
#include "app/l10n/message_lookup.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The view shares the characters of the text, which must outlive it.
std::u16string_view toView(QStringView text)
{
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

bool isRealNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Whether a real number holds a whole number that fits a qint64.
bool holdsWholeNumber(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 is one more than a qint64 holds, while -2^63 fits.
    // Without this test the cast in messageArg would be undefined for larger values.
    return std::isfinite(value) && std::trunc(value) == value && value >= -limit && value < limit;
}

} // namespace

QString MessageEntry::apply(const MessageArgs& args) const
{
    if (function)
        return function(args);
    return toQString(text);
}

QString MessageLookup::localeName() const
{
    return toQString(_localeName);
}

const MessageEntry* MessageLookup::find(std::u16string_view key) const
{
    // The search compares code units and relies on the table's order; an entry out of place may
    // not be found.
    const auto it = std::lower_bound(
        _messages.begin(), _messages.end(), key,
        [](const MessageEntry& entry, std::u16string_view wanted) { return entry.key < wanted; });
    // lower_bound stops at the first key not less than the wanted one, which may be a different
    // key.
    if (it == _messages.end() || it->key != key)
        return nullptr;
    return &*it;
}

const MessageEntry* MessageLookup::find(QStringView key) const
{
    return find(toView(key));
}

std::optional<QString> MessageLookup::lookupMessage(std::u16string_view key,
                                                    const MessageArgs& args) const
{
    if (const MessageEntry* entry = find(key))
        return entry->apply(args);
    return std::nullopt;
}

QString messageArg(const MessageArgs& args, qsizetype index)
{
    // An index outside the list yields an invalid QVariant, whose toString is empty.
    const QVariant value = args.value(index);
    if (isRealNumber(value)) {
        const double number = value.toDouble();
        if (holdsWholeNumber(number))
            return QString::number(static_cast<qint64>(number));
        // 3.0 has left above as "3"; 2.5 is written here with the fewest digits that read back as
        // the same number.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

QString joinMessage(std::initializer_list<QStringView> parts)
{
    QString result;
    qsizetype size = 0;
    for (QStringView part : parts)
        size += part.size();
    result.reserve(size);
    for (QStringView part : parts)
        result.append(part);
    return result;
}

PluralForm pluralFormOf(const QVariant& count)
{
    if (isWholeNumber(count)) {
        const qlonglong number = count.toLongLong();
        // An unsigned count above the signed maximum would turn negative in the signed conversion,
        // so it is settled from its unsigned value.
        if (count.typeId() == QMetaType::ULongLong &&
            count.toULongLong() > qulonglong(std::numeric_limits<qlonglong>::max()))
            return PluralForm::other;
        return number == 0 ? PluralForm::zero : number == 1 ? PluralForm::one : PluralForm::other;
    }
    if (isRealNumber(count)) {
        const double number = count.toDouble();
        return number == 0.0   ? PluralForm::zero
               : number == 1.0 ? PluralForm::one
                               : PluralForm::other;
    }
    return PluralForm::other;
}

QString pluralMessage(const QVariant& count, QStringView zero, QStringView one,
                      QStringView otherSuffix)
{
    switch (pluralFormOf(count)) {
    case PluralForm::zero:
        return zero.toString();
    case PluralForm::one:
        return one.toString();
    case PluralForm::other:
        break;
    }
    return joinMessage({messageArg({count}, 0), otherSuffix});
}
