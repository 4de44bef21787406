// Day numbers, month and day texts, and the three local-time uses under time zones set through
// TZ: POSIX rules, so that most tests do not depend on the system's zone files, and a few named
// zones whose own history has the case (a midnight the clock jumped over).
#include "application/dates.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace nortavine::calendar {
namespace {

// Sets TZ for one test and puts the old value back.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

constexpr std::int64_t kHour = 3600;

TEST(CalendarDays, CivilDatesRoundTripAcrossLeapYearsAndEdges) {
    struct Case {
        std::int64_t year;
        std::uint32_t month, day;
        std::int64_t number;
    };
    const Case cases[] = {
        {1970, 1, 1, 0},        {1969, 12, 31, -1},     {2000, 3, 1, 11017},     {2000, 2, 29, 11016},
        {2024, 2, 29, 19782},   {2026, 1, 1, 20454},    {1900, 3, 1, -25508},    {1600, 2, 29, -135081},
        {2038, 1, 19, 24855},   {2038, 1, 20, 24856},   {2100, 3, 1, 47541},     {1, 1, 1, -719162},
        {0, 3, 1, -719468},     {-1, 12, 31, -719529},  {9999, 12, 31, 2932896},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.number);
        EXPECT_EQ(civil_from_days(c.number), (CivilDate{c.year, c.month, c.day}));
    }
    // Days past the month's end run on into the next month; 2100 is no leap year.
    EXPECT_EQ(days_from_civil(2024, 2, 30), days_from_civil(2024, 3, 1));
    EXPECT_EQ(days_from_civil(2100, 2, 29), days_from_civil(2100, 3, 1));
    EXPECT_EQ(days_from_civil(2023, 2, 29), days_from_civil(2023, 3, 1));
    // Every day of four centuries round-trips and follows the day before.
    for (std::int64_t day = -73000; day < 73000; day += 1) {
        const CivilDate date = civil_from_days(day);
        ASSERT_EQ(days_from_civil(date.year, date.month, date.day), day) << day;
    }
    // Years beyond any ordinary date neither crash nor wrap silently into small numbers.
    EXPECT_EQ(days_from_civil(std::numeric_limits<std::int64_t>::max(), 12, 31), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(days_from_civil(std::numeric_limits<std::int64_t>::min(), 1, 1), std::numeric_limits<std::int64_t>::min());
}

TEST(CalendarDays, WeekdaysFromMonday) {
    EXPECT_EQ(first_weekday(days_from_civil(2026, 1, 1)), 3U);  // Thursday
    EXPECT_EQ(first_weekday(days_from_civil(2025, 12, 1)), 0U); // Monday
    EXPECT_EQ(first_weekday(days_from_civil(2026, 3, 1)), 6U);  // Sunday
    EXPECT_EQ(first_weekday(-1), 2U);                           // 1969-12-31, a Wednesday
    EXPECT_EQ(first_weekday(-4), 6U);                           // 1969-12-28, a Sunday
}

TEST(CalendarTexts, MonthValues) {
    struct Case {
        std::string text;
        std::optional<YearMonth> month;
    };
    const Case cases[] = {
        {"2026-03", YearMonth{2026, 3}}, {"2026-3", YearMonth{2026, 3}}, {"+2026-03", YearMonth{2026, 3}},
        {"2026-+3", YearMonth{2026, 3}}, {"0987-12", YearMonth{987, 12}},
        {"2026-00", std::nullopt},       {"2026-13", std::nullopt},      {"-2026-01", std::nullopt},
        {"2026-01-15", std::nullopt},    {"2026", std::nullopt},         {"", std::nullopt},
        {"-", std::nullopt},             {"+-03", std::nullopt},         {"2026-", std::nullopt},
        {" 2026-03", std::nullopt},      {"2026-03 ", std::nullopt},     {"2026-4294967297", std::nullopt},
        {"99999999999999999999-01", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_month_value(c.text), c.month) << c.text;

    EXPECT_EQ(month_value(previous_month({2026, 1})), "2025-12");
    EXPECT_EQ(month_value(next_month({2025, 12})), "2026-01");
    EXPECT_EQ(month_value(next_month({2026, 1})), "2026-02");
    EXPECT_EQ(month_value({987, 5}), "0987-05");
    EXPECT_EQ(month_value({12345, 10}), "12345-10");
    EXPECT_EQ(month_title({2026, 1}), "January 2026");
    EXPECT_EQ(month_title({987, 9}), "September 987");
}

TEST(CalendarTexts, MonthShownFallsBackToTodaysForNonsense) {
    const std::int64_t today = days_from_civil(2026, 5, 17);
    struct Case {
        std::optional<std::string> value;
        YearMonth shown;
    };
    const Case cases[] = {
        {std::nullopt, {2026, 5}},
        {"2026-13", {2026, 5}},
        {"soon", {2026, 5}},
        {"2025-12", {2025, 12}},
        {"2126-05", {2126, 5}},                  // exactly a hundred years on
        {"2126-06", {2026, 5}},                  // one month further
        {"1926-05", {1926, 5}},
        {"1926-04", {2026, 5}},
        {"9223372036854775807-12", {2026, 5}},   // the largest year a value can name
        {"0000-01", {2026, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(chosen_month(c.value, today), c.shown) << c.value.value_or("(none)");
}

TEST(CalendarTexts, ReleaseDays) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> day;
    };
    const Case cases[] = {
        {"2024-02-29T23:30:00-05:00", days_from_civil(2024, 2, 29)},
        {"2024-02-29T00:00:00.000Z", days_from_civil(2024, 2, 29)},
        {"2024-02-29", days_from_civil(2024, 2, 29)},
        {"2023-02-29", days_from_civil(2023, 3, 1)},
        {"2024-2-9", std::nullopt},            // eight characters
        {"2024-2-9XXX", std::nullopt},         // "9XXX" is no day
        {"2024/02/29", std::nullopt},
        {"2024-02-32", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-13-10", std::nullopt},
        {"2024-02-00", std::nullopt},
        {"+2024-02-9", days_from_civil(2024, 2, 9)},
        {"+2024-+2-+9", std::nullopt},         // the tenth byte is the last +
        {"2024-02-2\xC3\xA9", std::nullopt},   // the tenth byte starts a character that goes on
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_release_day(c.text), c.day) << c.text;
}

TEST(CalendarTexts, DayLabelsAndDates) {
    EXPECT_EQ(day_label(days_from_civil(2026, 1, 1)), "Thursday 1 January");
    EXPECT_EQ(day_label(0), "Thursday 1 January");
    EXPECT_EQ(day_label(-1), "Wednesday 31 December");
    EXPECT_EQ(day_label(days_from_civil(2024, 2, 29)), "Thursday 29 February");
    EXPECT_EQ(day_label(days_from_civil(2038, 1, 19)), "Tuesday 19 January");
    EXPECT_EQ(day_label(days_from_civil(2025, 12, 28)), "Sunday 28 December");
    EXPECT_EQ(date_text(days_from_civil(2024, 10, 8)), "2024-10-08");
    EXPECT_EQ(date_text(days_from_civil(987, 1, 2)), "0987-01-02");
    EXPECT_EQ(utc_day_of(-1), -1);
    EXPECT_EQ(utc_day_of(86399), 0);
}

TEST(CalendarLocalTime, GameTimesInTwoZones) {
    const std::int64_t new_year_2025 = days_from_civil(2025, 1, 1) * 86400;
    struct Case {
        const char* zone;
        std::int64_t instant;
        GameTime local;
    };
    const Case cases[] = {
        {"CET-1", new_year_2025, {days_from_civil(2025, 1, 1), "01:00"}},
        {"EST5", new_year_2025, {days_from_civil(2024, 12, 31), "19:00"}},
        {"UTC0", new_year_2025, {days_from_civil(2025, 1, 1), "00:00"}},
        {"UTC0", new_year_2025 + 12 * kHour + 5 * 60, {days_from_civil(2025, 1, 1), "12:05"}},
        {"UTC0", new_year_2025 + 19 * kHour + 5 * 60, {days_from_civil(2025, 1, 1), "19:05"}},
        {"UTC0", new_year_2025 + 23 * kHour, {days_from_civil(2025, 1, 1), "23:00"}},
        {"UTC0", 0, {0, "00:00"}},
        {"UTC0", -1, {-1, "23:59"}},
        {"UTC0", std::int64_t{2147483647} + 1, {days_from_civil(2038, 1, 19), "03:14"}},
    };
    for (const Case& c : cases) {
        LocalZone zone(c.zone);
        EXPECT_EQ(game_time_text(c.instant), c.local) << c.zone << " " << c.instant;
    }
    LocalZone zone("UTC0");
    EXPECT_EQ(game_time_text(std::numeric_limits<std::int64_t>::max()), std::nullopt);
    EXPECT_EQ(game_time_text(std::numeric_limits<std::int64_t>::min()), std::nullopt);
}

TEST(CalendarLocalTime, MidnightOnDaylightSavingDays) {
    // New York: clocks go forward at 2:00 and back at 2:00, so midnight always exists once.
    // Havana-like: back at 1:00 daylight time to 0:00, so midnight comes twice (the earlier wins).
    // Sao Paulo-like: forward at midnight, so midnight is skipped (the day begins at 1:00).
    const char* new_york = "EST5EDT,M3.2.0,M11.1.0";
    const char* twice = "CST5CDT,M3.2.0/0,M11.1.0/1";
    const char* skipped = "BRT3BRST,M11.1.0/0,M2.3.0/0";
    struct Case {
        const char* zone;
        CivilDate date;
        std::int64_t midnight; // Unix seconds
    };
    const std::int64_t mar9 = days_from_civil(2025, 3, 9) * 86400;
    const std::int64_t nov2 = days_from_civil(2025, 11, 2) * 86400;
    const std::int64_t nov3 = days_from_civil(2025, 11, 3) * 86400;
    const std::int64_t nov4_2018 = days_from_civil(2018, 11, 4) * 86400;
    const std::int64_t nov5_2018 = days_from_civil(2018, 11, 5) * 86400;
    const Case cases[] = {
        {new_york, {2025, 3, 9}, mar9 + 5 * kHour},       // the day the clock goes forward
        {new_york, {2025, 3, 10}, mar9 + 86400 + 4 * kHour},
        {new_york, {2025, 11, 2}, nov2 + 4 * kHour},      // the day it goes back
        {new_york, {2025, 11, 3}, nov3 + 5 * kHour},
        {twice, {2025, 11, 2}, nov2 + 4 * kHour},         // 0:00 daylight time, not standard time
        {twice, {2025, 11, 3}, nov3 + 5 * kHour},
        {skipped, {2018, 11, 4}, nov4_2018 + 3 * kHour},  // no local midnight: 1:00 daylight time
        {skipped, {2018, 11, 5}, nov5_2018 + 2 * kHour},
        {"UTC0", {2038, 1, 20}, days_from_civil(2038, 1, 20) * 86400},
        {"UTC0", {1969, 12, 31}, -86400},
    };
    for (const Case& c : cases) {
        LocalZone zone(c.zone);
        const std::int64_t day = days_from_civil(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(local_day_start(day), c.midnight) << c.zone << " " << c.date.year << "-" << c.date.month << "-"
                                                   << c.date.day;
    }
}

std::int64_t utc_instant(std::int64_t year, std::uint32_t month, std::uint32_t day, std::int64_t hour = 0) {
    return days_from_civil(year, month, day) * 86400 + hour * kHour;
}

// The local date of an instant.
std::int64_t local_date_of(std::int64_t instant) { return game_time_text(instant).value().day; }

// A named zone from the system's zone files; without the file the C library would quietly use
// UTC and every expectation below would fail for the wrong reason.
bool zone_file_present(const char* zone) {
    return std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
}

// In Asuncion the clock went from 0:00 (-04) to 1:00 (-03) on 1 October 2023, so that day had
// no midnight; Berlin moves its clock at 2:00 and 3:00, and UTC never does.
TEST(CalendarLocalTime, ADayBeginsAtItsFirstLocalInstant) {
    struct Case {
        const char* zone;
        CivilDate date;
        std::int64_t start;
    };
    const Case cases[] = {
        {"America/Asuncion", {2023, 9, 30}, utc_instant(2023, 9, 30, 4)},   // 0:00 -04
        {"America/Asuncion", {2023, 10, 1}, utc_instant(2023, 10, 1, 4)},   // no 0:00: 1:00 -03
        {"America/Asuncion", {2023, 10, 2}, utc_instant(2023, 10, 2, 3)},   // 0:00 -03
        {"Europe/Berlin", {2024, 3, 31}, utc_instant(2024, 3, 30, 23)},     // forward at 2:00 that day
        {"Europe/Berlin", {2024, 4, 1}, utc_instant(2024, 3, 31, 22)},
        {"Europe/Berlin", {2024, 10, 27}, utc_instant(2024, 10, 26, 22)},   // back at 3:00 that day
        {"UTC", {2023, 10, 1}, utc_instant(2023, 10, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + date_text(days_from_civil(c.date.year, c.date.month, c.date.day)));
        ASSERT_TRUE(zone_file_present(c.zone)) << "the zone files (tzdata) are needed";
        LocalZone zone(c.zone);
        const std::int64_t day = days_from_civil(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(local_day_start(day), c.start);
        // The first instant of the date: the second before it is still the day before.
        EXPECT_EQ(local_date_of(c.start), day);
        EXPECT_EQ(local_date_of(c.start - 1), day - 1);
    }
}

TEST(CalendarLocalTime, AMonthsWindowHoldsEveryOneOfItsDaysWhole) {
    struct Case {
        const char* zone;
        YearMonth month;
        InstantWindow instants;
        std::int64_t days;
    };
    const Case cases[] = {
        {"America/Asuncion", {2023, 10}, {utc_instant(2023, 10, 1, 4), utc_instant(2023, 11, 1, 3)}, 31},
        // Ends where October begins, not four hours before the end of 30 September.
        {"America/Asuncion", {2023, 9}, {utc_instant(2023, 9, 1, 4), utc_instant(2023, 10, 1, 4)}, 30},
        {"Europe/Berlin", {2024, 3}, {utc_instant(2024, 2, 29, 23), utc_instant(2024, 3, 31, 22)}, 31},
        {"UTC", {2023, 10}, {utc_instant(2023, 10, 1), utc_instant(2023, 11, 1)}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + month_value(c.month));
        ASSERT_TRUE(zone_file_present(c.zone)) << "the zone files (tzdata) are needed";
        LocalZone zone(c.zone);
        const DayWindow days = month_days(c.month);
        EXPECT_EQ(days.first, days_from_civil(c.month.year, c.month.month, 1));
        EXPECT_EQ(days.end - days.first, c.days);
        const InstantWindow instants = local_instants(days);
        EXPECT_EQ(instants.start, c.instants.start);
        EXPECT_EQ(instants.end, c.instants.end);
        // Each day of the month begins on its own date, right after the day before, so that the
        // days fill the window end to end.
        for (std::int64_t day = days.first; day < days.end; ++day) {
            const std::int64_t start = local_day_start(day);
            EXPECT_EQ(local_date_of(start), day) << date_text(day);
            EXPECT_EQ(local_date_of(start - 1), day - 1) << date_text(day);
            EXPECT_LT(start, local_day_start(day + 1)) << date_text(day);
        }
    }
}

TEST(CalendarLocalTime, TodayFollowsTheZone) {
    const std::int64_t utc_today = utc_day_of(static_cast<std::int64_t>(std::time(nullptr)));
    {
        LocalZone zone("UTC0");
        EXPECT_EQ(local_today(), utc_today);
    }
    {
        // Fourteen hours either way: today is the UTC day or a neighbour, and east is never
        // behind west.
        LocalZone east("XXX-14");
        const std::int64_t ahead = local_today();
        LocalZone west("YYY12");
        const std::int64_t behind = local_today();
        EXPECT_LE(ahead - utc_today, 1);
        EXPECT_GE(ahead, utc_today);
        EXPECT_LE(utc_today - behind, 1);
        EXPECT_GE(utc_today, behind);
        EXPECT_GE(ahead - behind, 1); // 26 hours apart
        EXPECT_LE(ahead - behind, 2);
    }
}

} // namespace
} // namespace nortavine::calendar
