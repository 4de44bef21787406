// Behaviour every credential store must show, run against the memory store and (inside
// run_with_keyring.sh) the Secret Service backend on a real gnome-keyring.
#include "nortavine/system/credential_store.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace nortavine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Holds several credential stores to one set of expectations, then tests the caching layer by
// itself over a scripted store whose calls can be counted, made to fail or held. In the shared
// part, SetUp builds the store named by the string parameter and the tests reach it through the
// base interface, so the same assertions bind each backend. The cache tests keep a reference to
// the inner store after handing over its ownership, which lets them compare the cache's answers
// with what the store holds. The race tests use promises to hold one call midway while another
// runs.
class CredentialStoreContract : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "Memory") {
            store_ = std::make_unique<MemoryCredentialStore>();
            return;
        }
        if (GetParam() == "CachedMemory") {
            // Capacity 4 is less than the five names, six secrets and six callers used below, so
            // the contract is also checked with more entries than the cache may keep.
            store_ = std::make_unique<CachingCredentialStore>(std::make_unique<MemoryCredentialStore>(), 4);
            return;
        }
        if (!test::keyring_available()) {
            // Skipping inside SetUp returns at once and keeps the test body from running, so no
            // test touches store_, which is still null here.
            GTEST_SKIP() << "needs the private keyring session of run_with_keyring.sh";
        }
        if (GetParam() == "CachedKeyring") store_ = std::make_unique<CachingCredentialStore>(std::make_unique<SecretServiceStore>());
        else store_ = std::make_unique<SecretServiceStore>();
        // The keyring outlives a test: start each one empty.
        auto names = store_->list("");
        // A fatal failure in SetUp also keeps the test body from running, so no test starts on a
        // keyring that could not be listed or emptied.
        ASSERT_TRUE(names) << names.error().message;
        for (const auto& name : *names) {
            ASSERT_TRUE(store_->remove(name));
        }
    }

    // Returns nullopt both for an absent entry and for a failed read. The EXPECT records the
    // failure, so a comparison with nullopt cannot pass unnoticed on an error.
    std::optional<std::string> read_ok(std::string_view name) {
        auto value = store_->read(name);
        // The streamed part is evaluated only when the check fails, so error() is not called on a
        // result that holds a value.
        EXPECT_TRUE(value) << value.error().message;
        return value ? *value : std::nullopt;
    }

    std::vector<std::string> list_ok(std::string_view prefix) {
        auto names = store_->list(prefix);
        EXPECT_TRUE(names) << names.error().message;
        return names ? *names : std::vector<std::string>{};
    }

    // Null until SetUp chooses a backend. GoogleTest makes a new fixture object for each test, so
    // the store object is not shared between tests.
    std::unique_ptr<CredentialStore> store_;
};

// Absence is a normal answer, not an error. The Secret Service backend fits this by completing a
// removal without error when the clear call reports FALSE but sets no GError.
TEST_P(CredentialStoreContract, AbsentEntryReadsAsNothingAndRemovesWithoutError) {
    EXPECT_EQ(read_ok("tmdb-api-key"), std::nullopt);
    EXPECT_TRUE(store_->remove("tmdb-api-key"));
    EXPECT_THAT(list_ok(""), IsEmpty());
}

// Each read follows a change to the same name, so in the cached variants a copy left over from the
// previous step would show up as a wrong value.
TEST_P(CredentialStoreContract, WriteOverwriteAndRemove) {
    ASSERT_TRUE(store_->write("calendar:thesportsdb", "first"));
    EXPECT_EQ(read_ok("calendar:thesportsdb"), "first");

    ASSERT_TRUE(store_->write("calendar:thesportsdb", "second"));
    EXPECT_EQ(read_ok("calendar:thesportsdb"), "second");
    EXPECT_THAT(list_ok(""), ElementsAre("calendar:thesportsdb")); // replaced, not added

    ASSERT_TRUE(store_->remove("calendar:thesportsdb"));
    EXPECT_EQ(read_ok("calendar:thesportsdb"), std::nullopt);
    EXPECT_THAT(list_ok(""), IsEmpty());
}

