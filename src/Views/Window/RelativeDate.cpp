/*
 * Turns the distance between two moments into locale words through ICU. The constructor builds one
 * calendar in the given zone and one long-style relative formatter; either stays null when ICU
 * fails. offset() counts the difference on a copy of that calendar, largest unit first. text()
 * words the result, and falls back to Qt's short date whenever ICU is unavailable. Formatter keeps
 * the ICU types out of the header.
 */
#include "Views/Window/RelativeDate.h"

#include <array>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <utility>

namespace Zozodadi {

namespace {

// Ties each unit to the calendar field it is counted in and to the unit ICU's formatter words it
// with.
struct Step {
    RelativeDate::Unit unit;
    UCalendarDateFields field;
    URelativeDateTimeUnit words;
};

// Largest first: the first unit with a whole step of difference names it.
constexpr std::array<Step, 7> steps { {
    { RelativeDate::Unit::year, UCAL_YEAR, UDAT_REL_UNIT_YEAR },
    { RelativeDate::Unit::month, UCAL_MONTH, UDAT_REL_UNIT_MONTH },
    { RelativeDate::Unit::week, UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK },
    { RelativeDate::Unit::day, UCAL_DATE, UDAT_REL_UNIT_DAY },
    { RelativeDate::Unit::hour, UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR },
    { RelativeDate::Unit::minute, UCAL_MINUTE, UDAT_REL_UNIT_MINUTE },
    { RelativeDate::Unit::second, UCAL_SECOND, UDAT_REL_UNIT_SECOND },
} };

const Step& stepOf(RelativeDate::Unit unit)
{
    for (const Step& step : steps) {
        if (step.unit == unit)
            return step;
    }
    // All seven units are in the table, so this return only keeps the compiler satisfied.
    return steps.back();
}

UDate icuDate(const QDateTime& date)
{
    // ICU's UDate is milliseconds since the epoch, held as a double.
    return UDate(date.toMSecsSinceEpoch());
}

} // namespace

struct RelativeDate::Formatter {
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::RelativeDateTimeFormatter> words;
};

RelativeDate::RelativeDate(const QLocale& locale, const QByteArray& timeZone)
    : m_locale(locale)
    , m_formatter(std::make_unique<Formatter>())
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A failed locale leaves both members null, so text() falls back to the short date.
    if (U_FAILURE(status))
        return;
    icu::TimeZone* zone = timeZone.isEmpty()
        ? icu::TimeZone::createDefault()
        : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone.toStdString()));
    // The calendar adopts the zone.
    m_formatter->calendar.reset(icu::Calendar::createInstance(zone, where, status));
    if (U_FAILURE(status)) {
        m_formatter->calendar.reset();
        return;
    }
    // If only this fails, offset() still works and text() falls back.
    auto words = std::make_unique<icu::RelativeDateTimeFormatter>(
        where, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_SUCCESS(status))
        m_formatter->words = std::move(words);
}

RelativeDate::~RelativeDate() = default;

RelativeDate::Offset RelativeDate::offset(const QDateTime& date, const QDateTime& now) const
{
    if (!m_formatter->calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // Cloned because fieldDifference moves the calendar it is called on.
    const std::unique_ptr<icu::Calendar> counting(m_formatter->calendar->clone());
    counting->setTime(icuDate(now), status);
    // Each difference moves the calendar on by the whole steps it counted,
    // so the next, smaller unit counts only what is left.
    for (const Step& step : steps) {
        // With now at 12:00, a date 30 hours earlier gives days -1 ("ontem"). A date 20 hours
        // earlier gives days 0 and then hours -20.
        const int32_t value = counting->fieldDifference(icuDate(date), step.field, status);
        if (U_FAILURE(status))
            return {};
        if (value != 0)
            return { step.unit, int(value) };
    }
    // Equal moments differ in no unit and read 0 seconds.
    return {};
}

QString RelativeDate::text(const QDateTime& date, const QDateTime& now) const
{
    if (!m_formatter->words || !m_formatter->calendar)
        return m_locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    const Offset where = offset(date, now);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString words;
    m_formatter->words->format(double(where.value), stepOf(where.unit).words, words, status);
    if (U_FAILURE(status))
        return m_locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    // UnicodeString holds UTF-16, as QString does, so the buffer is copied as it is.
    return QString(reinterpret_cast<const QChar*>(words.getBuffer()), words.length());
}

} // namespace Zozodadi
