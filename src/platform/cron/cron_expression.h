#pragma once

#include <QDateTime>
#include <QString>

#include <bitset>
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

    // The first matching whole second strictly after `after`, in the calendar
    // of `after`'s own time spec (local time for a local time, UTC for UTC).
    // Invalid when nothing matches within the next years (the 30th of
    // February). A local time that a clock change skips is passed over.
    QDateTime next(const QDateTime& after) const;

    QString text() const { return _text; }

  private:
    bool _dayMatches(const QDate& date) const;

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
