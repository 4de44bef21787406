/*
 * Checks the built-in composition table and how ModuleHost starts, reports and stops modules. Each
 * host test links scripted modules, whose bodies run while the host starts, and then reads the
 * outcome through statuses, the capability registry, captured stderr or the stop journal. The
 * composition decides start order and what a module may provide; the linked modules supply the
 * code. Resetting the host triggers the stops, so the journal is examined after that.
 */
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <stdexcept>

using namespace nortavine;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// Returns empty content, as these tests care about whether a page service is registered and not
// about what it serves.
struct FakePage final : PageService {
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override { co_return PageContent{}; }
};

// Records module ids in the order their stop ran. Modules hold a plain pointer to it, so a test
// must declare it before the host and let it outlive them.
struct Journal {
    std::vector<std::string> stops;
};

// A module whose register runs a scripted body.
class ScriptedModule final : public Module {
public:
    using Body = std::function<std::expected<void, std::string>(ModuleContext&)>;
    ScriptedModule(std::string id, Journal* journal, Body body, bool throw_on_stop = false)
        : id_(std::move(id)), journal_(journal), body_(std::move(body)), throw_on_stop_(throw_on_stop) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override { return body_(context); }
    void stop() override {
        // Written before the possible throw, so a module whose stop fails still shows up in the
        // journal.
        journal_->stops.push_back(id_);
        if (throw_on_stop_) throw std::runtime_error("stop failed");
    }

private:
    std::string id_;
    Journal* journal_;
    // Runs inside register_module. What it returns or throws is what the host sees as the result
    // of starting this module.
    Body body_;
    bool throw_on_stop_;
};

std::expected<void, std::string> provide_page(ModuleContext& context, const Capability<PageService>& key) {
    return context.provide(key, std::make_shared<FakePage>());
}

std::pair<std::string, std::unique_ptr<Module>> linked(std::string id, Journal& journal, ScriptedModule::Body body,
                                                       bool throw_on_stop = false) {
    // The id is copied here and moved on the next line. Moving it into the module first would
    // leave the pair with an unspecified key.
    auto module = std::make_unique<ScriptedModule>(id, &journal, std::move(body), throw_on_stop);
    return {std::move(id), std::move(module)};
}

// Succeeds without providing anything, for tests that care about starting and stopping alone.
ScriptedModule::Body ok() {
    return [](ModuleContext&) -> std::expected<void, std::string> { return {}; };
}

} // namespace

TEST(Composition, HasTheTwentyEightModulesInStartOrder) {
    auto table = composition();
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table.front().id, "about");
    EXPECT_EQ(table.back().id, "watch-progress");
    std::set<std::string_view> provided;
    for (const auto& entry : table) {
        EXPECT_EQ(entry.version, "0.1.0");
        for (auto text : entry.provides) {
            auto key = parse_capability_key(text);
            ASSERT_TRUE(key) << text;
            // Every capability is declared by one module only.
            EXPECT_TRUE(provided.insert(text).second) << text;
        }
    }
    // Identity comes from the host itself, so no module in the table may claim it.
    EXPECT_FALSE(provided.contains("Identity@1"));
}

// The table is written by hand: every key in it must parse, every capability and page must
// have one owner, and every requirement must name something this build declares.
TEST(Composition, EveryKeyParsesAndEveryNameHasOneOwner) {
    // Starts with Identity@1, which the host provides, so a module can require it without any
    // entry declaring it.
    std::set<std::string_view> ids, provided{"Identity@1"}, surfaces;
    for (const auto& entry : composition()) {
        EXPECT_TRUE(ids.insert(entry.id).second) << "module " << entry.id << " is listed twice";
        for (auto text : entry.provides) provided.insert(text);
        for (auto page : entry.surfaces) EXPECT_TRUE(surfaces.insert(page).second) << "page " << page;
        EXPECT_TRUE(entry.reserved.empty()) << entry.id;
    }
    // A second pass, because the first must collect every provided key before a requirement can be
    // looked up, wherever its owner stands in the table.
    for (const auto& entry : composition()) {
        for (auto text : entry.requires_) {
            auto key = parse_capability_key(text);
            ASSERT_TRUE(key) << entry.id << " requires " << text;
            // Parsing and formatting must give back the same text. The lookup below compares
            // strings, so another spelling of a key would not be found.
            EXPECT_EQ(fmt_capability_key(*key), text) << "not written the canonical way";
            EXPECT_TRUE(provided.contains(text)) << entry.id << " requires " << text << ", which nobody provides";
        }
        for (auto text : entry.provides) {
            auto key = parse_capability_key(text);
            ASSERT_TRUE(key) << text;
            EXPECT_EQ(fmt_capability_key(*key), text) << "not written the canonical way";
        }
    }
}

