#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/routes.hpp"

#include <gtest/gtest.h>

using namespace nortavine;
using namespace std::chrono_literals;

TEST(Kids, OnlyAnimationOrFamilyWholeWordsCount) {
    EXPECT_TRUE(allowed_for_kids({"Drama", "FAMILY"}));
    EXPECT_TRUE(allowed_for_kids({"animation"}));
    EXPECT_FALSE(allowed_for_kids({"Family Drama"}));
    EXPECT_FALSE(allowed_for_kids({}));
}

TEST(WatchedFraction, ComputesAndCaps) {
    ProgressEntry entry;
    entry.position = 30s;
    entry.duration = 60s;
    EXPECT_FLOAT_EQ(*watched_fraction(entry), 0.5f);
    entry.position = 90s;
    EXPECT_FLOAT_EQ(*watched_fraction(entry), 1.0f);
    entry.position = 500ms;
    entry.duration = 1s;
    EXPECT_FLOAT_EQ(*watched_fraction(entry), 0.5f);
    entry.duration = 0s;
    EXPECT_FALSE(watched_fraction(entry));
    entry.duration.reset();
    EXPECT_FALSE(watched_fraction(entry));
}

TEST(Routes, PageIdsFollowTheRouteBeneathAnOverlay) {
    auto live = std::make_shared<Route>(Route{RouteKind::LiveTv});
    auto inner = std::make_shared<Route>(Route{RouteKind::Overlay, 0, "a", "b", live});
    Route outer{RouteKind::Overlay, 0, "c", "d", inner};
    EXPECT_EQ(route_page_id(outer), "live-tv");
    EXPECT_EQ(route_page_id(Route{RouteKind::Main, 2}), "discover");
    EXPECT_EQ(route_page_id(Route{RouteKind::Details}), "media-details");
    EXPECT_EQ(route_page_id(Route{RouteKind::PcGames}), "pc-games");
}

TEST(Records, RegionKindsIdentityAndMaps) {
    EXPECT_EQ(page_region_kind(SettingsGroupRegion{}), "settings-group");
    EXPECT_EQ(page_region_kind(TitlesRegion{}), "grid");
    EXPECT_EQ(page_region_kind(GuideRegion{}), "guide");

    auto profile = IdentityState::profile(AccountId{0, 1}, ProfileId{0, 2});
    EXPECT_EQ(profile.profile_column(), "00000000000000000000000000000002");
    EXPECT_EQ(IdentityState::account(AccountId{0, 1}).profile_column(), "");
    EXPECT_NE(identity_cache_text(profile), identity_cache_text(IdentityState::account(AccountId{0, 1})));
    EXPECT_NE(IdentityState::account(AccountId{0, 1}), IdentityState::account(AccountId{0, 2}));

    std::map<std::string, std::string> fields{{"list", "top"}, {"empty", ""}};
    EXPECT_EQ(string_map_get(fields, "list"), "top");
    EXPECT_FALSE(string_map_get(fields, "empty"));
    EXPECT_FALSE(string_map_get(fields, "none"));
}
