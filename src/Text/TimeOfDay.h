#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Zozodadi::TimeOfDay {

enum class Style {
    short_, // hours and minutes
    standard, // hours, minutes and seconds
};

// The local time of day of `at`, without date or zone, in the conventions of
// `locale` (its 12- or 24-hour clock, separators and digits).
QString format(const QDateTime& at, Style style, const QLocale& locale = QLocale());

// The locale's time pattern for `style`: its short pattern without seconds,
// or its long one without the zone (Qt's long pattern names the zone, its
// short one carries seconds in a few locales).
QString pattern(const QLocale& locale, Style style);

} // namespace Zozodadi::TimeOfDay