// A module whose second service is refused leaves none of its services in the registry.
TEST(Host, RegistrationIsAllOrNothing) {
    const std::vector<CompositionEntry> table{
        {"first", "First", "0.1.0", {"SearchPage@1"}, {}, {}, {}},
        {"second", "Second", "0.1.0", {"DiscoverPage@1", "SearchPage@1"}, {}, {}, {}},
    };
    Journal journal;
    LinkedModules modules;
    modules.push_back(linked("first", journal, [](ModuleContext& c) { return provide_page(c, capability_search_page()); }));
    modules.push_back(linked("second", journal, [](ModuleContext& c) -> std::expected<void, std::string> {
        // The discover page is acceptable by itself. It goes first so that there is something to
        // withdraw when the search page is refused.
        if (auto discover = provide_page(c, capability_discover_page()); !discover) return discover;
        return provide_page(c, capability_search_page());
    }));
    // The failure is logged to stderr during start, so capturing has to begin before it and end
    // after it.
    testing::internal::CaptureStderr();
    auto host = ModuleHost::start(table, std::move(modules), "/tmp/nowhere");
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host);
    // The table lists first ahead of second, so first already holds SearchPage@1 when second is
    // refused.
    EXPECT_EQ((*host)->module_start_status("second")->reason, "capability SearchPage@1 is already provided by first");
    auto reader = (*host)->capabilities();
    // Nobody else provides the discover page here, so finding it could mean just one thing: second
    // was registered in part.
    EXPECT_FALSE(reader->get(capability_discover_page())) << "a refused module left a service behind";
    EXPECT_TRUE(reader->get(capability_search_page()));
    EXPECT_THAT(log, HasSubstr("[host] module second failed to start: capability SearchPage@1"));
}

