/*
 * Converts dates to day numbers counted from 1 January 1970 and back, and builds the month steps,
 * weekday names and parsing on those integers. The two conversions use 128-bit arithmetic and
 * clamp only their results, so extreme inputs don't overflow on the way. The local time zone
 * enters through localtime_r and mktime, whose broken-down dates become day numbers through
 * day_of. A month becomes a half-open range of days, and each end is then turned into an instant
 * on its own.
 */
#include "application/dates.hpp"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

namespace nortavine::calendar {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::array<std::string_view, 12> kMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                                       "July",    "August",   "September", "October", "November", "December"};
// Indexed by the day number modulo 7: day 0 (1970-01-01) was a Thursday.
constexpr std::array<std::string_view, 7> kWeekdayNames{"Thursday", "Friday",  "Saturday", "Sunday",
                                                        "Monday",   "Tuesday", "Wednesday"};

// Rounds towards minus infinity, where the built-in division rounds towards zero: -1 / 86400 is 0,
// yet the second before 1970 belongs to day -1. The quotient drops by one only when a remainder
// exists and the signs differ; b must not be zero.
Wide floor_div(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t clamp64(Wide value) {
    if (value > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// An optional '+', then one or more ASCII digits, read whole into T.
template <class T>
std::optional<T> read_number(std::string_view text) {
    // std::from_chars takes no leading '+', so it is removed here. The digit check then turns away
    // '-', which from_chars would accept for a signed T.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::int64_t day_of(const std::tm& local) {
    return days_from_civil(static_cast<std::int64_t>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday);
}

// The first instant in (before, after] whose local date is `day` or later, when the local date
// at `before` is earlier and at `after` is not; none otherwise. Only called across a jump of the
// clock over midnight, where the local date only moves forward.
std::optional<std::time_t> first_instant_from(std::int64_t day, std::time_t before, std::time_t after) {
    const auto reached = [day](std::time_t instant) -> std::optional<bool> {
        std::tm local{};
        if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
        return day_of(local) >= day;
    };
    const auto at_before = reached(before);
    const auto at_after = reached(after);
    if (!at_before || !at_after || *at_before || !*at_after) return std::nullopt;
    // `before` stays short of the day and `after` stays on or past it, so once they are one second
    // apart `after` is the first instant that counts. The two-day span passed by local_day_start
    // takes at most 18 rounds.
    while (after - before > 1) {
        const std::time_t middle = before + (after - before) / 2;
        const auto at_middle = reached(middle);
        if (!at_middle) return std::nullopt;
        if (*at_middle) after = middle;
        else before = middle;
    }
    return after;
}

} // namespace

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    Wide y = year;
    // Years are counted from March, which puts the leap day at the very end, where it shifts no
    // later month. For 29 February 2024 y becomes 2023, so era is 5 and year_of_era 23.
    if (month <= 2) y -= 1;
    const Wide era = floor_div(y, 400);
    const Wide year_of_era = y - era * 400;
    const Wide month_index = month > 2 ? Wide{month} - 3 : Wide{month} + 9;
    // (153 * m + 2) / 5 gives the days before month m counted from March: 0, 31, 61, 92 and so on.
    // February is 11, giving 337, so 29 February is day_of_year 365.
    const Wide day_of_year = floor_div(153 * month_index + 2, 5) + day - 1;
    const Wide day_of_era = 365 * year_of_era + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era of 400 years has 146097 days, and 719468 days separate 1 March of year 0 from 1
    // January 1970. The example ends as 730485 + 8765 - 719468 = 19782.
    return clamp64(era * 146097 + day_of_era - 719468);
}

CivilDate civil_from_days(std::int64_t day) {
    const Wide z = Wide{day} + 719468;
    const Wide era = floor_div(z, 146097);
    const Wide day_of_era = z - era * 146097;
    // Leap days are taken out before dividing by 365, so the last day of a leap year doesn't spill
    // into the next. Day 0 has day_of_era 135080: (135080 - 92 + 3 - 0) / 365 is 369.
    const Wide year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const Wide day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverts the month formula of days_from_civil. For day 0, day_of_year 306 gives month_index
    // 10, January, and the year regains the one taken from January and February: 369 + 1600 + 1 =
    // 1970.
    const Wide month_index = (5 * day_of_year + 2) / 153;
    const auto day_of_month = static_cast<std::uint32_t>(day_of_year - (153 * month_index + 2) / 5 + 1);
    const auto month = static_cast<std::uint32_t>(month_index < 10 ? month_index + 3 : month_index - 9);
    const Wide year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{clamp64(year), month, day_of_month};
}

std::uint32_t first_weekday(std::int64_t day) {
    // Day 0 was a Thursday, 3 when Monday is 0, hence the shift. % keeps the sign of its left
    // side, so 7 is added before a second modulo: day -4 gives -1, then 6, a Sunday.
    return static_cast<std::uint32_t>(((Wide{day} + 3) % 7 + 7) % 7);
}

// Splits at the first '-', so "2026-03-01" fails on the dash left in the month, and a negative
// year fails on the empty text before its sign.
std::optional<YearMonth> parse_month_value(std::string_view text) {
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto year = read_number<std::int64_t>(text.substr(0, dash));
    auto month = read_number<std::uint32_t>(text.substr(dash + 1));
    if (!year || !month || *month < 1 || *month > 12) return std::nullopt;
    return YearMonth{*year, *month};
}

YearMonth previous_month(YearMonth month) {
    if (month.month <= 1) return YearMonth{month.year - 1, 12};
    return YearMonth{month.year, month.month - 1};
}

YearMonth next_month(YearMonth month) {
    if (month.month >= 12) return YearMonth{month.year + 1, 1};
    return YearMonth{month.year, month.month + 1};
}

std::string month_value(YearMonth month) {
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u", static_cast<long long>(month.year), month.month);
    return text;
}

std::string month_title(YearMonth month) {
    const std::size_t index = month.month >= 1 && month.month <= 12 ? month.month - 1 : 0;
    return std::string(kMonthNames[index]) + " " + std::to_string(month.year);
}

YearMonth chosen_month(const std::optional<std::string>& value, std::int64_t today) {
    const CivilDate now = civil_from_days(today);
    const YearMonth current{now.year, now.month};
    if (!value) return current;
    const auto parsed = parse_month_value(*value);
    if (!parsed) return current;
    // Counted in months, so that "100 years" means the same at either end of a year.
    const Wide distance = (Wide{parsed->year} - now.year) * 12 + (Wide{parsed->month} - now.month);
    // Exactly 100 years still counts: with today in March 2026, 2126-03 is 1200 months away and is
    // shown, while 2126-04 is 1201 and gives March 2026.
    if (distance > kFurthestMonthYears * 12 || distance < -kFurthestMonthYears * 12) return current;
    return *parsed;
}

std::optional<std::int64_t> parse_release_day(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    // The 11th byte must not continue a character begun in the first ten.
    if (text.size() > 10 && (static_cast<unsigned char>(text[10]) & 0xC0) == 0x80) return std::nullopt;
    const std::string_view date = text.substr(0, 10);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (pieces.size() < 3) {
        const auto dash = date.find('-', from);
        pieces.push_back(date.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    if (pieces.size() < 3) return std::nullopt;
    auto year = read_number<std::int64_t>(pieces[0]);
    auto month = read_number<std::uint32_t>(pieces[1]);
    auto day = read_number<std::uint32_t>(pieces[2]);
    if (!year || !month || !day) return std::nullopt;
    // The month's length isn't checked, so "2023-02-29" passes and days_from_civil carries it over
    // to 1 March 2023.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return days_from_civil(*year, *month, *day);
}

std::string day_label(std::int64_t day) {
    const CivilDate date = civil_from_days(day);
    const auto weekday = static_cast<std::size_t>((Wide{day} % 7 + 7) % 7);
    return std::string(kWeekdayNames[weekday]) + " " + std::to_string(date.day) + " " +
           std::string(kMonthNames[date.month - 1]);
}

std::string date_text(std::int64_t day) {
    const CivilDate date = civil_from_days(day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
    return text;
}

std::int64_t utc_day_of(std::int64_t unix_seconds) { return static_cast<std::int64_t>(floor_div(unix_seconds, 86400)); }

std::int64_t local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return utc_day_of(static_cast<std::int64_t>(now));
    return day_of(local);
}

std::optional<GameTime> game_time_text(std::int64_t unix_seconds) {
    if (unix_seconds < std::numeric_limits<std::time_t>::min() || unix_seconds > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    const auto instant = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
    // On the 24-hour clock, as every other time the app shows (the guide's, the episodes').
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return GameTime{day_of(local), text};
}

std::int64_t local_day_start(std::int64_t day) {
    const std::int64_t utc_midnight = clamp64(Wide{day} * 86400);
    const CivilDate date = civil_from_days(day);
    // tm_year is an int counting from 1900, so a year it can't hold is answered in UTC instead of
    // being cut short.
    if (date.year - 1900 > INT_MAX || date.year - 1900 < INT_MIN) return utc_midnight;
    // mktime decides daylight saving time by itself only for one of two equal local times, so
    // both readings are tried and each is checked against the local time it gives back.
    std::optional<std::time_t> earliest;
    // A flag that doesn't apply on the date typically shifts the result by an hour, and the check
    // below drops it. When the clock goes back from 01:00 to 00:00, from UTC-4 to UTC-5, both
    // readings match, at 04:00 and 05:00 UTC, and the earlier is kept.
    for (int daylight : {0, 1}) {
        std::tm wanted{};
        wanted.tm_year = static_cast<int>(date.year - 1900);
        wanted.tm_mon = static_cast<int>(date.month) - 1;
        wanted.tm_mday = static_cast<int>(date.day);
        wanted.tm_isdst = daylight;
        const std::time_t instant = std::mktime(&wanted);
        if (instant == static_cast<std::time_t>(-1)) continue;
        std::tm back{};
        if (localtime_r(&instant, &back) == nullptr) continue;
        const bool matches = back.tm_hour == 0 && back.tm_min == 0 && back.tm_sec == 0 && day_of(back) == day;
        if (matches && (!earliest || instant < *earliest)) earliest = instant;
    }
    if (earliest) return static_cast<std::int64_t>(*earliest);
    // No local midnight: the clock jumped over it, and the day begins where the jump lands. Local
    // time is within a day of UTC, so the jump lies within a day either side of midnight UTC.
    const Wide from = Wide{utc_midnight} - 86400;
    const Wide to = Wide{utc_midnight} + 86400;
    if (from < std::numeric_limits<std::time_t>::min() || to > std::numeric_limits<std::time_t>::max())
        return utc_midnight;
    // When 00:00 jumps to 01:00 in a zone going from UTC-3 to UTC-2, this finds 03:00 UTC, which
    // reads 01:00 locally.
    const auto landed = first_instant_from(day, static_cast<std::time_t>(from), static_cast<std::time_t>(to));
    return landed ? static_cast<std::int64_t>(*landed) : utc_midnight;
}

// February 2024 is 19754 up to but not including 19783, 29 days. Taking the end from next_month
// needs no table of month lengths and carries December into the next year.
DayWindow month_days(YearMonth month) {
    const YearMonth following = next_month(month);
    return DayWindow{days_from_civil(month.year, month.month, 1), days_from_civil(following.year, following.month, 1)};
}

// Each end is looked up separately because adding 86400 seconds per day would miss the boundary in
// a month with a clock change.
InstantWindow local_instants(DayWindow days) { return InstantWindow{local_day_start(days.first), local_day_start(days.end)}; }

} // namespace nortavine::calendar
