/*
 * Holds a moment as microseconds since the epoch plus a flag for UTC or local time, and converts
 * it from fields and text and back to text. Parsing leaves the range checks on date and time to
 * fromFields(). QDateTime does the calendar work but stops at milliseconds, so the finer digits
 * are added to, or taken from, the raw count. The flag decides which zone the fields are shown in;
 * it does not shift the count.
 */
#include "core/date_time.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr qint64 kMicrosPerMilli = 1000;
constexpr qint64 kMicrosPerSecond = 1000 * 1000;

// C++ division rounds towards zero, which is wrong for moments before 1970. For -1 and 1000 the
// quotient is 0 with a remainder, and the signs differ, so the result becomes -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive b the result lies from 0 to b - 1: -1 modulo 1000000 is 999999.
qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc)
{
    DateTime d;
    d._micros = microseconds;
    d._utc = isUtc;
    return d;
}

DateTime DateTime::currentLocal()
{
    // The system clock is read in milliseconds, so the last three microsecond digits are zero
    // here.
    return fromMicrosecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() * kMicrosPerMilli, false);
}

std::optional<DateTime> DateTime::fromFields(int year, int month, int day, int hour, int minute,
                                             int second, int microsecond, bool isUtc)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate and QTime refuse impossible fields such as 30 February, hour 24 or second 60, rather
    // than carrying them over.
    if (!date.isValid() || !time.isValid() || microsecond < 0 || microsecond >= kMicrosPerSecond)
        return std::nullopt;
    const QDateTime qt(date, time, isUtc ? Qt::UTC : Qt::LocalTime);
    if (!qt.isValid())
        return std::nullopt;
    // The whole second is converted first and the fraction added to the count, since QDateTime
    // would lose anything below a millisecond.
    return fromMicrosecondsSinceEpoch(qt.toMSecsSinceEpoch() * kMicrosPerMilli + microsecond,
                                      isUtc);
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // Groups 1 to 7 are year, month, day, hour, minute, second and fraction; 8 is the whole zone,
    // 9 to 11 its sign, hours and minutes. Separators are optional, so "20240305T1415" and
    // "2024-03-05 14:15" read alike. A zone is accepted only after a time.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                       // date
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)" // time
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));           // zone
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // A missing part counts as 0, so a date alone means midnight.
    const auto number = [&](int group) {
        return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt();
    };
    int micros = 0;
    // Padding goes on the right because these are decimal places: "5" becomes "500000", half a
    // second, not 5 microseconds.
    if (const auto fraction = m.capturedView(7); !fraction.isEmpty()) {
        // Digits past the microseconds are dropped.
        const QString six = fraction.left(6).toString().leftJustified(6, u'0');
        micros = six.toInt();
    }
    // Both "Z" and a numeric offset make the result UTC; text without a zone is taken as local
    // time.
    const bool hasZone = !m.capturedView(8).isEmpty();
    auto result = fromFields(number(1), number(2), number(3), number(4), number(5), number(6),
                             micros, hasZone);
    if (!result)
        return std::nullopt;
    if (!m.capturedView(9).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const qint64 offset = (hours * 60LL + minutes) * 60LL * kMicrosPerSecond;
        const qint64 sign = m.capturedView(9) == u"-" ? -1 : 1;
        // The fields were first read as if they were UTC, so the offset is now taken off:
        // 12:00+02:00 becomes 10:00 UTC. The offset itself is not kept.
        result = fromMicrosecondsSinceEpoch(result->_micros - sign * offset, true);
    }
    return result;
}

QDateTime DateTime::toQDateTime() const
{
    // Rounding down keeps this in step with microsecondOfSecond(). One microsecond before the
    // epoch gives -1 ms, thus second 59, matching the fraction 999999; rounding to 0 would show
    // the next second with that fraction.
    const qint64 ms = floorDiv(_micros, kMicrosPerMilli);
    return _utc ? QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                : QDateTime::fromMSecsSinceEpoch(ms);
}

int DateTime::microsecondOfSecond() const
{
    return static_cast<int>(floorMod(_micros, kMicrosPerSecond));
}

QString DateTime::format(QChar separator) const
{
    const QDateTime qt = toQDateTime();
    const QDate date = qt.date();
    const QTime time = qt.time();
    const int fraction = microsecondOfSecond();
    const int millis = fraction / 1000;
    const int micros = fraction % 1000;

    // The sign is set apart so that padding counts digits only: year -44 becomes "-0044".
    QString year = QString::number(std::abs(date.year())).rightJustified(4, u'0');
    if (date.year() < 0)
        year.prepend(u'-');
    QString out = QStringLiteral("%1-%2-%3%4%5:%6:%7.%8")
                      .arg(year)
                      .arg(date.month(), 2, 10, QLatin1Char('0'))
                      .arg(date.day(), 2, 10, QLatin1Char('0'))
                      .arg(separator)
                      .arg(time.hour(), 2, 10, QLatin1Char('0'))
                      .arg(time.minute(), 2, 10, QLatin1Char('0'))
                      .arg(time.second(), 2, 10, QLatin1Char('0'))
                      .arg(millis, 3, 10, QLatin1Char('0'));
    // Three decimals are the rule and six appear only when needed: ".500", but ".500001".
    if (micros != 0)
        out += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    // Local values carry no mark, which parse() reads back as local.
    if (_utc)
        out += u'Z';
    return out;
}

QString DateTime::toIso8601String() const
{
    return format(u'T');
}

QString DateTime::toString() const
{
    return format(u' ');
}

size_t qHash(const DateTime& value, size_t seed)
{
    // The flag is hashed too, so the same moment in UTC and in local time counts as two different
    // inputs.
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}
