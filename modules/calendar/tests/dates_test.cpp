// Day numbers, month and day texts, and the three local-time uses under time zones set through
// TZ (POSIX rules, so that the tests do not depend on the system's zone files).
#include "application/dates.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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
        {"CET-1", new_year_2025, {days_from_civil(2025, 1, 1), "1:00 AM"}},
        {"EST5", new_year_2025, {days_from_civil(2024, 12, 31), "7:00 PM"}},
        {"UTC0", new_year_2025, {days_from_civil(2025, 1, 1), "12:00 AM"}},
        {"UTC0", new_year_2025 + 12 * kHour + 5 * 60, {days_from_civil(2025, 1, 1), "12:05 PM"}},
        {"UTC0", new_year_2025 + 19 * kHour + 5 * 60, {days_from_civil(2025, 1, 1), "7:05 PM"}},
        {"UTC0", 0, {0, "12:00 AM"}},
        {"UTC0", -1, {-1, "11:59 PM"}},
        {"UTC0", std::int64_t{2147483647} + 1, {days_from_civil(2038, 1, 19), "3:14 AM"}},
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
    // Sao Paulo-like: forward at midnight, so midnight is skipped (midnight UTC is used).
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
        {skipped, {2018, 11, 4}, nov4_2018},              // no local midnight: midnight UTC
        {skipped, {2018, 11, 5}, nov5_2018 + 2 * kHour},
        {"UTC0", {2038, 1, 20}, days_from_civil(2038, 1, 20) * 86400},
        {"UTC0", {1969, 12, 31}, -86400},
    };
    for (const Case& c : cases) {
        LocalZone zone(c.zone);
        const std::int64_t day = days_from_civil(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(local_midnight(day), c.midnight) << c.zone << " " << c.date.year << "-" << c.date.month << "-"
                                                   << c.date.day;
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
