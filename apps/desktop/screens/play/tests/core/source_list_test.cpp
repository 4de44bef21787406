/*
 * Checks the decisions around the source picker: its heading, what shows while sources are looked
 * up, how the stored autoplay setting is read, and what an arriving answer starts. The opening and
 * the answer belong together: an episode not played manually opens without the picker, so its
 * answer may still have to show it.
 */
#include "screens/play/core/source_list.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace nortavine::desktop {
namespace {

// The headings and notices use the season and episode numbers; the id does not appear in them.
const EpisodeRef kS2E5{{MediaIdKind::Imdb, "tt0903747"}, 2, 5};

TEST(SourceList, Opening) {
    EXPECT_EQ(source_picker_title("Heat", std::nullopt), "Play Heat");
    EXPECT_EQ(source_picker_title("Breaking", kS2E5), "Play Breaking · S2 E5");

    // Without an episode the manual flag changes nothing: the picker shows at once and there is no
    // notice.
    EXPECT_EQ(source_list_opening(std::nullopt, false), (SourceListOpening{true, false, ""}));
    EXPECT_EQ(source_list_opening(std::nullopt, true), (SourceListOpening{true, false, ""}));
    EXPECT_EQ(source_list_opening(kS2E5, true), (SourceListOpening{true, false, ""}))
        << "Play manually on an episode shows the picker at once";
    EXPECT_EQ(source_list_opening(kS2E5, false), (SourceListOpening{false, true, "Finding a source for S2 E5…"}));
}

// A title from an add-on or a service heads the picker cut as a title is shown.
TEST(SourceList, HostileTitlesHeadThePickerCut) {
    // This accented letter takes two bytes in UTF-8, so 299 characters are 598 bytes. A cut title
    // keeps 299 characters and the ellipsis makes 300; "Play " and the episode suffix are not
    // counted in that limit.
    std::string accents;
    for (std::size_t i = 0; i < 1000; ++i) accents += "\u00e9";
    const struct {
        const char* what;
        std::string title;
        std::optional<EpisodeRef> episode;
        std::string heading;
    } cases[] = {
        {"a 1 MiB title", std::string(std::size_t{1} << 20, 't'), std::nullopt,
         "Play " + std::string(299, 't') + "\u2026"},
        {"a 1 MiB episode's series", std::string(std::size_t{1} << 20, 't'), kS2E5,
         "Play " + std::string(299, 't') + "\u2026 · S2 E5"},
        {"characters, not bytes", accents, std::nullopt, "Play " + accents.substr(0, 2 * 299) + "\u2026"},
        {"a title of exactly 300 characters", std::string(300, 't'), std::nullopt, "Play " + std::string(300, 't')},
    };
    for (const auto& c : cases) {
        const std::string heading = source_picker_title(c.title, c.episode);
        // Comparing inside EXPECT_TRUE keeps a failure from printing a title of a mebibyte; the
        // byte count is reported instead.
        EXPECT_TRUE(heading == c.heading) << c.what << ": " << heading.size() << " bytes";
    }
}

// A setting that is present counts as on unless its text is exactly "off", so case and trailing
// spaces matter. When it is not present, even a stored "on" gives off.
TEST(SourceList, AutoplaySetting) {
    const struct {
        bool present;
        std::optional<std::string> stored;
        bool on;
    } cases[] = {
        {true, std::nullopt, true}, {true, "on", true},  {true, "off", false}, {true, "Off", true},
        {true, "", true},           {true, "off ", true}, {false, "on", false}, {false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autoplay_on(c.present, c.stored), c.on) << c.present << " " << c.stored.value_or("<none>");
    }
}

// An answer that is not for the open picker is dropped before anything else counts. Otherwise the
// first source plays if there is one, the choice was not manual, and autoplay is on or it is no
// title; failing that, may_show decides between showing the picker and doing nothing.
TEST(SourceList, WhatTheAnswerStarts) {
    using ListStep = SourceListStep;
    const struct {
        const char* what;
        SourceListAnswer answer;
        SourceListStep step;
    } cases[] = {
        // {for_open_picker, manual, non_title, may_show, autoplay, sources}
        {"a film with autoplay plays the first source", {true, false, false, false, true, 3}, ListStep::PlayFirst},
        {"an episode with autoplay plays it without a picker", {true, false, false, true, true, 3}, ListStep::PlayFirst},
        {"autoplay off: an episode's answer shows the picker", {true, false, false, true, false, 3}, ListStep::ShowPicker},
        {"autoplay off: a film's picker is already shown", {true, false, false, false, false, 3}, ListStep::Nothing},
        {"manual never starts the best match", {true, true, false, false, true, 3}, ListStep::Nothing},
        {"a channel plays even with autoplay off", {true, false, true, false, false, 1}, ListStep::PlayFirst},
        {"a channel chosen manually waits for the user", {true, true, true, false, false, 1}, ListStep::Nothing},
        {"no sources: nothing starts", {true, false, false, false, true, 0}, ListStep::Nothing},
        {"no sources for an episode: the picker shows", {true, false, false, true, true, 0}, ListStep::ShowPicker},
        {"no sources for a channel: nothing starts", {true, false, true, false, false, 0}, ListStep::Nothing},
        {"a closed or replaced picker gets nothing", {false, false, false, true, true, 3}, ListStep::Drop},
        {"not even the picker", {false, false, false, true, false, 0}, ListStep::Drop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(source_list_step(c.answer), c.step) << c.what;
    }
}

} // namespace
} // namespace nortavine::desktop
