// The playback and appearance choices without Qt: which key a choice stores and what it takes,
// the current choice, labels and scales, the language texts, plain failure reasons, and the
// screen's writes in order with their values shown over an older gathering.
#include "screens/settings/core/preferences.hpp"
#include "screens/settings/core/playback_page.hpp"
#include "screens/settings/core/settings_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop::preferences_test {
namespace {

using Writes = PreferenceWrites;

PreferenceSet set(std::string key, std::string value) { return {std::move(key), std::move(value)}; }

} // namespace

TEST(PlaybackChoice, EachPageKeyStoresItsOwnKeyAndOnlyTheValuesItTakes) {
    struct Case {
        const char* page_key;
        const char* value;
        std::optional<PreferenceSet> stored;
    };
    const Case cases[] = {
        {"best-size", "2048", set("playback.best-match-max-mb", "2048")},
        {"best-size", "500", set("playback.best-match-max-mb", "500")},
        {"best-size", "1536", set("playback.best-match-max-mb", "1536")},
        {"best-size", "99", std::nullopt},       // below what the ranking reads
        {"best-size", "1048577", std::nullopt},  // above it
        {"best-size", "2 GB", std::nullopt},
        {"best-size", "", std::nullopt},
        {"stream-language", "en", set("playback.stream-language", "en")},
        {"stream-language", "any", set("playback.stream-language", "any")},
        {"stream-language", "fr", std::nullopt},
        {"anime-dub", "off", set("playback.anime-dub-first", "off")},
        {"anime-dub", "On", std::nullopt},       // compared exactly
        {"size", "large", set("playback.subtitle-size", "large")},
        {"size", "huge", std::nullopt},
        {"background", "on", set("playback.subtitle-background", "on")},
        {"background", "yes", std::nullopt},
        // A key the pages do not send stores nothing (never the subtitle box).
        {"volume", "on", std::nullopt},
        {"Background", "on", std::nullopt},
        {"", "off", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playback_choice(c.page_key, c.value), c.stored) << c.page_key << " = " << c.value;
}

TEST(PlaybackChoice, TheCurrentChoiceIsWhatThePagesShowAsChosen) {
    // Nothing stored: the defaults the pages and the next Play use alike.
    const SettingsPreferences unset = settings_preferences({});
    struct Case {
        const char* page_key;
        const char* unset;
        const char* stored_value; // what a stored text turns into
        const char* stored;
    };
    const Case cases[] = {
        {"best-size", "5120", "1024", "1024"},
        {"stream-language", "en", "any", "any"},
        {"anime-dub", "on", "off", "off"},
        {"size", "medium", "small", "small"},
        {"background", "off", "on", "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_key);
        EXPECT_EQ(current_choice(unset, c.page_key), c.unset);
        SettingsPreferences shown = unset;
        apply_preference(shown, *playback_choice_key(c.page_key), c.stored_value);
        EXPECT_EQ(current_choice(shown, c.page_key), c.stored);
    }
    // A stored text that is none of the choices reads as the default choice.
    SettingsPreferences odd = unset;
    apply_preference(odd, "playback.stream-language", "fr");
    apply_preference(odd, "playback.anime-dub-first", "OFF");
    EXPECT_EQ(current_choice(odd, "stream-language"), "en");
    EXPECT_EQ(current_choice(odd, "anime-dub"), "on");
    EXPECT_EQ(current_choice(odd, "volume"), "");
}

TEST(PlaybackChoice, StoredTextsReadBackInTheirReadingForms) {
    SettingsPreferences shown = settings_preferences({});
    apply_preference(shown, "playback.autoplay", "off");
    apply_preference(shown, "playback.audio-languages", "en,eng");
    apply_preference(shown, "playback.subtitle-languages", "de");
    apply_preference(shown, "appearance.skin", "default"); // not a playback value: nothing
    EXPECT_FALSE(shown.autoplay);
    EXPECT_EQ(shown.audio_languages, "en,eng");
    EXPECT_EQ(shown.subtitle_languages, "de");
    apply_preference(shown, "playback.autoplay", "Off"); // only "off" turns it off
    EXPECT_TRUE(shown.autoplay);
    apply_preference(shown, "playback.subtitle-background", "on ");
    EXPECT_FALSE(shown.subtitle_background);
}

TEST(PreferenceLabels, SizesCardSizesAndTheNotice) {
    struct Label {
        const char* megabytes;
        const char* label;
    };
    const Label labels[] = {{"5120", "5 GB"}, {"500", "500 MB"}, {"1536", "1.5 GB"}, {"1024", "1 GB"},
                            {"0500", "0.48828125 GB"}, {"", "0 GB"}, {"lots", "0 GB"}, {"2048MB", "0 GB"}};
    for (const Label& l : labels) EXPECT_EQ(playback_page::best_size_label(l.megabytes), l.label) << l.megabytes;
    std::vector<std::string> shown;
    for (const std::string_view size : playback_page::kBestSizeChoices) shown.push_back(playback_page::best_size_label(size));
    EXPECT_EQ(shown, (std::vector<std::string>{"5 GB", "4 GB", "3 GB", "2 GB", "1 GB", "500 MB"}));

    struct Scale {
        const char* id;
        std::optional<double> scale;
        const char* label;
    };
    const Scale scales[] = {{"extra-small", 0.7, "Extra small"}, {"small", 0.85, "Small"}, {"medium", 1.0, "Medium"},
                            {"large", 1.15, "Large"},           {"Medium", std::nullopt, ""}, {"", std::nullopt, ""},
                            {"huge", std::nullopt, ""}};
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.id);
        const std::optional<CardSize> size = card_size(s.id);
        ASSERT_EQ(size.has_value(), s.scale.has_value());
        if (!size) continue;
        EXPECT_DOUBLE_EQ(size->scale, *s.scale);
        EXPECT_EQ(size->label, s.label);
    }

    EXPECT_EQ(appearance_notice(true), "");
    EXPECT_EQ(appearance_notice(false), "Install the Settings module to remember these choices.");
}

