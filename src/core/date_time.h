#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// An instant with microsecond precision and a flag that tells whether it is
// held in UTC or in local time. QDateTime keeps milliseconds only, while the
// stored and JSON forms carry microseconds; QDateTime is used here only to
// work out calendar fields.
class DateTime {
  public:
    constexpr DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc = false);
    // Local time, from the system clock.
    static DateTime currentLocal();
    // Calendar fields read in local time (or UTC); nullopt when they name no valid date.
    static std::optional<DateTime> fromFields(int year, int month, int day, int hour = 0,
                                              int minute = 0, int second = 0, int microsecond = 0,
                                              bool isUtc = false);

    // ISO-8601: "2024-03-05T09:07:59.999123", with an optional "Z" or "+hh:mm"
    // suffix (which gives a UTC date); a space may stand for "T". nullopt when
    // the text is not such a date.
    static std::optional<DateTime> parse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return _micros; }
    bool isUtc() const { return _utc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(_micros, false); }

    // In its own zone, at millisecond precision.
    QDateTime toQDateTime() const;
    int microsecondOfSecond() const;

    // "yyyy-MM-ddTHH:mm:ss.mmm", then "uuu" only when the microseconds are not
    // zero, then "Z" only for a UTC date.
    QString toIso8601String() const;
    // As above with a blank in place of "T": the text form of entity records.
    QString toString() const;

    bool operator==(const DateTime&) const = default;
    // Orders by instant; equal instants in different zones compare equivalent.
    std::strong_ordering operator<=>(const DateTime& other) const
    {
        return _micros <=> other._micros;
    }

  private:
    QString format(QChar separator) const;

    qint64 _micros = 0;
    bool _utc = false;
};

size_t qHash(const DateTime& value, size_t seed = 0);
