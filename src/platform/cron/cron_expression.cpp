/*
 * Parses a six-field cron text into bit sets, one bit per allowed value, and finds the next
 * instant at which a clock matches them. The constructor checks every field, so a malformed text
 * throws and leaves no object behind. The search cuts the time ahead into stretches of constant
 * UTC offset, shifts each into wall time counted in seconds since 1970, and has _firstMatch look
 * there; a hit is shifted back into an instant and given the time spec of the caller's QDateTime.
 */
#include "platform/cron/cron_expression.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace {

struct FieldSpec {
    const char* name;
    int min;
    int max;
};

// The constructor picks these by index, so the order must stay that of the fields in the text. The
// weekday allows 7 as a second name for Sunday, which the constructor folds into 0.
constexpr FieldSpec kFields[] = {
    {"second", 0, 59},           {"minute", 0, 59}, {"hour", 0, 23},
    {"day of the month", 1, 31}, {"month", 1, 12},  {"day of the week", 0, 7},
};

// How far ahead `next` looks before it gives up: far enough for any date
// that exists (the 29th of February comes within eight years).
constexpr int kSearchYears = 9;

[[noreturn]] void fail(const FieldSpec& field, const QString& part, const char* why)
{
    throw CronExpression::FormatError(
        QStringLiteral("cron %1 \"%2\": %3")
            .arg(QString::fromLatin1(field.name), part, QString::fromLatin1(why))
            .toStdString());
}

int number(const FieldSpec& field, const QString& part, const QString& text)
{
    // Three digits at most keep toInt from overflowing; signs and empty text fail here too, so
    // "5-" is refused for its empty upper bound.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(text).hasMatch())
        fail(field, part, "not a number");
    const int value = text.toInt();
    if (value < field.min || value > field.max)
        fail(field, part, "out of range");
    return value;
}

// The values of one field; sets `restricted` unless the field starts with
// "*" (cron's rule for the two day fields).
std::bitset<64> parseField(const FieldSpec& field, const QString& text, bool& restricted)
{
    restricted = !text.startsWith(u'*');
    std::bitset<64> values;
    for (const QString& part : text.split(u',')) {
        if (part.isEmpty())
            fail(field, text, "an empty list item");
        const QStringList stepped = part.split(u'/');
        if (stepped.size() > 2)
            fail(field, part, "more than one step");
        int step = 1;
        if (stepped.size() == 2) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
            if (!digits.match(stepped[1]).hasMatch() || stepped[1].toInt() == 0)
                fail(field, part, "the step is not a positive number");
            step = stepped[1].toInt();
        }
        const QString& range = stepped[0];
        int from = field.min;
        int to = field.max;
        if (range != u"*") {
            const QStringList bounds = range.split(u'-');
            if (bounds.size() > 2)
                fail(field, part, "not a range");
            from = number(field, part, bounds[0]);
            // "a/n" runs from a to the end, as in cron.
            to = bounds.size() == 2 ? number(field, part, bounds[1])
                                    : (stepped.size() == 2 ? field.max : from);
            if (from > to)
                fail(field, part, "the range runs backwards");
        }
        // "10-20/4" sets 10, 14 and 18; a step wider than the range leaves just its first value.
        // List items add to the same set, so overlaps do no harm.
        for (int v = from; v <= to; v += step)
            values.set(static_cast<size_t>(v));
    }
    return values;
}

// Bits from N on are dropped silently, which is why the constructor still looks at the wide
// weekday set for bit 7.
template <size_t N> std::bitset<N> narrowed(const std::bitset<64>& wide)
{
    std::bitset<N> out;
    for (size_t i = 0; i < N; ++i)
        out[i] = wide[i];
    return out;
}

// The first value from `from` on that the field holds, or -1.
template <size_t N> int firstFrom(const std::bitset<N>& values, int from)
{
    for (int v = from; v < static_cast<int>(N); ++v)
        if (values[static_cast<size_t>(v)])
            return v;
    return -1;
}

constexpr qint64 kDay = 86400;
const QDate kEpoch(1970, 1, 1);

// C++ division rounds towards zero, which would put times before 1970 on the wrong day: -1 / 86400
// is 0 with remainder -1, so 1 is taken off and the day is -1.
qint64 floorDiv(qint64 value, qint64 by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

// The stretch of time from an instant on in which the clock of `like`'s
// time spec keeps one offset from UTC: the offset, and the instant of the
// next change (or `limit`).
struct Period {
    int offset = 0;
    qint64 until = 0;
};

Period periodAt(const QDateTime& like, qint64 secs, qint64 limit)
{
    QTimeZone zone;
    switch (like.timeSpec()) {
    case Qt::UTC:
        return {0, limit};
    case Qt::OffsetFromUTC:
        return {like.offsetFromUtc(), limit};
    case Qt::TimeZone:
        zone = like.timeZone();
        break;
    case Qt::LocalTime:
        zone = QTimeZone::systemTimeZone();
        break;
    }
    const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    if (!zone.isValid())
        return {QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc(), limit};
    // The transition found lies after `at`, so `until` is past `secs` and the loop in `next`
    // always moves on. With no later change the stretch runs to `limit`.
    const QTimeZone::OffsetData change = zone.nextTransition(at);
    const qint64 until = change.atUtc.isValid() ? change.atUtc.toSecsSinceEpoch() : limit;
    return {zone.offsetFromUtc(at), std::min(until, limit)};
}

QDateTime atInstant(const QDateTime& like, qint64 secs)
{
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return QDateTime::fromSecsSinceEpoch(secs, like.timeZone());
    case Qt::OffsetFromUTC:
        return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, like.offsetFromUtc());
    case Qt::UTC:
        return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    case Qt::LocalTime:
        break;
    }
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
}

} // namespace

