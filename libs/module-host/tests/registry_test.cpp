/*
 * Exercises the capability registry through inserts, typed lookups, family listings, clearing and
 * poisoning. Each test builds its own shared registry, fills it with fakes wrapped in a
 * ServiceHandle, and reads it back, mostly through a CapabilityReader over the same registry. No
 * runtime is started: the fakes' coroutines are never called, and the checks rest on keys,
 * interfaces and object identity.
 */
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/registry.hpp"

#include <gtest/gtest.h>

using namespace nortavine;

namespace {

// Carries a name so that the listing test can tell the instances apart and check their order.
struct FakeConnection final : ConnectionService {
    std::string name;
    explicit FakeConnection(std::string n) : name(std::move(n)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override { co_return ConnectionCard{}; }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }
};

struct FakePage final : PageService {
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override { co_return PageContent{}; }
};

// Dereferences the parse result unchecked, so the text must be a well-formed key such as
// "ConnectionHome@1".
CapabilityKey key(std::string_view text) { return *parse_capability_key(text); }

} // namespace

TEST(Registry, InsertGetAndDuplicateProvider) {
    auto registry = std::make_shared<CapabilityRegistry>();
    auto page = std::make_shared<FakePage>();
    ASSERT_TRUE(registry->insert(capability_library_page(), ServiceHandle::of<PageService>(page), "library"));
    // Even the same object under the same key is refused, and the error names the provider that
    // holds the key, library, not the newcomer.
    auto again = registry->insert(capability_library_page(), ServiceHandle::of<PageService>(page), "other");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "capability LibraryPage@1 is already provided by library");

    CapabilityReader reader(registry);
    auto found = require_service(reader, capability_library_page());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->get(), page.get());
    EXPECT_FALSE(reader.get(capability_search_page()));
}

TEST(Registry, TypedLookupNeverHandsOutAnotherInterface) {
    auto registry = std::make_shared<CapabilityRegistry>();
    ASSERT_TRUE(registry->insert(key("ConnectionHome@1"),
                                 ServiceHandle::of<ConnectionService>(std::make_shared<FakeConnection>("home")),
                                 "for-you"));
    CapabilityReader reader(registry);
    // The key is present, so only the interface recorded by ServiceHandle::of can make this lookup
    // fail.
    auto wrong = require_service<PageService>(reader, key("ConnectionHome@1"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().key, key("ConnectionHome@1"));
    EXPECT_TRUE(require_service<ConnectionService>(reader, key("ConnectionHome@1")));
}

TEST(Registry, FamilyListingIsSortedAndExact) {
    auto registry = std::make_shared<CapabilityRegistry>();
    // Inserted out of order, so the sorted result below cannot come from insertion order. The bare
    // Connection@1 has nothing after the family name and must not be listed.
    for (auto name : {"ConnectionZAbout@1", "ConnectionTrakt@1", "ConnectionCollections@1", "ConnectionCalendar@1",
                      "Connection@1"})
        ASSERT_TRUE(registry->insert(key(name),
                                     ServiceHandle::of<ConnectionService>(std::make_shared<FakeConnection>(name)), "m"));
    // A member with the wrong interface is skipped silently.
    ASSERT_TRUE(registry->insert(key("ConnectionOdd@1"), ServiceHandle::of<PageService>(std::make_shared<FakePage>()),
                                 "m"));
    // Has CatalogSource in the middle of its name and the very interface asked for at the end, so
    // only matching from the start of the name leaves it out.
    ASSERT_TRUE(registry->insert(key("YearCatalogSourceTmdb@1"),
                                 ServiceHandle::of<PageService>(std::make_shared<FakePage>()), "tmdb"));

    CapabilityReader reader(registry);
    std::vector<std::string> names;
    // The downcast holds because each ConnectionService inserted here is a FakeConnection; the
    // PageService entry is filtered out before it.
    for (auto& [k, service] : providers_with_prefix<ConnectionService>(reader, kFamilyConnection))
        names.push_back(static_cast<FakeConnection&>(*service).name);
    EXPECT_EQ(names, (std::vector<std::string>{"ConnectionCalendar@1", "ConnectionCollections@1", "ConnectionTrakt@1",
                                               "ConnectionZAbout@1"}));
    EXPECT_TRUE(providers_with_prefix<PageService>(reader, kFamilyCatalogSource).empty());
}

TEST(Registry, ClearReleasesServicesButHoldersKeepThem) {
    auto registry = std::make_shared<CapabilityRegistry>();
    ASSERT_TRUE(registry->insert(capability_search_page(), ServiceHandle::of<PageService>(std::make_shared<FakePage>()),
                                 "search"));
    CapabilityReader reader(registry);
    // The registry was given a temporary pointer, so after the clear this copy is the sole owner
    // left.
    auto held = *require_service(reader, capability_search_page());
    std::weak_ptr<PageService> watch = held;
    registry->clear_registry();
    EXPECT_FALSE(reader.get(capability_search_page()));
    EXPECT_TRUE(reader.list().empty());
    EXPECT_FALSE(watch.expired());
    // Expiry right after this reset shows that neither the registry nor the reader still holds a
    // reference.
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(Registry, PoisonedRegistryRefusesAndAnswersNothing) {
    auto registry = std::make_shared<CapabilityRegistry>();
    ASSERT_TRUE(registry->insert(capability_search_page(), ServiceHandle::of<PageService>(std::make_shared<FakePage>()),
                                 "search"));
    // Poisoned after one successful insert, so the checks cover both refusing a new key and hiding
    // an entry already stored.
    registry->poison();
    auto inserted = registry->insert(capability_library_page(),
                                     ServiceHandle::of<PageService>(std::make_shared<FakePage>()), "library");
    ASSERT_FALSE(inserted);
    EXPECT_EQ(inserted.error(), "capability registry poisoned");
    EXPECT_FALSE(registry->get(capability_search_page()));
    EXPECT_TRUE(registry->list().empty());
}