TEST_P(CredentialStoreContract, ListsByPrefixSorted) {
    for (const char* name :
         {"tmdb-api-key:0123456789abcdef0123456789abcdef", "live-tv:00000000000000000000000000000001", "tmdb-api-key",
          "calendar:thesportsdb", "accounts.remember"}) {
        ASSERT_TRUE(store_->write(name, "x"));
    }
    // A prefix matches a name equal to it as well as longer ones. With the colon added, as in the
    // next check, the bare name drops out.
    EXPECT_THAT(list_ok("tmdb-api-key"), ElementsAre("tmdb-api-key", "tmdb-api-key:0123456789abcdef0123456789abcdef"));
    EXPECT_THAT(list_ok("tmdb-api-key:"), ElementsAre("tmdb-api-key:0123456789abcdef0123456789abcdef"));
    EXPECT_THAT(list_ok("calendar:"), ElementsAre("calendar:thesportsdb"));
    EXPECT_THAT(list_ok("nothing-like-this"), IsEmpty());
    // ElementsAre also checks the order, and the names were written in a different one, so the
    // store has to sort them.
    EXPECT_THAT(list_ok(""),
                ElementsAre("accounts.remember", "calendar:thesportsdb", "live-tv:00000000000000000000000000000001",
                            "tmdb-api-key", "tmdb-api-key:0123456789abcdef0123456789abcdef"));
}

TEST_P(CredentialStoreContract, SecretsComeBackByteForByte) {
    // The explicit length 10 counts "nul" (3), the zero byte (1) and "inside" (6). Without it the
    // string would end at the zero byte and the case would test nothing special.
    const std::string secrets[] = {
        "",
        "pässwörd ✓ 鍵",
        std::string("nul\0inside", 10),
        "\xff\xfe not UTF-8",
        R"({"providers":[{"kind":"xtream","password":"a&b=c \"q\"\n"}]})",
        std::string(64 * 1024, 'k'),
    };
    for (std::size_t i = 0; i < std::size(secrets); ++i) {
        const std::string name = "secret:" + std::to_string(i);
        ASSERT_TRUE(store_->write(name, secrets[i])) << i;
        EXPECT_EQ(read_ok(name), secrets[i]) << i;
    }
}

TEST_P(CredentialStoreContract, RefusesUnusableNamesAndStoresNothing) {
    // The length 3 keeps the zero byte inside the second name. The third ends in 0xff, a byte that
    // never occurs in valid UTF-8.
    const std::string names[] = {"", std::string("a\0b", 3), "bad\xff"};
    for (const auto& name : names) {
        EXPECT_FALSE(store_->write(name, "x"));
        // This checks the expected itself, not the optional inside it: a name that was accepted
        // but had no entry would give a value holding nullopt, and fail here.
        EXPECT_FALSE(store_->read(name));
        EXPECT_FALSE(store_->remove(name));
    }
    EXPECT_THAT(list_ok(""), IsEmpty());
}