TEST(PreferenceTexts, LanguagesAreStoredWithoutWhiteSpaceAtTheEnds) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"en,eng", "en,eng"},
        {"  en, eng \t\n", "en, eng"},         // the codes between stay as typed
        {"   ", ""},                            // only white space: the empty text
        {"", ""},
        {"\u00a0\u3000de\u2003", "de"},        // Unicode's spaces too
        {"\u00e9s", "\u00e9s"},                // a letter outside ASCII is no space
        {"fr\u200b", "fr\u200b"},              // a zero-width space is not white space
    };
    for (const Case& c : cases) EXPECT_EQ(stored_language_text(c.typed), c.stored) << c.typed;
}

TEST(PreferenceTexts, ModuleFailureReasonsArePlainOneLineText) {
    struct Case {
        const char* reason;
        const char* line;
    };
    const Case cases[] = {
        {"could not open the database", "could not open the database"},
        {"first line\nsecond\r\n\tthird", "first line second third"},
        {"\x1b[31mred\x1b[0m", "[31mred [0m"}, // no terminal escapes
        {"<b>bold</b> &amp;", "<b>bold</b> &amp;"}, // markup stays as text: the page shows it plainly
        {"  \n ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plain_reason(c.reason), c.line) << c.reason;
    const std::vector<std::string> lines = module_lines({{"Settings", "0.1.0", false, "disk\nfull"}});
    EXPECT_EQ(lines, std::vector<std::string>{"Settings 0.1.0 \u2014 failed: disk full"});
}

TEST(PreferenceWritesTest, OneWriteAtATimeInTheOrderAsked) {
    Writes writes;
    const IdentityState guest = IdentityState::anonymous();
    const auto first = writes.ask(guest, {set("playback.autoplay", "off")});
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(writes.running());
    // Asked while one runs: waits, and shows at once.
    EXPECT_FALSE(writes.ask(guest, {set("playback.autoplay", "on")}).has_value());
    EXPECT_FALSE(writes.ask(guest, {set("playback.subtitle-size", "large")}).has_value());
    EXPECT_EQ(writes.shown_value("playback.autoplay"), "on");
    EXPECT_EQ(writes.waiting(), 2U);

    const auto second = writes.ended(1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->sets, std::vector<PreferenceSet>{set("playback.autoplay", "on")});
    const auto third = writes.ended(1);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->sets, std::vector<PreferenceSet>{set("playback.subtitle-size", "large")});
    EXPECT_FALSE(writes.ended(1).has_value());
    EXPECT_FALSE(writes.running());
    EXPECT_FALSE(writes.ended(1).has_value()); // nothing runs: nothing to end
}

TEST(PreferenceWritesTest, AWrittenValueOutlivesEveryGatheringThatBeganBeforeItEnded) {
    Writes writes;
    SettingsPreferences gathered = settings_preferences({}); // autoplay on
    // A gathering begins, then the write is asked and ends while it runs.
    const std::uint64_t before = writes.gathering_started();
    ASSERT_TRUE(writes.ask(IdentityState::anonymous(), {set("playback.autoplay", "off")}).has_value());
    EXPECT_FALSE(writes.shown(gathered).autoplay); // at once
    const std::uint64_t during = writes.gathering_started();
    writes.ended(1);
    // Both gatherings may hold the value from before: neither reverts it.
    writes.gathering_applied(before);
    EXPECT_FALSE(writes.shown(gathered).autoplay);
    writes.gathering_applied(during);
    EXPECT_FALSE(writes.shown(gathered).autoplay);
    // One that began after the write ended holds it: the gathered value counts from then on.
    const std::uint64_t after = writes.gathering_started();
    writes.gathering_applied(after);
    EXPECT_EQ(writes.shown_value("playback.autoplay"), std::nullopt);
    gathered.autoplay = false;
    EXPECT_FALSE(writes.shown(gathered).autoplay);
}

TEST(PreferenceWritesTest, AFailedWriteShowsTheStoredValueUnlessALaterOneSetsIt) {
    Writes writes;
    const IdentityState guest = IdentityState::anonymous();
    // The languages: the audio text stored, the subtitles not.
    ASSERT_TRUE(writes.ask(guest, {set("playback.audio-languages", "en"), set("playback.subtitle-languages", "de")},
                           Writes::Reply::LanguagesSaved)
                    .has_value());
    writes.ended(1);
    EXPECT_EQ(writes.shown_value("playback.audio-languages"), "en");
    EXPECT_EQ(writes.shown_value("playback.subtitle-languages"), std::nullopt);

    // A failed write while a later one of the same key waits: the later value stays shown.
    ASSERT_TRUE(writes.ask(guest, {set("playback.subtitle-size", "small")}).has_value());
    EXPECT_FALSE(writes.ask(guest, {set("playback.subtitle-size", "large")}).has_value());
    const auto next = writes.ended(0);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(writes.shown_value("playback.subtitle-size"), "large");
    writes.ended(0);
    EXPECT_EQ(writes.shown_value("playback.subtitle-size"), std::nullopt);

    // An identity change forgets what shows; the writes still run for the identity they were
    // asked with.
    const IdentityState ada = IdentityState::account(AccountId{0, 7});
    ASSERT_TRUE(writes.ask(ada, {set("playback.autoplay", "off")}).has_value());
    writes.forget_shown();
    EXPECT_EQ(writes.shown_value("playback.autoplay"), std::nullopt);
    EXPECT_TRUE(writes.running());
}

} // namespace nortavine::desktop::preferences_test
