#include "nortavine/host/event_bus.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace nortavine;

namespace {

AccountId account(std::uint64_t n) { return AccountId{0, n}; }

} // namespace

TEST(EventBus, ThrowingSubscriberDoesNotStopTheOthers) {
    EventBus bus;
    int later = 0;
    bus.subscribe([](const HostEvent&) { throw std::runtime_error("broken subscriber"); });
    bus.subscribe([&](const HostEvent&) { ++later; });
    bus.publish(IdentityChanged{});
    bus.publish(IdentityChanged{});
    EXPECT_EQ(later, 2);
}

TEST(EventBus, SubscribeDuringPublishTakesEffectFromTheNextEvent) {
    EventBus bus;
    int inner_calls = 0;
    bool added = false;
    bus.subscribe([&](const HostEvent&) {
        if (added) return;
        added = true;
        bus.subscribe([&](const HostEvent&) { ++inner_calls; });
        bus.publish(DataRestored{}); // publishing from a subscriber must not deadlock
    });
    bus.publish(IdentityChanged{});
    EXPECT_EQ(inner_calls, 1); // saw the nested DataRestored, not the IdentityChanged in flight
    bus.publish(IdentityChanged{});
    EXPECT_EQ(inner_calls, 2);
}

TEST(EventBus, ClearedBusReachesNobody) {
    EventBus bus;
    int calls = 0;
    bus.subscribe([&](const HostEvent&) { ++calls; });
    bus.clear_subscribers();
    bus.publish(IdentityChanged{});
    EXPECT_EQ(calls, 0);
}

TEST(Identity, PublishesOnlyRealChanges) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    std::vector<IdentityState> seen;
    bus->subscribe([&](const HostEvent& event) {
        if (auto* changed = std::get_if<IdentityChanged>(&event)) {
            // Subscribers may read the identity: the lock is released before publishing.
            EXPECT_EQ(identity.current_identity(), changed->identity);
            seen.push_back(changed->identity);
        }
    });
    EXPECT_TRUE(identity.current_identity().is_anonymous());
    identity.set_identity(IdentityState::anonymous());
    identity.set_identity(IdentityState::account(account(1)));
    identity.set_identity(IdentityState::account(account(1)));
    identity.set_identity(IdentityState::profile(account(1), ProfileId{0, 9}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], IdentityState::account(account(1)));
    EXPECT_EQ(seen[1], IdentityState::profile(account(1), ProfileId{0, 9}));
}

TEST(Identity, PoisonedIdentityAnswersAnonymousAndIgnoresChanges) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    identity.set_identity(IdentityState::account(account(3)));
    identity.poison();
    EXPECT_TRUE(identity.current_identity().is_anonymous());
    int calls = 0;
    bus->subscribe([&](const HostEvent&) { ++calls; });
    identity.set_identity(IdentityState::account(account(4)));
    EXPECT_EQ(calls, 0);
}