TEST_P(CredentialStoreContract, ConcurrentCallersSeeTheirOwnEntries) {
    constexpr int callers = 6;
    constexpr int rounds = 5;
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread changes only its own slot, so the counters
    // need no lock. They are read after the joins.
    std::vector<int> mismatches(callers, 0);
    for (int c = 0; c < callers; ++c) {
        // The caller number is captured by value because the loop goes on changing its own c while
        // the threads run.
        threads.emplace_back([&, c] {
            const std::string name = "live-tv:" + std::to_string(c);
            for (int r = 0; r < rounds; ++r) {
                // Names the caller and the round, so caller 2 in round 3 stores "2/3" and a value
                // from another caller or an earlier round is recognised.
                const std::string secret = std::to_string(c) + "/" + std::to_string(r);
                auto written = store_->write(name, secret);
                auto value = store_->read(name);
                if (!written || !value || *value != secret) {
                    ++mismatches[c];
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_THAT(mismatches, testing::Each(0));
    // Six callers times five rounds make 30 writes, but each caller rewrites one name, so six
    // entries remain.
    EXPECT_EQ(list_ok("live-tv:").size(), static_cast<std::size_t>(callers));
}

// SetUp compares these strings literally, and "Keyring" is the one that reaches its final else.
// They also serve as test name suffixes, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, CredentialStoreContract, testing::Values("Memory", "CachedMemory", "Keyring", "CachedKeyring"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// A store that counts the calls that reach it, can be made to fail, and can hold a read
// until the test lets it go.
class ScriptedStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override {
        // Counted before the failure check, so reads that fail are included in the totals the
        // tests expect.
        ++reads;
        // Fetched before the hold, so a write that lands while this read is held does not change
        // what it returns.
        auto value = memory.read(name);
        if (hold_read) hold_read(); // the store answered; the answer is on its way back
        if (failing) return std::unexpected(CredentialError{"store down"});
        return value;
    }
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override {
        // Fails before touching memory, so the earlier value is still there once the store works
        // again.
        if (failing) return std::unexpected(CredentialError{"store down"});
        auto written = memory.write(name, secret);
        if (hold_write) hold_write(); // stored; the answer is on its way back
        return written;
    }
    std::expected<void, CredentialError> remove(std::string_view name) override {
        if (failing) return std::unexpected(CredentialError{"store down"});
        return memory.remove(name);
    }
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override {
        return memory.list(prefix);
    }

    // Public so that tests can seed and inspect entries behind the cache without adding to reads.
    MemoryCredentialStore memory;
    std::atomic<int> reads{0};
    std::atomic<bool> failing{false};
    // Empty means no hold. The hooks are plain functions without a lock, so a test sets them
    // before it starts its second thread.
    std::function<void()> hold_read;
    std::function<void()> hold_write;
};

TEST(CachingCredentialStore, ReadsEachEntryOnceAndFollowsWritesAndRemovals) {
    auto owned = std::make_unique<ScriptedStore>();
    ScriptedStore& backend = *owned;
    ASSERT_TRUE(backend.memory.write("plex:a", "token-1"));
    CachingCredentialStore store(std::move(owned));

    for (int i = 0; i < 20; ++i) EXPECT_EQ(*store.read("plex:a"), "token-1");
    EXPECT_EQ(*store.read("plex:b"), std::nullopt);
    EXPECT_EQ(*store.read("plex:b"), std::nullopt);
    // One read for the twenty requests of plex:a and one for the two of plex:b: the absence of an
    // entry is remembered too.
    EXPECT_EQ(backend.reads.load(), 2);

    ASSERT_TRUE(store.write("plex:a", "token-2"));
    EXPECT_EQ(*store.read("plex:a"), "token-2");
    ASSERT_TRUE(store.remove("plex:a"));
    EXPECT_EQ(*store.read("plex:a"), std::nullopt);
    // Still 2, because the write and the removal updated the cached copy and the reads after them
    // did not go to the store.
    EXPECT_EQ(backend.reads.load(), 2);
    EXPECT_EQ(*backend.memory.read("plex:a"), std::nullopt);
}

TEST(CachingCredentialStore, FailuresAreNotKeptAndAFailedWriteForgetsTheCopy) {
    auto owned = std::make_unique<ScriptedStore>();
    ScriptedStore& backend = *owned;
    CachingCredentialStore store(std::move(owned));
    ASSERT_TRUE(store.write("trakt-client", "keys-1"));

    backend.failing = true;
    EXPECT_FALSE(store.write("trakt-client", "keys-2"));
    // Had the failed write left the copy in place, this would succeed with "keys-1".
    EXPECT_FALSE(store.read("trakt-client")); // asks the store again, which is down
    EXPECT_FALSE(store.read("trakt-client"));
    backend.failing = false;
    EXPECT_EQ(*store.read("trakt-client"), "keys-1");
    // Two failed reads and the successful one. A remembered failure would give a lower count.
    EXPECT_EQ(backend.reads.load(), 3);
}

TEST(CachingCredentialStore, AReadThatRacedAWriteDoesNotBringBackTheOldValue) {
    auto owned = std::make_unique<ScriptedStore>();
    ScriptedStore& backend = *owned;
    ASSERT_TRUE(backend.memory.write("media-server:a", "old"));
    CachingCredentialStore store(std::move(owned));

    std::promise<void> answered, written;
    auto written_future = written.get_future().share();
    std::atomic<bool> held{false};
    backend.hold_read = [&] {
        // Only the first read is held. A later one that reaches the store passes straight through;
        // setting the promise a second time would throw.
        if (held.exchange(true)) return;
        answered.set_value();
        written_future.wait();
    };
    std::thread reader([&] { EXPECT_EQ(*store.read("media-server:a"), "old"); });
    answered.get_future().wait();
    // The reader now holds "old" but has not returned to the cache. This write must finish during
    // that hold, since the reader is released only afterwards.
    ASSERT_TRUE(store.write("media-server:a", "new"));
    written.set_value();
    reader.join();
    // The reader may itself return "old", as it asked before the write, but it must not leave that
    // value as the cached copy.
    EXPECT_EQ(*store.read("media-server:a"), "new");
}

TEST(CachingCredentialStore, ARemovalRacingAWriteLeavesTheCopyAsTheStoreEndsUp) {
    // A sign-in poller stores a token while the user disconnects the same account.
    auto owned = std::make_unique<ScriptedStore>();
    ScriptedStore& backend = *owned;
    CachingCredentialStore store(std::move(owned));

    std::promise<void> stored, release;
    auto release_future = release.get_future().share();
    std::atomic<bool> held{false};
    backend.hold_write = [&] {
        if (held.exchange(true)) return;
        stored.set_value();
        release_future.wait();
    };
    std::thread poller([&] { EXPECT_TRUE(store.write("simkl-token:a", "token")); });
    // From here the token is in the store while the cache still waits for the write to return,
    // which is the moment a removal could slip in between.
    stored.get_future().wait();
    auto removal = std::async(std::launch::async, [&] { return store.remove("simkl-token:a").has_value(); });
    // Give the removal time to overtake the held write, were it allowed to.
    removal.wait_for(std::chrono::milliseconds(200));
    release.set_value();
    poller.join();
    EXPECT_TRUE(removal.get());

    EXPECT_EQ(*backend.memory.read("simkl-token:a"), std::nullopt);
    // If the removal had finished first and the write had then recorded its copy, the cache would
    // still answer "token" for an entry the store no longer has.
    EXPECT_EQ(*store.read("simkl-token:a"), std::nullopt);
}

TEST(CachingCredentialStore, StaysWithinItsCapacity) {
    auto owned = std::make_unique<ScriptedStore>();
    ScriptedStore& backend = *owned;
    CachingCredentialStore store(std::move(owned), 2);
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(store.write(name, name));
    EXPECT_EQ(*store.read("c"), "c");
    EXPECT_EQ(*store.read("a"), "a"); // dropped when the third entry came in: read again
    // The read of c is answered from its copy, so only the read of a is counted.
    EXPECT_EQ(backend.reads.load(), 1);
}

TEST(CredentialErrorForUser, GivesTheUserTextAndLogsOnlyTheTechnicalMessage) {
    testing::internal::CaptureStderr();
    const ServiceError error = credential_error_for_user(CredentialError{"reading an entry: Cannot create an item"});
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(error, (ServiceError{"The system credential store isn't available.", false, ServiceErrorKind::Failed}));
    // Compares the whole captured output, so an extra line on standard error or a missing newline
    // fails the test.
    EXPECT_EQ(log, "[credentials] reading an entry: Cannot create an item\n");
}

} // namespace
} // namespace nortavine
