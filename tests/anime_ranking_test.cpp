// The sources module's ranking beside the real anime index in one host: English dubs come
// first for an anime title, and only for one, unless the household turned dubs-first off.
#include "anime_fixture.hpp"

#include "fake_addon.hpp"
#include "function_module.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/modules/sources.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace nortavine::anime {
namespace {

// Keeps preferences in memory and ignores the identity, so a value set once holds for every
// account. The mutex lets the test change a value while tasks in the host read.
class TablePreferences final : public PreferencesService {
public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string key) override {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        // A key that was never set gives an empty optional, not an empty string, so the ranking
        // can tell "not chosen" from "off" and use its default.
        co_return found == values_.end() ? std::optional<std::string>() : std::optional(found->second);
    }
    Task<ServiceResult<void>> set_preference(IdentityState, std::string key, std::string value) override {
        set(std::move(key), std::move(value));
        co_return ServiceResult<void>{};
    }
    void set(std::string key, std::string value) {
        std::lock_guard lock(mutex_);
        values_[std::move(key)] = std::move(value);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// Joins the JSON without escaping, so name and title must hold no quotes or backslashes. The
// number keeps the streams' addresses distinct.
std::string stream(std::string_view name, std::string_view title, int n) {
    return R"({"name":")" + std::string(name) + R"(","title":")" + std::string(title) + R"(","url":"http://v/)" +
           std::to_string(n) + R"("})";
}

class DubsFirstRanking : public ::testing::Test {
protected:
    DubsFirstRanking() : fixture_(std::nullopt, others(preferences_)) {
        fixture_.serve_lists();
        addon_.serve("/manifest.json",
                     R"({"id":"org.test.a","version":"1.0.0","name":"A","description":"About A","resources":["stream"],)"
                     R"("types":["movie","series"],"catalogs":[],"idPrefixes":["tt"]})");
        // Quality and dubbing pull in opposite directions here: the best picture is only subbed
        // and the worst has dual audio. The two expected orders are therefore exact reverses, and
        // neither can pass for the other.
        const std::string streams = "{\"streams\":[" + stream("2160p", "Show S01E01 Subbed", 0) + "," +
                                    stream("1080p", "Show Multi Audio", 1) + "," + stream("480p", "Show Dual Audio", 2) + "]}";
        // All three titles get the same streams, so a different order can come only from the title
        // or the preference.
        for (std::string id : {"tt1", "tt2", "tt3"}) addon_.serve("/stream/series/" + id + ".json", streams);
        auto addons = fixture_.host().service<SourceAddonsService>("SourceAddons@1");
        auto installed = fixture_.run(addons->add_source_addon(account(), addon_.url()));
        // Throws because the fatal ASSERT macros return from the function, which a constructor
        // does not allow.
        if (!installed) throw std::runtime_error("the add-on was not installed: " + installed.error().message);
        sources_ = fixture_.host().service<SourcesService>("Sources@1");
    }

    static IdentityState account() { return IdentityState::account(AccountId{0x1234, 0x5678}); }
    // Static, with the preferences passed in, because it runs while fixture_ is still being
    // constructed.
    static LinkedModules others(const std::shared_ptr<TablePreferences>& preferences) {
        LinkedModules modules;
        modules.emplace_back("sources", new_sources_module());
        modules.emplace_back("settings", testing_support::module_of(capability_preferences(), preferences));
        return modules;
    }

    std::vector<std::string> ranked(std::string imdb) {
        MediaRef title{MediaId{MediaIdKind::Imdb, std::move(imdb)}, "Show", std::nullopt, std::nullopt, MediaKind::Series};
        auto reply = fixture_.run(sources_->rank_streams(account(), std::move(title), std::nullopt));
        std::vector<std::string> names;
        // A reply that is not ready gives an empty list, which matches neither expected order, so
        // the test fails without reading a missing value.
        if (!reply.is_ready()) return names;
        for (const auto& entry : reply.value().entries) names.push_back(entry.name);
        return names;
    }

    // Members are built in this order and destroyed in reverse: the preferences must exist before
    // fixture_ takes them, and the add-on's server must outlive the host that calls it.
    std::shared_ptr<TablePreferences> preferences_ = std::make_shared<TablePreferences>();
    testing_support::FakeAddon addon_;
    AnimeFixture fixture_;
    std::shared_ptr<SourcesService> sources_;
};

// Each name is the add-on's name, a middle dot and the stream's own name. Dual audio comes before
// multi audio although 480p is below 1080p, so the kind of dub outweighs quality.
const std::vector<std::string> kDubsFirst{"A \xC2\xB7 480p", "A \xC2\xB7 1080p", "A \xC2\xB7 2160p"};
const std::vector<std::string> kByQuality{"A \xC2\xB7 2160p", "A \xC2\xB7 1080p", "A \xC2\xB7 480p"};

TEST_F(DubsFirstRanking, EnglishDubsFirstForAnAnimeTitleOnly) {
    // The first ranking waits for the index's first download: tt1 and tt2 are anime (tt2 has no
    // dub of its own, the streams' texts decide), tt3 is not.
    EXPECT_EQ(ranked("tt1"), kDubsFirst);
    EXPECT_EQ(fixture_.lists.hits(kTableRoute), 1);
    EXPECT_EQ(ranked("tt2"), kDubsFirst);
    EXPECT_EQ(ranked("tt3"), kByQuality);
    EXPECT_EQ(fixture_.lists.hits(kTableRoute), 1); // the saved copy serves the rest

    // The same host keeps running, so these checks also show that the preference is read again at
    // each ranking. "on" gives the same order as no value at all, and "off" puts even an anime
    // title back in order of quality.
    preferences_->set("playback.anime-dub-first", "on");
    EXPECT_EQ(ranked("tt1"), kDubsFirst);
    preferences_->set("playback.anime-dub-first", "off");
    EXPECT_EQ(ranked("tt1"), kByQuality);
}

} // namespace
} // namespace nortavine::anime
