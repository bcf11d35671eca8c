#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <memory>

namespace Zozodadi {

// A moment told relative to another in words of a locale, as the
// conversation list dates its rows: "agora", "há 5 minutos", "ontem",
// "anteontem", "há 3 dias", "semana passada", "amanhã".
//
// The unit is the largest calendar unit in which the two moments differ by
// at least one whole step, in the order year, month, week, day, hour, minute,
// second, counted on the locale's calendar in the time zone: from 30 hours
// before, "ontem"; from 20 hours before, even across midnight, "há 20
// horas"; the same moment reads 0 seconds. The words are those of the
// locale's full-word style, with the locale's name for a nearby step where it
// has one (yesterday, last week), else a count.
class RelativeDate {
public:
    enum class Unit { year, month, week, day, hour, minute, second };

    // A signed count of one unit: negative for the past.
    struct Offset {
        Unit unit = Unit::second;
        int value = 0;

        bool operator==(const Offset&) const = default;
    };

    // `timeZone` is an IANA id; empty: the system's zone.
    explicit RelativeDate(const QLocale& locale = QLocale(), const QByteArray& timeZone = {});
    ~RelativeDate();
    RelativeDate(const RelativeDate&) = delete;
    RelativeDate& operator=(const RelativeDate&) = delete;

    // Where `date` stands seen from `now`.
    Offset offset(const QDateTime& date, const QDateTime& now) const;
    // The words for it; the locale's short date where the locale's words
    // cannot be had.
    QString text(const QDateTime& date, const QDateTime& now) const;

private:
    struct Formatter;
    QLocale m_locale;
    std::unique_ptr<Formatter> m_formatter;
};

} // namespace Zozodadi
