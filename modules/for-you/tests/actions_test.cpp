// ForYouPage@1's page actions and the Home card (ConnectionHome@1) in a real host.
#include "nortavine/modules/for_you.hpp"

#include "application/home.hpp"
#include "home_fakes.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <gtest/gtest.h>

namespace nortavine {
namespace {

using namespace home_testing;

// Drives the page's row actions and the Home card through a started host and checks what they
// answer, store and ask of other services. Each helper call starts a new host around a new module,
// so only the fixture's script carries over from one call to the next. Tests fill the script
// first, make the call, then compare the result, the stored preferences or the call log. An
// assignment to the script therefore stays in force for the later calls of that test until it is
// replaced.
Capability<ConnectionService> home_card_key() {
    return typed_capability<ConnectionService>(*parse_capability_key("ConnectionHome@1"));
}

class HomeActions : public ::testing::Test {
protected:
    // Runs one page action to its end and returns its result. The harness is local, so the host is
    // gone again before the test looks at the script.
    ServiceResult<void> act(std::string id, Present present = {}) {
        Harness harness("for-you", new_for_you_module(), script_, std::move(present));
        auto service = harness.service(capability_for_you_page());
        return harness.run(service->page_action(PageRequest{kAccount, {}, {}, 0}, std::move(id)));
    }
    ServiceResult<ConnectionCard> card(Present present = {}) {
        Harness harness("for-you", new_for_you_module(), script_, std::move(present));
        return harness.run(harness.service(home_card_key())->card(kAccount));
    }
    ServiceResult<std::string> card_action(std::string id, Present present = {}) {
        Harness harness("for-you", new_for_you_module(), script_, std::move(present));
        return harness.run(harness.service(home_card_key())->action(kAccount, std::move(id)));
    }
    // Reads the scripted store directly. A key that was never written reads as "<unset>", which
    // keeps it apart from a key stored with an empty value.
    std::string preference(const std::string& key) {
        // The fake Preferences service uses the map under this same lock.
        std::lock_guard guard(script_->lock);
        auto it = script_->preferences.find(key);
        return it == script_->preferences.end() ? "<unset>" : it->second;
    }
    ScriptPtr script_ = std::make_shared<Script>();
};

// Builds the complete error value, so a comparison covers the flag and the kind as well as the
// text.
ServiceError invalid(std::string text) { return ServiceError{std::move(text), false, ServiceErrorKind::Invalid}; }

TEST_F(HomeActions, ContinueWatchingCardsAreMarkedWatchedOrDismissed) {
    const MediaRef show = series("tt0944947", "Thrones");
    // The action id carries only a title id. The name "Thrones" and the episode S2E7 in the
    // expected log line can come only from this scripted entry.
    script_->recent = std::vector<ProgressEntry>{
        ProgressEntry{movie("tt1"), std::nullopt, 10min, std::nullopt, 5, false},
        ProgressEntry{show, EpisodeRef{show.id, 2, 7}, 10min, std::nullopt, 5, false}};
    ASSERT_TRUE(act("watched:imdb:tt0944947"));
    EXPECT_TRUE(script_->log->asked("watched imdb:tt0944947 Thrones S2E7"));
    ASSERT_TRUE(act("dismiss:imdb:tt1"));
    EXPECT_TRUE(script_->log->asked("dismiss imdb:tt1"));

    // "tt9" is a readable id that is missing from the list, while "nonsense" is no id at all,
    // hence the two different messages.
    EXPECT_EQ(act("watched:imdb:tt9").error(), invalid("This title is no longer in Continue watching."));
    EXPECT_EQ(act("watched:imdb:nonsense").error(), invalid("Unknown title."));
    // A signed-out answer for the recent entries is reported in the same way as a title missing
    // from them.
    script_->recent = ServiceOutcome<std::vector<ProgressEntry>>::signed_out();
    EXPECT_EQ(act("watched:imdb:tt1").error(), invalid("This title is no longer in Continue watching."));
    Present present;
    present.progress = false;
    EXPECT_EQ(act("dismiss:imdb:tt1", present).error(), invalid("Watch progress isn't installed."));
    const ServiceError failed{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    // The recent entries are still signed out here, yet the dismissal gets as far as the progress
    // service and returns its error unchanged: dismissing needs no entry from that list.
    script_->progress_change = std::unexpected(failed);
    EXPECT_EQ(act("dismiss:imdb:tt1").error(), failed);
}

TEST_F(HomeActions, MovingUpStoresTheWholeVisibleOrder) {
    script_->recent = std::vector<ProgressEntry>{ProgressEntry{movie("tt1"), std::nullopt, 10min, {}, 5, false}};
    script_->saved = std::vector<MediaRef>{movie("tt2")};
    script_->catalogs = std::vector<CatalogInfo>{CatalogInfo{"A", "A", {}, MediaKind::Movie}};
    script_->pages.insert_or_assign("A", CatalogPage{{movie("tt3")}, false});
    const std::string a = for_you::home_row_id("A");
    // The default order is continue, library, A. Moving library up swaps it with continue, and all
    // three ids are stored, not just the moved one.
    ASSERT_TRUE(act("up:library"));
    EXPECT_EQ(preference("home.row-order"), "library,continue," + a);
    script_->preferences.clear();
    // The first row has nowhere to go, but the action still succeeds and writes the current order.
    ASSERT_TRUE(act("up:continue"));
    EXPECT_EQ(preference("home.row-order"), "continue,library," + a);
    // With library hidden, the visible rows are continue and A. The move swaps these two, and the
    // hidden row is left out of the stored order.
    script_->preferences = {{"home.hidden-rows", "library"}};
    ASSERT_TRUE(act("up:" + a));
    EXPECT_EQ(preference("home.row-order"), a + ",continue");
}

TEST_F(HomeActions, WideAndHideRewriteTheirLists) {
    // With nothing stored, continue counts as wide, so the first toggle takes it out and stores an
    // empty list. The second toggle finds that stored empty list rather than the default and adds
    // continue back.
    ASSERT_TRUE(act("wide:continue"));
    EXPECT_EQ(preference("home.wide-rows"), "");
    ASSERT_TRUE(act("wide:continue"));
    EXPECT_EQ(preference("home.wide-rows"), "continue");
    ASSERT_TRUE(act("wide:library"));
    EXPECT_EQ(preference("home.wide-rows"), "continue,library");
    ASSERT_TRUE(act("hide:library"));
    ASSERT_TRUE(act("hide:library"));
    EXPECT_EQ(preference("home.hidden-rows"), "library,library");
}

TEST_F(HomeActions, UnknownOrUnsupportedRowActionsAreRefused) {
    // The ids cover a missing colon, an empty row and an unknown verb. "watchedx" shows that the
    // verb must match as a whole, not just by its beginning.
    for (auto id : {"up", "up:", "sideways:library", "watched", "watchedx:imdb:tt1"})
        EXPECT_EQ(act(id).error(), invalid("Unknown row action.")) << id;
    Present present;
    present.preferences = false;
    EXPECT_EQ(act("hide:library", present).error(), invalid("Install the Settings module to customize the home page."));
    // Now the service is there but fails, and its own text reaches the caller.
    script_->preferences_fail = true;
    EXPECT_EQ(act("hide:library").error(), invalid("preferences are broken"));
}

TEST_F(HomeActions, TheHomeCardDescribesTheArrangement) {
    struct Case {
        std::map<std::string, std::string> preferences;
        std::string status;
        std::vector<CardAction> actions;
        bool connected;
    };
    const CardAction off{"trailers", "Turn off card trailer previews", false};
    const CardAction on{"trailers", "Turn on card trailer previews", false};
    const CardAction reset{"reset", "Restore default rows", false};
    // Wide rows alone leave the status at its default and offer no reset. Two hidden ids give "2
    // hidden row(s)", and a stored order gives "Custom row order". Both of these add the reset
    // button and set connected. The trailer button names the change it would make, so "off" shows
    // the "Turn on" label.
    const Case cases[] = {
        {{}, "Default layout", {off}, false},
        {{{"home.wide-rows", "library"}}, "Default layout", {off}, false},
        {{{"home.hidden-rows", "continue,library"}}, "2 hidden row(s)", {off, reset}, true},
        {{{"home.row-order", "library"}, {"home.trailers", "off"}}, "Custom row order", {on, reset}, true},
    };
    for (const auto& c : cases) {
        script_->preferences = c.preferences;
        auto shown = card();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, "Home");
        EXPECT_EQ(shown->description,
                  "Use Hide, Move up and Wide cards on the For you rows to arrange your home page. Highlight a card "
                  "for a few seconds to expand its description and trailer preview. Saved for this account or "
                  "profile.");
        EXPECT_EQ(shown->status, c.status);
        EXPECT_EQ(shown->actions, c.actions);
        EXPECT_EQ(shown->connected, c.connected);
        EXPECT_FALSE(shown->waiting || shown->sign_in || !shown->fields.empty());
    }
    // The script still holds the last case's order and "off" setting. The default card shown here
    // proves that neither is seen without the preferences service.
    Present present;
    present.preferences = false;
    auto bare = card(present);
    EXPECT_EQ(bare->status, "Default layout");
    EXPECT_EQ(bare->actions, (std::vector<CardAction>{off}));
}

TEST_F(HomeActions, TheHomeCardSwitchesTrailersAndRestoresRows) {
    // An unset preference counts as on, so the first press stores "off" and the second "on".
    EXPECT_EQ(card_action("trailers"), "Trailers won't play in the banner.");
    EXPECT_EQ(preference("home.trailers"), "off");
    EXPECT_EQ(card_action("trailers"), "Trailers will play in the banner.");
    EXPECT_EQ(preference("home.trailers"), "on");
    script_->preferences["home.hidden-rows"] = "library";
    script_->preferences["home.row-order"] = "library";
    // An empty wide list differs from the default, so the reset below has something visible to
    // restore.
    script_->preferences["home.wide-rows"] = "";
    EXPECT_EQ(card_action("reset"), "Home rows restored.");
    EXPECT_EQ(preference("home.hidden-rows"), "");
    EXPECT_EQ(preference("home.row-order"), "");
    // Reset writes the default wide list out in full, whereas the hidden rows and the order become
    // empty strings.
    EXPECT_EQ(preference("home.wide-rows"), "continue");
    EXPECT_EQ(card_action("refresh").error(), invalid("Unknown action."));
    Present present;
    present.preferences = false;
    EXPECT_EQ(card_action("reset", present).error(), invalid("Install the Settings module to customize the home page."));
    Harness harness("for-you", new_for_you_module(), script_);
    // HomeCard does not override submit, so this call reaches the behaviour inherited from
    // ConnectionService, which answers with an empty string.
    EXPECT_EQ(harness.run(harness.service(home_card_key())->submit(kAccount, {{"x", "y"}})), "");
}

} // namespace
} // namespace nortavine