CronExpression::CronExpression(const QString& expression) : _text(expression)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = expression.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (fields.size() != 6)
        throw FormatError(
            QStringLiteral("cron \"%1\": six fields are needed (second minute hour day month "
                           "weekday), %2 given")
                .arg(expression)
                .arg(fields.size())
                .toStdString());
    // A throwaway for the four fields whose flag nobody reads; only the two day fields keep
    // theirs.
    bool restricted = false;
    _seconds = narrowed<60>(parseField(kFields[0], fields[0], restricted));
    _minutes = narrowed<60>(parseField(kFields[1], fields[1], restricted));
    _hours = narrowed<24>(parseField(kFields[2], fields[2], restricted));
    // 32 and 13 bits let days and months index directly from 1; bit 0 stays unset.
    _days = narrowed<32>(parseField(kFields[3], fields[3], _daysRestricted));
    _months = narrowed<13>(parseField(kFields[4], fields[4], restricted));
    const std::bitset<64> weekdays = parseField(kFields[5], fields[5], _weekdaysRestricted);
    _weekdays = narrowed<7>(weekdays);
    if (weekdays[7])
        _weekdays.set(0);
}

bool CronExpression::_dayMatches(const QDate& date) const
{
    const bool day = _days[static_cast<size_t>(date.day())];
    // Qt counts Monday 1 to Sunday 7; cron Sunday 0.
    const bool weekday = _weekdays[static_cast<size_t>(date.dayOfWeek() % 7)];
    if (_daysRestricted && _weekdaysRestricted)
        return day || weekday;
    return day && weekday;
}

// The result is strictly later than `after`: 10.0 s and 10.5 s both start the search at 11. An
// invalid QDateTime comes back when nothing matches in the span, as for 30 February.
QDateTime CronExpression::next(const QDateTime& after) const
{
    if (!after.isValid())
        return {};
    // Instants, in whole seconds since the epoch, each taken once: the clock
    // reads the same within one stretch of a single offset, so its wall times
    // are searched there, stretch after stretch. A time that a change skips
    // lies in no stretch; a time that it repeats lies in two, and matches in
    // each, in turn.
    qint64 from = floorDiv(after.toMSecsSinceEpoch(), 1000) + 1;
    const qint64 limit = from + kSearchYears * 366 * kDay;
    while (from < limit) {
        const Period period = periodAt(after, from, limit);
        if (const auto wall = _firstMatch(from + period.offset, period.until + period.offset))
            return atInstant(after, *wall - period.offset);
        from = period.until;
    }
    return {};
}

// Both bounds are wall seconds, `from` included and `until` not.
std::optional<qint64> CronExpression::_firstMatch(qint64 from, qint64 until) const
{
    const qint64 fromDay = floorDiv(from, kDay);
    QDate date = kEpoch.addDays(fromDay);
    // Taking 1 off keeps a stretch that ends exactly at midnight from reaching into the next day.
    const QDate last = kEpoch.addDays(floorDiv(until - 1, kDay));
    const int secondOfDay = int(from - fromDay * kDay);
    int h = secondOfDay / 3600;
    int m = secondOfDay / 60 % 60;
    int s = secondOfDay % 60;
    const auto nextDay = [&] {
        date = date.addDays(1);
        h = m = s = 0;
    };
    while (date <= last) {
        if (s > 59) {
            s = 0;
            ++m;
        }
        // The steps below can leave m at 60 or h at 24; these carries settle that before the sets
        // are asked again.
        if (m > 59) {
            m = 0;
            ++h;
        }
        if (h > 23) {
            nextDay();
            continue;
        }
        if (!_months[static_cast<size_t>(date.month())]) {
            // Going through day 1 skips the whole month and lands on a date that exists.
            date = QDate(date.year(), date.month(), 1).addMonths(1);
            h = m = s = 0;
            continue;
        }
        if (!_dayMatches(date)) {
            nextDay();
            continue;
        }
        const int hour = firstFrom(_hours, h);
        if (hour < 0) {
            nextDay();
            continue;
        }
        // A later hour starts afresh: from 10:45 with only hour 12 allowed, the search goes on at
        // 12:00, not 12:45.
        if (hour != h) {
            h = hour;
            m = s = 0;
        }
        const int minute = firstFrom(_minutes, m);
        // No minute left in this hour: from 10:50 with only minute 30 allowed, the next try starts
        // at 11:00.
        if (minute < 0) {
            ++h;
            m = s = 0;
            continue;
        }
        if (minute != m) {
            m = minute;
            s = 0;
        }
        const int second = firstFrom(_seconds, s);
        if (second < 0) {
            ++m;
            s = 0;
            continue;
        }
        const qint64 wall = kEpoch.daysTo(date) * kDay + h * 3600 + m * 60 + second;
        // The first full match is the earliest, so if it lies past the end, the stretch holds
        // none. When clocks jump from 02:00 to 03:00, a 02:30 match is turned down here, and the
        // next stretch begins at 03:00.
        if (wall < until)
            return wall;
        return std::nullopt;
    }
    return std::nullopt;
}
