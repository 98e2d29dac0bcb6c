#pragma once

#include <QDateTime>
#include <QString>

#include <bitset>
#include <optional>
#include <stdexcept>

// A cron expression of six fields, seconds first: second (0-59), minute
// (0-59), hour (0-23), day of the month (1-31), month (1-12) and day of the
// week (0-7, 0 and 7 both Sunday). A field is "*", a number, a range "a-b",
// any of these followed by a step "/n", or a comma-separated list of them.
// As in cron, when both day fields are restricted a day matches either.
class CronExpression {
  public:
    // Why an expression could not be read; the text names the field.
    class FormatError : public std::invalid_argument {
      public:
        using std::invalid_argument::invalid_argument;
    };

    // Throws FormatError.
    explicit CronExpression(const QString& expression);

    // The first whole second strictly after `after` whose time on the clock
    // of `after`'s own time spec (local time for a local time, UTC for UTC)
    // matches, in that spec. Invalid when nothing matches within the next
    // years (the 30th of February). Across a clock change every instant is
    // taken once, in order: a time that the change skips never comes, and
    // in an hour that it repeats the clock's times match in both passes.
    QDateTime next(const QDateTime& after) const;

    QString text() const { return _text; }

  private:
    bool _dayMatches(const QDate& date) const;
    // The first matching wall-clock time in [from, until), both counted in
    // seconds as if the clock were UTC.
    std::optional<qint64> _firstMatch(qint64 from, qint64 until) const;

    QString _text;
    std::bitset<60> _seconds;
    std::bitset<60> _minutes;
    std::bitset<24> _hours;
    std::bitset<32> _days;
    std::bitset<13> _months;
    std::bitset<7> _weekdays;
    bool _daysRestricted = false;
    bool _weekdaysRestricted = false;
};