TEST(Host, StartsModulesAndRecordsWhyOthersDidNot) {
    Journal journal;
    LinkedModules modules;
    modules.push_back(linked("search", journal, [](ModuleContext& c) { return provide_page(c, capability_search_page()); }));
    modules.push_back(linked("library", journal, [](ModuleContext&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("the library database is locked"));
    }));
    modules.push_back(linked("discover", journal, [](ModuleContext&) -> std::expected<void, std::string> {
        // The text "bad" does not reach the status: a throw is reported with the fixed reason
        // checked below, while a returned error keeps its own words.
        throw std::runtime_error("bad");
    }));
    modules.push_back(linked("settings", journal, [](ModuleContext& c) -> std::expected<void, std::string> {
        return provide_page(c, capability_library_page()); // not declared by settings
    }));
    modules.push_back(linked("profiles", journal, [](ModuleContext& c) -> std::expected<void, std::string> {
        // The first provide must be accepted for the second to count as a repeat. The expected
        // reason speaks of a duplicate and not of an undeclared capability.
        auto first = provide_page(c, Capability<PageService>{CapabilityKey{"ProfileImport", 1}});
        if (!first) return first;
        return provide_page(c, Capability<PageService>{CapabilityKey{"ProfileImport", 1}});
    }));
    // Linked under an id that the composition does not list, the reverse case of about, which is
    // listed but not linked.
    modules.push_back(linked("not-composed", journal, ok()));

    testing::internal::CaptureStderr();
    auto host = ModuleHost::start(composition(), std::move(modules), "/tmp/nowhere");
    std::string log = testing::internal::GetCapturedStderr();
    // Start succeeds although several modules fail; their failures are recorded one by one.
    ASSERT_TRUE(host);

    EXPECT_EQ((*host)->module_start_status("search"), (ModuleStatus{true, {}}));
    EXPECT_EQ((*host)->module_start_status("library")->reason, "the library database is locked");
    EXPECT_EQ((*host)->module_start_status("discover")->reason, "panicked while starting");
    EXPECT_EQ((*host)->module_start_status("settings")->reason,
              "settings provides LibraryPage@1 but does not declare it in module.toml");
    EXPECT_EQ((*host)->module_start_status("profiles")->reason, "ProfileImport@1 provided twice");
    EXPECT_EQ((*host)->module_start_status("about")->reason, "listed in the composition but not linked");
    // No status exists for an id outside the composition, whereas about has one with a reason.
    EXPECT_FALSE((*host)->module_start_status("not-composed"));

    EXPECT_THAT(log, HasSubstr("[host] module library failed to start: the library database is locked\n"));
    EXPECT_THAT(log, HasSubstr("[host] module discover failed to start: panicked while starting\n"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("about"))); // not linked: silent

    // Only the started module's services and the host's identity are registered.
    auto keys = (*host)->capabilities()->list();
    // Sorted so that the comparison does not depend on the order in which the registry lists its
    // keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<CapabilityKey>{capability_identity(), capability_search_page()}));
    EXPECT_TRUE(require_service(*(*host)->capabilities(), capability_identity()));

    // The reason field reads NotInstalled even for an available surface, so it has meaning just
    // when the first field is false.
    EXPECT_EQ((*host)->surface_status("search"), (SurfaceStatus{true, "search", UnavailableReason::NotInstalled, {}}));
    EXPECT_EQ((*host)->surface_status("library"),
              (SurfaceStatus{false, {}, UnavailableReason::FailedToStart, "the library database is locked"}));
    // A surface without a linked module behind it gets the default status, not an error.
    EXPECT_EQ((*host)->surface_status("pc-games"), SurfaceStatus{});
    EXPECT_EQ((*host)->surface_status("live-tv"), SurfaceStatus{}); // composed, not linked
    EXPECT_EQ((*host)->surface_status_by_index(1).module_id, "search");
    EXPECT_EQ((*host)->surface_status_by_index(2).reason, UnavailableReason::FailedToStart); // discover

    // The library module is linked but failed, which is told apart from a capability whose module
    // is not there at all.
    EXPECT_EQ((*host)->capability_status(capability_library()), UnavailableReason::FailedToStart);
    EXPECT_EQ((*host)->capability_status(capability_game_zone_page()), UnavailableReason::NotInstalled);
    EXPECT_EQ((*host)->capability_status(capability_player()), UnavailableReason::NotInstalled);
    EXPECT_TRUE((*host)->current_session().is_anonymous());

    // The expected holds a unique_ptr, so this arrow reaches the pointer and the reset destroys
    // the host, which stops its modules.
    host->reset();
    // Failed modules are never stopped.
    EXPECT_EQ(journal.stops, std::vector<std::string>{"search"});
}

TEST(Host, SameCapabilityFromTwoModulesFailsTheLaterOne) {
    // Made by hand because the real composition gives each capability a single owner and could not
    // produce this clash.
    const std::vector<CompositionEntry> table{
        {"first", "First", "0.1.0", {"SearchPage@1"}, {}, {"search"}, {}},
        {"second", "Second", "0.1.0", {"SearchPage@1"}, {}, {}, {}},
    };
    Journal journal;
    LinkedModules modules;
    modules.push_back(linked("first", journal, [](ModuleContext& c) { return provide_page(c, capability_search_page()); }));
    modules.push_back(linked("second", journal, [](ModuleContext& c) { return provide_page(c, capability_search_page()); }));
    testing::internal::CaptureStderr();
    auto host = ModuleHost::start(table, std::move(modules), {});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ((*host)->module_start_status("second")->reason, "capability SearchPage@1 is already provided by first");
    host->reset();
    // The refused module is missing from the journal: it did not start, so it is not stopped.
    EXPECT_EQ(journal.stops, std::vector<std::string>{"first"});
}

