/*
 * Checks how a page's hero follows the focused card, and what its buttons and pictures do. The
 * selection tests run on a small ConvertedPage built by hand: hero_select_plan turns a focus
 * change into a plan, and hero_activate_plan and hero_region_title look up the title that a spot
 * or a region stands for. The picture tests take a HeroRegion through hero_assembly, where landed
 * pictures and the fallback compete to publish the item a single time. The trailer tests turn a
 * region's trailer address into a play request.
 */
#include "screens/browse/core/hero.hpp"

#include "content/core/convert.hpp"
#include "screens/browse/core/card_activation.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

// The id is copied and not moved, because it is read again for the name: "m1" gives the title
// "Title m1", which later checks spell out.
MediaRef title(std::string id, MediaKind kind = MediaKind::Movie) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, id};
    ref.title = "Title " + id;
    ref.kind = kind;
    return ref;
}

// A kind built from the number that marks titles played at once; the tests use it for channels.
constexpr auto kChannel = static_cast<MediaKind>(kPlayAtOnceKind);

// A page with a hero (region 0), a row of a movie, a series and a channel (region 1) and a
// second hero (region 2).
ConvertedPage page_with_hero() {
    ConvertedPage page;
    // Cases below address these cards by row and column, so their order matters: the channel must
    // stay at row 1, column 2, and that row must end there for column 3 to be past it.
    page.row_items = {{title("hero")}, {title("m1"), title("s1", MediaKind::Series), title("ch1", kChannel)}, {title("second")}};
    // Only the first hero gets an entry. hero_select_plan needs it: without one, focusing a card
    // plans nothing.
    page.item_routes.emplace(0, Route::details(title("hero")));
    return page;
}

