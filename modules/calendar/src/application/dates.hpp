// Whole days for the calendar: day numbers (days since 1970-01-01, proleptic Gregorian), the
// texts read and written for months, days and times, and the three uses of the local time zone
// (today's date, a game's local day and time, the instant a local day begins). Everything but
// those three and the window of instants built on the last is a pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::calendar {

struct CivilDate {
    std::int64_t year = 1970;
    std::uint32_t month = 1;
    std::uint32_t day = 1;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct YearMonth {
    std::int64_t year = 1970;
    std::uint32_t month = 1;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// The days F <= d < E of the month shown.
struct DayWindow {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The instants S <= t < E of a window of days.
struct InstantWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The day number of a date. The day is not compared with its month's length (30 February 2024
// is 1 March 2024); results beyond 64 bits are clamped to its range.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);
CivilDate civil_from_days(std::int64_t day);
// The weekday of a day number, Monday = 0 to Sunday = 6.
std::uint32_t first_weekday(std::int64_t day);

// "2026-03", "2026-3" and "+2026-03" are March 2026; anything else is none.
std::optional<YearMonth> parse_month_value(std::string_view text);
YearMonth previous_month(YearMonth month);
YearMonth next_month(YearMonth month);
// "2026-01"; the year has at least four digits ("0987-05").
std::string month_value(YearMonth month);
// "January 2026".
std::string month_title(YearMonth month);

// The month the page shows for a `month` value: the value's month, unless the value is absent,
// does not parse, or lies more than this many years from today; then today's month.
inline constexpr std::int64_t kFurthestMonthYears = 100;
YearMonth chosen_month(const std::optional<std::string>& value, std::int64_t today);

// The day written at the start of a release date ("2024-02-29T23:30:00-05:00" is 29 February
// 2024, whatever the zone); none when the first ten bytes are no date.
std::optional<std::int64_t> parse_release_day(std::string_view text);
// "Thursday 1 January".
std::string day_label(std::int64_t day);
// "2024-10-08" for a day number (the UTC date of a day).
std::string date_text(std::int64_t day);
// The UTC day of an instant: floor(seconds / 86400).
std::int64_t utc_day_of(std::int64_t unix_seconds);

// Today's date in the local time zone.
std::int64_t local_today();

struct GameTime {
    std::int64_t day = 0;  // the local date
    std::string text;      // "7:05 PM"
    friend bool operator==(const GameTime&, const GameTime&) = default;
};
// The local date and time of an instant; none when the instant cannot be represented.
std::optional<GameTime> game_time_text(std::int64_t unix_seconds);

// The instant the local day begins, its first local instant: its local midnight (the earlier of
// two when the clock was turned back over midnight), or, when the clock jumped over midnight,
// the instant of the jump (01:00 when it jumped from 00:00 to 01:00). A date the clock skipped
// whole begins where the next date does. Midnight UTC when the zone cannot say.
std::int64_t local_day_start(std::int64_t day);

// The days of a month: its first day to the first day of the next.
DayWindow month_days(YearMonth month);
// The instants of a window of days, so that each of its days counts whole: from the first
// instant of its first day to the first instant of its end day.
InstantWindow local_instants(DayWindow days);

} // namespace nortavine::calendar