TEST(Host, StopsInReverseOrderEvenWhenAStopThrows) {
    Journal journal;
    LinkedModules modules;
    for (auto id : {"about", "accounts", "search", "watch-progress"})
        modules.push_back(linked(id, journal, ok(), std::string_view(id) == "search"));
    // The later of two modules with one id replaces the earlier.
    modules.push_back(linked("about", journal, ok()));
    // The start order is about, accounts, search, watch-progress, as in the composition, and the
    // stops run backwards from there.
    auto host = ModuleHost::start(composition(), std::move(modules), {});
    ASSERT_TRUE(host);
    host->reset();
    // search throws in its stop, yet accounts and about still follow. about appears once although
    // two modules were linked under that id.
    EXPECT_EQ(journal.stops, (std::vector<std::string>{"watch-progress", "search", "accounts", "about"}));
}

TEST(Host, AFailedModuleLeavesNoSubscriptionOrTaskBehind) {
    // Shared and atomic because the subscribers and tasks hold their own references and the tasks
    // run on other threads.
    auto events = std::make_shared<std::atomic<int>>(0);
    auto tasks_run = std::make_shared<std::atomic<int>>(0);
    Journal journal;
    LinkedModules modules;
    auto body = [&](bool fail) {
        return [events, tasks_run, fail](ModuleContext& c) -> std::expected<void, std::string> {
            // The subscription and the task are both made before the module decides to fail, so
            // the failing one has something of each kind to leave behind.
            c.event_bus()->subscribe([events](const HostEvent&) { ++*events; });
            // Coroutines take what they need as parameters: a lambda's captures die with it.
            c.spawner()->spawn([](std::shared_ptr<std::atomic<int>> counter) -> Task<void> {
                ++*counter;
                co_return;
            }(tasks_run));
            if (fail) return std::unexpected(std::string("no"));
            return provide_page(c, capability_search_page());
        };
    };
    modules.push_back(linked("library", journal, body(true)));
    modules.push_back(linked("search", journal, body(false)));
    testing::internal::CaptureStderr();
    auto host = ModuleHost::start(composition(), std::move(modules), {});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host);

    (*host)->identity()->set_identity(IdentityState::account(AccountId{0, 5}));
    // Read without waiting, so the test relies on the event being delivered before set_identity
    // returns. A leftover subscriber from library would make it 2.
    EXPECT_EQ(events->load(), 1); // only the started module's subscriber

    // The started module's task runs on the runtime's threads: wait for it, however long a loaded
    // machine takes, then give the failed module's task (if it was left behind) a moment to run too.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (tasks_run->load() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(20ms);
    // Exactly 1: 0 would mean the started module's task was lost, and 2 that the failed module's
    // task ran as well.
    EXPECT_EQ(tasks_run->load(), 1);
}

TEST(Host, ModuleSeesEarlierServicesWhileRegistering) {
    Journal journal;
    // Each flag starts as the opposite of what is expected, so the checks fail if the settings
    // body does not run.
    bool saw_earlier = false, saw_later = true;
    const Capability<PageService> skip_segments{CapabilityKey{"SkipSegments", 1}};
    LinkedModules modules;
    // Linked out of order: the composition's order decides.
    modules.push_back(linked("skip-intro", journal, [&](ModuleContext& c) { return provide_page(c, skip_segments); }));
    modules.push_back(linked("settings", journal, [&](ModuleContext& c) -> std::expected<void, std::string> {
        auto reader = c.capabilities();
        // Linked last but started before settings, so the search page is already registered at
        // this point.
        saw_earlier = require_service(*reader, capability_search_page()).has_value();
        // skip-intro was linked first, yet it starts after settings, so its service must still be
        // absent.
        saw_later = reader->get(skip_segments).has_value();
        EXPECT_EQ(c.module_id(), "settings");
        EXPECT_EQ(c.storage_location().module_id, "settings");
        // This is the folder given to start below. The module's own id travels beside it in the
        // storage location.
        EXPECT_EQ(c.storage_location().data_folder, std::filesystem::path("/data"));
        return {};
    }));
    modules.push_back(linked("search", journal, [](ModuleContext& c) { return provide_page(c, capability_search_page()); }));
    auto host = ModuleHost::start(composition(), std::move(modules), "/data");
    ASSERT_TRUE(host);
    EXPECT_TRUE(saw_earlier);
    EXPECT_FALSE(saw_later);
    // Once start has returned, the service that settings could not see yet is available through
    // the host.
    EXPECT_TRUE((*host)->capabilities()->get(skip_segments));
}
