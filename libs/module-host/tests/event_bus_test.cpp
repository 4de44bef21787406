/*
 * Exercises EventBus alone, then HostIdentity publishing through a bus. Subscribers record what
 * reaches them, and the assertions compare that record with the identity's own state and with the
 * results its setters return. Together the identity tests pin down that a stored change is
 * announced once, that refused or repeated states are not announced, and that events follow the
 * order of storing even across threads. The threaded tests use latches to force the overlap they
 * need and join their threads before reading results.
 */
#include "nortavine/host/event_bus.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace nortavine;

namespace {

AccountId account(std::uint64_t n) { return AccountId{0, n}; }

} // namespace

TEST(EventBus, ThrowingSubscriberDoesNotStopTheOthers) {
    EventBus bus;
    int later = 0;
    // Registered ahead of the counting subscriber, so a bus that let the exception end delivery
    // would leave the count at 0.
    bus.subscribe([](const HostEvent&) { throw std::runtime_error("broken subscriber"); });
    bus.subscribe([&](const HostEvent&) { ++later; });
    bus.publish(IdentityChanged{});
    // The second publish shows that a throw does not disable the bus for later events either.
    bus.publish(IdentityChanged{});
    EXPECT_EQ(later, 2);
}

TEST(EventBus, SubscribeDuringPublishTakesEffectFromTheNextEvent) {
    EventBus bus;
    int inner_calls = 0;
    bool added = false;
    bus.subscribe([&](const HostEvent&) {
        if (added) return;
        // Set before the nested publish, which reaches this subscriber again; otherwise it would
        // subscribe and publish without end.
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
    // Clearing comes after a successful subscribe, so a count of 0 means the subscription was
    // dropped.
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
    // Already anonymous, so no event. Of the four sets, the first account(1) and the profile are
    // changes and the repeated account(1) is not, which gives two events.
    identity.set_identity(IdentityState::anonymous());
    identity.set_identity(IdentityState::account(account(1)));
    identity.set_identity(IdentityState::account(account(1)));
    identity.set_identity(IdentityState::profile(account(1), ProfileId{0, 9}));
    // An assertion that ends the test, because the lines below index into the vector.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], IdentityState::account(account(1)));
    EXPECT_EQ(seen[1], IdentityState::profile(account(1), ProfileId{0, 9}));
}

// Account 3 is stored before the poisoning, so the anonymous answer comes from the poisoned state
// and not from an identity that was never set.
TEST(Identity, PoisonedIdentityAnswersAnonymousAndIgnoresChanges) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    identity.set_identity(IdentityState::account(account(3)));
    identity.poison();
    EXPECT_TRUE(identity.current_identity().is_anonymous());
    int calls = 0;
    // Subscribed after the first set, so the count covers just the attempt made on the poisoned
    // identity.
    bus->subscribe([&](const HostEvent&) { ++calls; });
    identity.set_identity(IdentityState::account(account(4)));
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- compare-and-set and ordering

namespace {

// Collects identity changes in arrival order. The mutex is needed because the concurrent test
// changes the identity from several threads, and any of them may run the subscriber.
struct Recorder {
    std::mutex lock;
    std::vector<IdentityState> seen;
    void add(const HostEvent& event) {
        if (auto* changed = std::get_if<IdentityChanged>(&event)) {
            std::lock_guard guard(lock);
            seen.push_back(changed->identity);
        }
    }
    // Returns a copy and leaves the list as it was, so a second call gives the same events again.
    std::vector<IdentityState> take() {
        std::lock_guard guard(lock);
        return seen;
    }
};

} // namespace

TEST(Identity, CompareAndSetStoresOnlyOverTheExpectedState) {
    const auto anna = IdentityState::account(account(1));
    const auto anna_kid = IdentityState::profile(account(1), ProfileId{0, 9});
    const auto bob = IdentityState::account(account(2));
    // stored and published are separate because agreeing on the same state returns true without an
    // event. In the fourth row anna_kid replaces anna_kid: the result is true and the recorder
    // stays empty.
    struct Case {
        const char* what;
        IdentityState current, expected, next;
        bool stored;
        bool published;
    };
    const Case cases[] = {
        {"expected state: stored", anna, anna, anna_kid, true, true},
        {"signed out meanwhile: refused", IdentityState::anonymous(), anna, anna_kid, false, false},
        {"another account meanwhile: refused", bob, anna, anna_kid, false, false},
        {"same state again: agreed, nothing announced", anna_kid, anna_kid, anna_kid, true, false},
        {"already the target but not the expected state: refused", anna_kid, anna, anna_kid, false, false},
    };
    for (const auto& c : cases) {
        auto bus = std::make_shared<EventBus>();
        HostIdentity identity(bus);
        // Done before the recorder subscribes, so the event from this setup step is not counted.
        identity.set_identity(c.current);
        Recorder recorder;
        bus->subscribe([&](const HostEvent& event) { recorder.add(event); });
        EXPECT_EQ(identity.compare_and_set_identity(c.expected, c.next), c.stored) << c.what;
        // A refusal must leave the current state alone. With bob current and anna expected, bob
        // remains.
        EXPECT_EQ(identity.current_identity(), c.stored ? c.next : c.current) << c.what;
        EXPECT_EQ(recorder.take(), c.published ? std::vector<IdentityState>{c.next} : std::vector<IdentityState>{})
            << c.what;
    }

    auto bus = std::make_shared<EventBus>();
    HostIdentity poisoned(bus);
    poisoned.poison();
    // Anonymous is exactly what a poisoned identity reports, yet expecting it does not make the
    // set succeed.
    EXPECT_FALSE(poisoned.compare_and_set_identity(IdentityState::anonymous(), anna));
    EXPECT_FALSE(poisoned.set_identity_if([](const IdentityState&) { return true; }, anna));
}

TEST(Identity, ConditionalSetDecidesOnTheStateItReplaces) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    std::vector<IdentityState> given;
    // Both decisions note the state they are handed, which lets the test check what the identity
    // passed in.
    auto refuse = [&](const IdentityState& current) {
        given.push_back(current);
        return false;
    };
    EXPECT_FALSE(identity.set_identity_if(refuse, IdentityState::account(account(1))));
    EXPECT_TRUE(identity.current_identity().is_anonymous());
    auto agree = [&](const IdentityState& current) {
        given.push_back(current);
        return true;
    };
    EXPECT_TRUE(identity.set_identity_if(agree, IdentityState::account(account(1))));
    EXPECT_TRUE(identity.set_identity_if(agree, IdentityState::account(account(2))));
    // The refused call and the first agreed one both see anonymous, since the refusal stored
    // nothing. The third sees account 1, the state it is about to replace.
    EXPECT_EQ(given, (std::vector<IdentityState>{IdentityState::anonymous(), IdentityState::anonymous(),
                                                 IdentityState::account(account(1))}));
    // A decision that throws stores nothing and does not escape.
    auto broken = [](const IdentityState&) -> bool { throw std::runtime_error("broken decision"); };
    EXPECT_FALSE(identity.set_identity_if(broken, IdentityState::anonymous()));
    EXPECT_EQ(identity.current_identity(), IdentityState::account(account(2)));
}

// Many threads set the identity at once; the events arrive in exactly the order the states
// were stored (the decision runs under the identity's lock, so it sees the store order).
TEST(Identity, ConcurrentChangesArePublishedInStoreOrder) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    Recorder recorder;
    bus->subscribe([&](const HostEvent& event) {
        (void)identity.current_identity(); // reading from a subscriber never deadlocks
        recorder.add(event);
    });
    constexpr int kThreads = 4;
    constexpr int kChanges = 400;
    // Needs no mutex of its own, since each append happens inside a decision callback.
    std::vector<IdentityState> stored; // appended under the identity's lock
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Holds each thread until all four have arrived, so that their changes overlap.
            start.arrive_and_wait();
            for (int i = 0; i < kChanges; ++i) {
                // The thread number and the loop index make every state unique, so each set is a
                // real change and each event can be matched to one store.
                auto next = IdentityState::account(AccountId{std::uint64_t(t + 1), std::uint64_t(i)});
                auto record = [&](const IdentityState&) {
                    stored.push_back(next);
                    return true;
                };
                if (i % 2 == 0) identity.set_identity_if(record, next);
                else identity.set_identity(next); // plain sets interleave with recorded ones
            }
        });
    for (auto& thread : threads) thread.join();

    auto seen = recorder.take();
    // Four threads with 400 changes each give 1600 events. Just the even steps are recorded, so
    // stored holds 800.
    ASSERT_EQ(seen.size(), std::size_t(kThreads * kChanges));
    // The recorded stores are a subsequence of the events, in the same order.
    std::size_t at = 0;
    // Walks the events once and advances on each match. Two recorded stores published in the wrong
    // order would leave at short of 800.
    for (const auto& state : seen)
        if (at < stored.size() && state == stored[at]) ++at;
    EXPECT_EQ(at, stored.size());
    // The last event must describe the final state, or a subscriber would be left with an outdated
    // identity.
    EXPECT_EQ(seen.back(), identity.current_identity());
}

