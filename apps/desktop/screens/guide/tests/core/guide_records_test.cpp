// The Live TV guide's records: programme cells clipped to the window, the placeholder of a channel
// without programmes, the time labels (English weekdays, days of a clock change in two zones), where
// cells, ticks and the now line sit, and the margins that fit inline video into the preview box.
#include "screens/guide/core/guide_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// Sets TZ for one test and puts the previous value back.
class LocalZone {
public:
    // The constructor changes the environment of the whole process, so the object has to outlive
    // each call whose text depends on local time. Declare it as a named local, since a temporary
    // would restore TZ at the end of its own statement.
    explicit LocalZone(const char* zone) {
        // The value is copied into a string before setenv runs, because the pointer getenv returns
        // may no longer be valid once the variable is changed. A null result leaves previous_
        // empty.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        // The last argument lets setenv replace an existing TZ; with 0 a zone already set on the
        // machine would stay in force.
        setenv("TZ", zone, 1);
        // The C library keeps its own copy of the zone rules, and localtime_r need not read TZ
        // again by itself, so the change is made to take effect here.
        tzset();
    }
    ~LocalZone() {
        // A TZ that was unset is removed again rather than set to an empty string, which the C
        // library treats as a different setting from no TZ at all.
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would carry the same previous_ and put it back when it is destroyed, ending the zone
    // while the first object is still in use.
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    // Empty means TZ was not set before, which differs from a TZ that was set to an empty string.
    std::optional<std::string> previous_;
};

// These are POSIX rule strings, which hold the offset and the change dates themselves, so the
// tests don't depend on an installed time zone database.
constexpr const char* kUtc = "UTC0";
// Summer time starts on the last Sunday of March at 01:00 and ends on the last Sunday of October
// at the default 02:00 local time, which is 01:00 UTC.
constexpr const char* kLondon = "GMT0BST,M3.5.0/1,M10.5.0";
// The 5 counts hours west of Greenwich, so local time is UTC minus 5 hours, or minus 4 between the
// second Sunday of March and the first Sunday of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMonday = 1767571200; // 2026-01-05 00:00 UTC, a Monday

// A four-hour window from Monday 20:00 UTC, now at 21:10.
constexpr GuideWindow kWindow{kMonday + (20 * kHour), kMonday + (24 * kHour), kMonday + (21 * kHour) + (10 * kMinute)};

// The casts would turn a negative time into a huge unsigned one, so callers pass times after 1970.
// A stop before the start goes through as given, which the clipping cases rely on.
GuideProgramme entry_between(std::int64_t start, std::int64_t stop) {
    GuideProgramme entry;
    entry.title = "Headlines";
    entry.start_unix = static_cast<std::uint64_t>(start);
    entry.stop_unix = static_cast<std::uint64_t>(stop);
    return entry;
}

// No LocalZone is needed here because the checks read just minutes, not the cell's time text.
TEST(GuideCells, ClippedToTheWindow) {
    struct Case {
        const char* what;
        std::int64_t start; // from the window start
        std::int64_t stop;
        // Expected offsets are raised to 0 for a programme that began earlier, but not lowered at
        // the far end: a start 300 minutes in keeps offset 300 with length 0.
        float offset;
        float length;
    };
    // The length is what remains between the clipped ends. From -45 to 30 minutes leaves 0 to 30,
    // so 30; from 210 to 300 leaves 210 to 240, also 30. Fractions are kept, so 30 seconds give
    // 0.5.
    const Case cases[] = {
        {"inside", 30 * kMinute, 90 * kMinute, 30, 60},
        {"began before the window", -45 * kMinute, 30 * kMinute, 0, 30},
        {"ends after the window", 210 * kMinute, 300 * kMinute, 210, 30},
        {"covers the whole window", -kHour, 5 * kHour, 0, 240},
        {"starts exactly at the window start", 0, 30 * kMinute, 0, 30},
        {"ends exactly at the window end", 180 * kMinute, 240 * kMinute, 180, 60},
        {"ended exactly at the window start", -kHour, 0, 0, 0},
        {"ended before the window", -2 * kHour, -kHour, 0, 0},
        {"starts exactly at the window end", 240 * kMinute, 270 * kMinute, 240, 0},
        {"starts after the window", 300 * kMinute, 330 * kMinute, 300, 0},
        {"zero length", 60 * kMinute, 60 * kMinute, 60, 0},
        {"stop before start", 60 * kMinute, 30 * kMinute, 60, 0},
        {"a few seconds", 60 * kMinute, (60 * kMinute) + 30, 60, 0.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GuideProgrammeData cell =
            guide_programme_cell(entry_between(kWindow.start + c.start, kWindow.start + c.stop), kWindow);
        EXPECT_FLOAT_EQ(cell.offset_minutes, c.offset);
        EXPECT_FLOAT_EQ(cell.length_minutes, c.length);
        // Cells of zero length are left out because their offset may lie past the window, as 300
        // does, and the sum would then exceed 240 although nothing is drawn too far.
        if (c.length > 0) {
            EXPECT_LE(cell.offset_minutes + cell.length_minutes, 240.0F);
        }
    }
}

// On air includes the start second and excludes the stop second, so back-to-back programmes are
// not both on air at the moment they meet.
TEST(GuideCells, OnAirFinishedAndProgress) {
    struct Case {
        const char* what;
        std::int64_t start; // from now
        std::int64_t stop;
        bool on_air;
        bool finished;
        // Progress is the aired share of the programme's own length: 15 of 60 minutes give 0.25.
        // It is 0 for a finished programme, not 1, so finished has to be read from its own flag.
        float progress;
    };
    const Case cases[] = {
        {"a quarter aired", -15 * kMinute, 45 * kMinute, true, false, 0.25F},
        {"starts now", 0, kHour, true, false, 0},
        {"stops now", -kHour, 0, false, true, 0},
        {"ended", -2 * kHour, -kHour, false, true, 0},
        {"not yet started", kMinute, kHour, false, false, 0},
        {"one second long, now", 0, 1, true, false, 0},
        {"zero length at now", 0, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GuideProgrammeData cell =
            guide_programme_cell(entry_between(kWindow.now + c.start, kWindow.now + c.stop), kWindow);
        EXPECT_EQ(cell.on_air, c.on_air);
        EXPECT_EQ(cell.finished, c.finished);
        EXPECT_FLOAT_EQ(cell.progress, c.progress);
    }
}

TEST(GuideCells, TextsAndCatchUp) {
    // The time text is local, so the zone is fixed before any cell is built.
    const LocalZone zone(kUtc);
    GuideProgramme entry = entry_between(kWindow.start, kWindow.start + kHour);
    GuideProgrammeData cell = guide_programme_cell(entry, kWindow);
    EXPECT_EQ(cell.title, "Headlines");
    EXPECT_EQ(cell.time_text, "20:00 \u2013 21:00");
    EXPECT_EQ(cell.description, "");
    EXPECT_EQ(cell.category, "");
    EXPECT_FALSE(cell.has_catch_up);

    entry.description = "The day's news.";
    entry.category = "News";
    // Even a default MediaRef turns catch-up on, so the flag follows the presence of a replay and
    // not its contents.
    entry.replay = MediaRef{};
    cell = guide_programme_cell(entry, kWindow);
    EXPECT_EQ(cell.description, "The day's news.");
    EXPECT_EQ(cell.category, "News");
    EXPECT_TRUE(cell.has_catch_up);

    // A provider's endless texts are cut to what the screens show.
    entry.title = std::string(1 << 20, 'a');
    entry.description = std::string(1 << 20, 'b');
    entry.category = std::string(1 << 20, 'c');
    cell = guide_programme_cell(entry, kWindow);
    // The ellipsis counts towards the limit: 299 letters and one mark make 300 characters.
    // Descriptions get 2000 by the same count, and the placeholder's channel name follows the
    // title's limit.
    EXPECT_EQ(cell.title, std::string(299, 'a') + "\u2026");
    EXPECT_EQ(cell.description, std::string(1999, 'b') + "\u2026");
    EXPECT_EQ(cell.category, std::string(299, 'c') + "\u2026");
    EXPECT_EQ(guide_placeholder_cell(std::string(1 << 20, 'n'), kWindow).title, std::string(299, 'n') + "\u2026");
}

TEST(GuideCells, PlaceholderForAChannelWithoutProgrammes) {
    const std::vector<GuideProgrammeData> cells = guide_programme_cells({}, "News 24", kWindow);
    ASSERT_EQ(cells.size(), 1U);
    // Fields not set here keep their defaults, so the comparison also expects offset 0, no flags
    // and no description.
    GuideProgrammeData expected;
    expected.title = "News 24";
    expected.time_text = "No guide information";
    expected.length_minutes = 240;
    EXPECT_EQ(cells[0], expected);

    struct Case {
        const char* what;
        std::int64_t window_seconds;
        float length;
    };
    // The length has a floor of one minute, so a short, empty or reversed window still yields a
    // cell with some width. 61 seconds lie above the floor and stay 61/60.
    const Case cases[] = {
        {"90 minutes", 90 * kMinute, 90},
        {"61 seconds", 61, 61.0F / 60.0F},
        {"under a minute", 30, 1},
        {"empty window", 0, 1},
        {"end before start", -kHour, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GuideWindow window{kWindow.start, kWindow.start + c.window_seconds, kWindow.now};
        const GuideProgrammeData cell = guide_placeholder_cell("News 24", window);
        EXPECT_FLOAT_EQ(cell.offset_minutes, 0);
        EXPECT_FLOAT_EQ(cell.length_minutes, c.length);
        // kWindow.now lies inside the 90-minute window, yet the placeholder must not count as a
        // programme on air.
        EXPECT_FALSE(cell.on_air || cell.finished || cell.has_catch_up);
    }
}

TEST(GuideCells, OneCellPerEntryInOrderEvenOutsideTheWindow) {
    GuideProgramme first = entry_between(kWindow.start - (3 * kHour), kWindow.start - (2 * kHour));
    first.title = "Early";
    GuideProgramme second = entry_between(kWindow.start, kWindow.start + kHour);
    second.title = "Late";
    // The later programme is passed first on purpose: cells are neither sorted nor dropped, so the
    // cell at an index belongs to the entry at the same index.
    const std::vector<GuideProgrammeData> cells = guide_programme_cells({second, first}, "News 24", kWindow);
    ASSERT_EQ(cells.size(), 2U);
    EXPECT_EQ(cells[0].title, "Late");
    EXPECT_EQ(cells[1].title, "Early");
    EXPECT_FLOAT_EQ(cells[1].length_minutes, 0);
}

TEST(GuideCells, WindowOfARegion) {
    GuideRegion region;
    region.window_start_unix = 100;
    // The region's times are unsigned. The largest value has to stop at the signed maximum, since
    // a plain cast would give -1 and put the window's end before its start.
    region.window_end_unix = std::numeric_limits<std::uint64_t>::max();
    region.now_unix = 200;
    const GuideWindow window = guide_window(region);
    EXPECT_EQ(window.start, 100);
    EXPECT_EQ(window.end, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(window.now, 200);
    // A far-off stop neither wraps round nor reaches past the window.
    const GuideProgrammeData cell = guide_programme_cell(entry_between(150, 250), window);
    EXPECT_FLOAT_EQ(cell.offset_minutes, 50.0F / 60.0F);
    EXPECT_FLOAT_EQ(cell.length_minutes, 100.0F / 60.0F);
}

TEST(GuideLabels, WeekdayWhenNotToday) {
    const LocalZone zone(kUtc);
    const std::int64_t now = kMonday + (12 * kHour);
    struct Case {
        const char* what;
        std::int64_t time;
        const char* label;
    };
    // The whole date decides, not the weekday or the distance in hours. An hour before midnight
    // already reads "Sun", and a week later reads "Mon 12:00" although now is a Monday too.
    const Case cases[] = {
        {"today", kMonday + (9 * kHour) + (5 * kMinute), "09:05"},
        {"today's last half hour", kMonday + (23 * kHour) + (30 * kMinute), "23:30"},
        {"midnight starting today", kMonday, "00:00"},
        {"the next day", kMonday + (24 * kHour) + (30 * kMinute), "Tue 00:30"},
        {"the day before", kMonday - kHour, "Sun 23:00"},
        {"a week later", kMonday + (7 * 24 * kHour) + (12 * kHour), "Mon 12:00"},
        {"the same day of the next year", kMonday + (365 * 24 * kHour) + (12 * kHour), "Tue 12:00"},
        {"Wednesday", kMonday + (2 * 24 * kHour), "Wed 00:00"},
        {"Thursday", kMonday + (3 * 24 * kHour), "Thu 00:00"},
        {"Friday", kMonday + (4 * 24 * kHour), "Fri 00:00"},
        {"Saturday", kMonday + (5 * 24 * kHour), "Sat 00:00"},
        {"no local time", std::numeric_limits<std::int64_t>::max(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_time_label(c.time, now), c.label);
    }
    // A now without a local date leaves nothing to compare the day with, so the label is empty
    // even though the time itself is valid.
    EXPECT_EQ(guide_time_label(now, std::numeric_limits<std::int64_t>::max()), "");
}

TEST(GuideLabels, ProgrammeTimesCarryTheWeekdayOnTheStartOnly) {
    const LocalZone zone(kUtc);
    const std::int64_t late_monday = kMonday + (23 * kHour) + (30 * kMinute);
    struct Case {
        const char* what;
        std::int64_t start;
        std::int64_t stop;
        std::int64_t now;
        const char* text;
    };
    // In the second case now is Tuesday 09:30, so the Monday start gets its weekday. In the third
    // the stop falls on Tuesday while now is Monday, and still shows no weekday.
    const Case cases[] = {
        {"today", late_monday - kHour, late_monday, late_monday, "22:30 \u2013 23:30"},
        {"started yesterday", late_monday, late_monday + kHour, late_monday + (10 * kHour), "Mon 23:30 \u2013 00:30"},
        {"runs into tomorrow", late_monday, late_monday + kHour, late_monday, "23:30 \u2013 00:30"},
        {"stop without a local time", late_monday, std::numeric_limits<std::int64_t>::max(), late_monday,
         "23:30 \u2013 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_times_to_ui(c.start, c.stop, c.now), c.text);
    }
}

TEST(GuideLabels, OneLabelPerHalfHourOfTheWindow) {
    const LocalZone zone(kUtc);
    // The window's end gets no label: four hours hold eight half hours, the last starting at
    // 23:30.
    EXPECT_EQ(guide_time_labels(kWindow), (std::vector<std::string>{"20:00", "20:30", "21:00", "21:30", "22:00",
                                                                    "22:30", "23:00", "23:30"}));
    EXPECT_EQ(guide_time_labels({kWindow.start, kWindow.start + (90 * kMinute), kWindow.now}),
              (std::vector<std::string>{"20:00", "20:30", "21:00"}));
    // Only whole half hours count, so 29 minutes give none, and further down 3601 seconds give
    // two.
    EXPECT_EQ(guide_time_labels({kWindow.start, kWindow.start + (29 * kMinute), kWindow.now}),
              std::vector<std::string>{});
    EXPECT_EQ(guide_time_labels({kWindow.start, kWindow.start - kHour, kWindow.now}), std::vector<std::string>{});
    // A window reaching past midnight names the next day's labels.
    EXPECT_EQ(guide_time_labels({kWindow.start + (3 * kHour), kWindow.start + (4 * kHour) + 1, kWindow.now}),
              (std::vector<std::string>{"23:00", "23:30"}));
    EXPECT_EQ(guide_time_labels({kWindow.start + (3 * kHour), kWindow.start + (5 * kHour), kWindow.now}),
              (std::vector<std::string>{"23:00", "23:30", "Tue 00:00", "Tue 00:30"}));
}

// Labels advance by 1800 elapsed seconds and are then turned into local time, so four hours give
// eight labels even when the clock jumps. Stepping the local clock instead would add or lose
// labels.
TEST(GuideLabels, ClockChangeDaysInTwoZones) {
    constexpr std::int64_t kSpring = 1774742400; // 2026-03-29 00:00 UTC: London goes to summer time at 01:00
    constexpr std::int64_t kAutumn = 1792886400; // 2026-10-25 00:00 UTC: London back to winter time at 01:00
    struct Case {
        const char* what;
        const char* zone;
        GuideWindow window;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"London, spring: an hour skipped", kLondon, {kSpring, kSpring + (4 * kHour), kSpring + (3 * kHour)},
         {"00:00", "00:30", "02:00", "02:30", "03:00", "03:30", "04:00", "04:30"}},
        {"New York, the same hours: Saturday evening", kNewYork, {kSpring, kSpring + (4 * kHour), kSpring + (3 * kHour)},
         {"20:00", "20:30", "21:00", "21:30", "22:00", "22:30", "23:00", "23:30"}},
        {"London, autumn: an hour twice", kLondon, {kAutumn, kAutumn + (4 * kHour), kAutumn + kHour},
         {"01:00", "01:30", "01:00", "01:30", "02:00", "02:30", "03:00", "03:30"}},
        {"New York, the same hours, now the next local day", kNewYork,
         {kAutumn, kAutumn + (4 * kHour), kAutumn + (5 * kHour)},
         {"Sat 20:00", "Sat 20:30", "Sat 21:00", "Sat 21:30", "Sat 22:00", "Sat 22:30", "Sat 23:00", "Sat 23:30"}},
        {"New York, spring: an hour skipped", kNewYork,
         {1772946000, 1772946000 + (4 * kHour), 1772946000 + kHour},
         {"00:00", "00:30", "01:00", "01:30", "03:00", "03:30", "04:00", "04:30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zone lives for one pass of the loop, so TZ is restored before the next case sets its
        // own.
        const LocalZone zone(c.zone);
        EXPECT_EQ(guide_time_labels(c.window), c.labels);
    }
    // The programme text of a cell follows the zone too.
    const LocalZone zone(kLondon);
    // The programme lasts one hour but its text spans two: 00:30 UTC is still winter time, while
    // 01:30 UTC is already 02:30 in summer time.
    EXPECT_EQ(guide_programme_cell(entry_between(kSpring + (30 * kMinute), kSpring + (90 * kMinute)),
                                   {kSpring, kSpring + (4 * kHour), kSpring})
                  .time_text,
              "00:30 \u2013 02:30");
}

TEST(GuideAxis, CellsTicksAndNowLine) {
    struct Case {
        const char* what;
        double grid_width;
        double offset;
        double length;
        float x;
        float width;
    };
    // The scale is the grid width less 258, divided by 240 minutes: 738 gives 2 px a minute. A
    // cell is 4 px narrower than its time, with a floor of 6, so 60 minutes give 116. At 138 the
    // scale is -0.5, which puts x at -15.
    const Case cases[] = {
        {"two pixels a minute", 738, 30, 60, 60, 116},
        {"a sliver of zero length", 738, 0, 0, 0, 6},
        {"short: never under 6 px", 738, 100, 2, 200, 6},
        {"the whole window", 738, 0, 240, 0, 476},
        {"past the window's end", 738, 240, 0, 480, 6},
        {"a fractional scale", 1000, 30, 30, 92.75F, 88.75F},
        {"a grid narrower than the tile", 138, 30, 60, -15, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(guide_cell_x(c.offset, c.grid_width), c.x);
        EXPECT_FLOAT_EQ(guide_cell_width(c.length, c.grid_width), c.width);
    }
    EXPECT_FLOAT_EQ(guide_tick_x(0, 738), 0);
    EXPECT_FLOAT_EQ(guide_tick_x(7, 738), 420); // 210 minutes: 7/8 of the 480 px programme area
    EXPECT_FLOAT_EQ(guide_tick_x(1, 138), -15);
    // Unlike cells and ticks, this x is measured from the grid's left edge and sits 1 px before
    // its minute: 257 + 70 * 2 = 397. Both ends of the window still have a line.
    EXPECT_EQ(guide_now_line_x(0, 738), std::optional<float>(257));
    EXPECT_EQ(guide_now_line_x(240, 738), std::optional<float>(737));
    EXPECT_EQ(guide_now_line_x(70, 738), std::optional<float>(397));
    EXPECT_EQ(guide_now_line_x(-1, 738), std::nullopt);
    // NaN compares false with every bound, so a range check written as a rejection would let it
    // through.
    EXPECT_EQ(guide_now_line_x(std::numeric_limits<double>::quiet_NaN(), 738), std::nullopt);
}

TEST(GuideVideoArea, FractionsOfTheWindow) {
    struct Case {
        const char* what;
        VideoBox box;
        double width;
        double height;
        VideoArea area;
    };
    // The area holds margins from each edge, not a position and size. The right one is (1600 -
    // 1140 - 420) / 1600 = 0.025. A box past the edge gives negative margins, which are kept:
    // (1600 - 1500 - 420) / 1600 = -0.2.
    const Case cases[] = {
        {"a 420x236 box in a 1600x900 window", {1140, 100, 420, 236}, 1600, 900, {0.7125F, 100.0F / 900, 0.025F, 564.0F / 900}},
        {"the whole window", {0, 0, 1600, 900}, 1600, 900, {0, 0, 0, 0}},
        {"a window of no size counts as 1x1", {0, 0, 1, 1}, 0, 0, {0, 0, 0, 0}},
        {"a box past the window's edge", {1500, 800, 420, 236}, 1600, 900, {0.9375F, 800.0F / 900, -0.2F, -136.0F / 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VideoArea area = video_area_fractions(c.box, c.width, c.height);
        EXPECT_FLOAT_EQ(area.left, c.area.left);
        EXPECT_FLOAT_EQ(area.top, c.area.top);
        EXPECT_FLOAT_EQ(area.right, c.area.right);
        EXPECT_FLOAT_EQ(area.bottom, c.area.bottom);
    }
}

TEST(GuideVideoArea, SentOnlyWhenItChanges) {
    const VideoArea box{0.7F, 0.1F, 0.025F, 0.6F};
    const VideoArea moved{0.5F, 0.1F, 0.025F, 0.6F};
    struct Case {
        const char* what;
        std::optional<VideoArea> sent;
        std::optional<VideoArea> wanted;
        VideoAreaUpdate update;
    };
    // An empty area has two meanings, told apart by the flag: with true it asks for the full
    // window again, with false there is nothing to send.
    const Case cases[] = {
        {"first fit", std::nullopt, box, {true, box}},
        {"unchanged", box, box, {false, std::nullopt}},
        {"moved", box, moved, {true, moved}},
        {"inline video gone: fill the window again", box, std::nullopt, {true, std::nullopt}},
        {"nothing to undo", std::nullopt, std::nullopt, {false, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(video_area_update(c.sent, c.wanted), c.update);
    }
}

} // namespace
} // namespace nortavine::desktop