TEST(HeroSelect, WhatAFocusedCardDoes) {
    const ConvertedPage page = page_with_hero();
    ConvertedPage no_hero = page;
    // The rows stay as they were, so the missing hero entry alone makes the difference in its
    // case.
    no_hero.item_routes.clear();
    using Kind = HeroSelectPlan::Kind;
    struct Case {
        const char* name;
        // In order: row, column, whether the card gains the focus (false when it leaves), the spot
        // previewed so far, and the page.
        HeroSelectInput input;
        Kind kind;
        std::optional<HeroSpot> preview;
        bool clear;
    };
    // A negative position is read as 0 here, so (-1, -4) selects the first hero at (0, 0). Card
    // activation and hero_region_title do the opposite and find nothing for a negative position.
    const Case cases[] = {
        {"a title card is previewed", {1, 0, true, std::nullopt, &page}, Kind::Select, HeroSpot{1, 0}, false},
        {"another card ends the old preview first", {1, 1, true, HeroSpot{1, 0}, &page}, Kind::Select, HeroSpot{1, 1}, true},
        {"the same card twice changes nothing", {1, 0, true, HeroSpot{1, 0}, &page}, Kind::Nothing, HeroSpot{1, 0}, false},
        {"a channel is loaded, not previewed", {1, 2, true, std::nullopt, &page}, Kind::Select, std::nullopt, false},
        {"no hero entry on the page", {1, 0, true, std::nullopt, &no_hero}, Kind::Nothing, std::nullopt, false},
        {"past the row", {1, 3, true, std::nullopt, &page}, Kind::Nothing, std::nullopt, false},
        {"past the page", {5, 0, true, std::nullopt, &page}, Kind::Nothing, std::nullopt, false},
        {"negative counts as 0", {-1, -4, true, std::nullopt, &page}, Kind::Select, HeroSpot{0, 0}, false},
        {"the previewed card leaves", {1, 0, false, HeroSpot{1, 0}, &page}, Kind::EndPreview, std::nullopt, false},
        {"another card leaves", {1, 1, false, HeroSpot{1, 0}, &page}, Kind::Nothing, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const HeroSelectPlan plan = hero_select_plan(c.input);
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        // Preview and clear flag are compared for Select plans only, so in rows of another kind
        // those two columns are not checked, such as the spot {1, 0} in "the same card twice".
        if (plan.kind != Kind::Select) continue;
        EXPECT_EQ(plan.preview, c.preview) << c.name;
        EXPECT_EQ(plan.clear_preview, c.clear) << c.name;
    }
    const HeroSelectPlan film = hero_select_plan({1, 0, true, std::nullopt, &page});
    EXPECT_EQ(film.title, title("m1"));
    EXPECT_EQ(film.preview_item, hero_preview_item("Title m1")) << "the title at once, nothing else";
    // The channel's plan has no preview spot, yet it still carries the title to load.
    EXPECT_EQ(hero_select_plan({1, 2, true, std::nullopt, &page}).title, title("ch1", kChannel));
}

// A hero region's buttons send the region's index: the item is that region's hero, never
// "item id <index>".
TEST(HeroRegionTitle, TheRegionsOwnHero) {
    const ConvertedPage page = page_with_hero();
    const std::optional<MediaRef> none;
    EXPECT_EQ(hero_region_title(page, "hero", 0, none), title("hero"));
    // The index counts regions of the page, not heroes: the second hero is found at 2, after the
    // row.
    EXPECT_EQ(hero_region_title(page, "hero", 2, none), title("second"));
    EXPECT_EQ(hero_region_title(page, "row", 1, none), std::nullopt) << "a row is no hero";
    EXPECT_EQ(hero_region_title(page, "hero", 7, none), std::nullopt);
    EXPECT_EQ(hero_region_title(page, "hero", -1, none), std::nullopt);
    // A channel focused on the page took over its first hero.
    const std::optional<MediaRef> channel = title("ch1", kChannel);
    EXPECT_EQ(hero_region_title(page, "hero", 0, channel), channel);
    // The focused channel replaces the hero of region 0 only; a later hero keeps its own title.
    EXPECT_EQ(hero_region_title(page, "hero", 2, channel), title("second"));
}

TEST(HeroPlayTest, PlayByKind) {
    using Kind = HeroPlay::Kind;
    EXPECT_EQ(featured_play(title("m")).kind, Kind::PlaySources);
    EXPECT_EQ(featured_play(title("s", MediaKind::Series)).kind, Kind::OpenDetails);
    EXPECT_EQ(featured_play(title("c", kChannel)).kind, Kind::PlayNow) << "a channel plays as its card does";
    // A game in the hero opens its details, unlike a game's card, whose activation launches it.
    EXPECT_EQ(featured_play(title("g", static_cast<MediaKind>(kGameKind))).kind, Kind::OpenDetails);
    EXPECT_EQ(featured_play(std::nullopt).kind, Kind::Nothing);

    const ConvertedPage page = page_with_hero();
    // The spot is looked up on the page at the moment of activation, so a spot whose card no
    // longer exists, such as column 9, gives Nothing instead of a stale title.
    EXPECT_EQ(hero_activate_plan(HeroSpot{1, 0}, page), (HeroPlay{Kind::PlaySources, title("m1")}));
    EXPECT_EQ(hero_activate_plan(HeroSpot{1, 1}, page).kind, Kind::OpenDetails);
    EXPECT_EQ(hero_activate_plan(HeroSpot{1, 9}, page).kind, Kind::Nothing) << "the card is gone";
    EXPECT_EQ(hero_activate_plan(std::nullopt, page).kind, Kind::Nothing);
}

// The two flags decide which picture addresses the region has, and so which pictures its assembly
// has to wait for.
HeroRegion entry(bool backdrop, bool logo) {
    HeroRegion hero;
    hero.title = title("m1");
    hero.subtitle = "2024  \u00b7  Drama";
    hero.description = "A story.";
    if (backdrop) hero.image = "https://img.example/b.jpg";
    if (logo) hero.logo = "https://img.example/l.png";
    return hero;
}

TEST(HeroAssemblyTest, PublishedOnceWhenThePicturesAreIn) {
    // Neither picture: at once.
    HeroAssembly bare = hero_assembly(entry(false, false));
    EXPECT_TRUE(try_publish(bare, true));
    EXPECT_FALSE(try_publish(bare, true)) << "once";

    // Both: after the second lands.
    HeroAssembly both = hero_assembly(entry(true, true));
    EXPECT_FALSE(try_publish(both, true));
    land_logo(both, "image://artwork/l");
    EXPECT_FALSE(try_publish(both, true));
    land_backdrop(both, "image://artwork/b");
    // The refused call must not use up the single publication: the same assembly publishes on the
    // next line, once the generation is current.
    EXPECT_FALSE(try_publish(both, false)) << "an old generation publishes nothing";
    EXPECT_TRUE(try_publish(both, true));
    EXPECT_TRUE(both.item.backdrop_loaded);
    EXPECT_EQ(both.item.logo, "image://artwork/l");

    // A backdrop that never comes: the fallback publishes what there is, once.
    HeroAssembly late = hero_assembly(entry(true, false));
    // The flag works as in try_publish: a refused fallback leaves the assembly unpublished, so the
    // next call can still succeed.
    EXPECT_FALSE(publish_fallback(late, false));
    EXPECT_TRUE(publish_fallback(late, true));
    EXPECT_FALSE(late.item.backdrop_loaded);
    // Fallback and normal publication share the single turn, so nothing follows from either one.
    EXPECT_FALSE(publish_fallback(late, true));
    EXPECT_FALSE(try_publish(late, true));
}

TEST(HeroFallback, TitleOnly) {
    // Every field that the fallback must clear starts out set, so a field it forgets shows up
    // below.
    HeroItemData shown;
    shown.title = "Old";
    shown.meta = "meta";
    shown.overview = "text";
    shown.backdrop = "image://artwork/b";
    shown.backdrop_loaded = true;
    shown.logo_loaded = true;
    shown.no_backdrop = true;
    const HeroItemData item = hero_title_fallback(shown, "New");
    EXPECT_EQ(item.title, "New");
    EXPECT_EQ(item.meta, "");
    EXPECT_EQ(item.overview, "");
    EXPECT_FALSE(item.backdrop_loaded);
    EXPECT_FALSE(item.logo_loaded);
    EXPECT_EQ(item.backdrop, "image://artwork/b") << "the rest is kept";
    EXPECT_TRUE(item.no_backdrop);
}

TEST(HeroTrailerTest, PendingAndPlayed) {
    HeroRegion hero = entry(false, false);
    EXPECT_EQ(pending_trailer(hero, true), std::nullopt) << "no address, nothing to play";
    hero.trailer = "https://video.example/t.mp4";
    EXPECT_EQ(pending_trailer(hero, false), std::nullopt) << "only while previewing";
    // An assertion, because the optional is dereferenced further down; on failure the test ends
    // here.
    ASSERT_TRUE(pending_trailer(hero, true));
    HeroRegion channel = hero;
    channel.title.kind = kChannel;
    // The trailer address is still set, so it is the channel's kind that rules the trailer out.
    EXPECT_EQ(pending_trailer(channel, true), std::nullopt);

    const PlayRequest request = trailer_play_request(*pending_trailer(hero, true));
    EXPECT_EQ(request.url, "https://video.example/t.mp4");
    EXPECT_EQ(request.title.title, "Title m1 (trailer)");
    // The request does not reuse the film's id. It gets a channel id of its own and a kind that
    // plays at once, with no year, episode or start position taken along.
    EXPECT_EQ(request.title.id, (MediaId{MediaIdKind::Channel, "trailer"}));
    EXPECT_TRUE(plays_at_once(request.title));
    EXPECT_FALSE(request.title.year);
    EXPECT_FALSE(request.episode);
    EXPECT_FALSE(request.start_seconds);

    for (PlayerState state : {PlayerState::Loading, PlayerState::Playing, PlayerState::Paused})
        EXPECT_FALSE(trailer_ended(state));
    // Idle and Error count as ended just like Ended, so a trailer that fails or is stopped is over
    // too.
    for (PlayerState state : {PlayerState::Idle, PlayerState::Ended, PlayerState::Error}) EXPECT_TRUE(trailer_ended(state));
}

} // namespace
} // namespace nortavine::desktop