// A change stored while another thread's publication is still running waits its turn: it is
// published after, and the thread that stored it is not held up.
TEST(Identity, AChangeDuringAPublicationFollowsIt) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    const auto first = IdentityState::account(account(1));
    const auto second = IdentityState::account(account(2));
    std::latch in_subscriber(1);
    std::latch second_stored(1);
    std::vector<std::pair<IdentityState, std::thread::id>> seen;
    std::mutex seen_lock;
    bus->subscribe([&](const HostEvent& event) {
        auto* changed = std::get_if<IdentityChanged>(&event);
        if (!changed) return;
        {
            // The lock covers the append alone. Holding it through the wait below would block any
            // other thread that delivered an event meanwhile.
            std::lock_guard guard(seen_lock);
            seen.emplace_back(changed->identity, std::this_thread::get_id());
        }
        // Just the first event blocks here. The second passes straight through, so the publisher
        // can finish.
        if (changed->identity == first) {
            in_subscriber.count_down();
            second_stored.wait();
        }
    });
    std::thread publisher([&] { identity.set_identity(first); });
    // From here on the publisher is known to be inside the subscriber, with its publication still
    // running.
    in_subscriber.wait();
    // If this call waited for that publication, the test would hang, because the latch that
    // releases the subscriber is counted down after it.
    identity.set_identity(second); // returns at once: the running publication takes it
    EXPECT_EQ(identity.current_identity(), second);
    second_stored.count_down();
    // Read before the join, since a joined thread no longer reports its id.
    auto publisher_id = publisher.get_id();
    publisher.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, first);
    EXPECT_EQ(seen[1].first, second);
    // The second event was delivered by the publisher's thread, although the main thread stored
    // that state.
    EXPECT_EQ(seen[1].second, publisher_id);
}

TEST(Identity, ASubscriberMayChangeTheIdentityAgain) {
    auto bus = std::make_shared<EventBus>();
    HostIdentity identity(bus);
    const auto anna = IdentityState::account(account(1));
    Recorder recorder;
    bus->subscribe([&](const HostEvent& event) {
        // The profile event does not equal anna, so the follow-up change happens once and the
        // chain ends.
        auto* changed = std::get_if<IdentityChanged>(&event);
        // Entering an account sends it on to its default profile, as a start-up rule might.
        if (changed && changed->identity == anna) {
            EXPECT_TRUE(identity.compare_and_set_identity(anna, IdentityState::profile(account(1), ProfileId{0, 1})));
        }
    });
    // Registered after the changing subscriber on purpose: delivering the nested change at once
    // could show this recorder the profile before anna. The expected order shows that it waits for
    // the running event.
    bus->subscribe([&](const HostEvent& event) { recorder.add(event); });
    identity.set_identity(anna);
    EXPECT_EQ(recorder.take(),
              (std::vector<IdentityState>{anna, IdentityState::profile(account(1), ProfileId{0, 1})}));
}
