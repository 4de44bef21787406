// The Secret Service backend against a real gnome-keyring (inside run_with_keyring.sh), against
// no service at all, and against a service that never answers.
#include "nortavine/system/credential_store.hpp"
#include "test_support.hpp"

#include <atomic>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nortavine {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// Compared as the whole error message, while the line below is only matched as the start of what
// the factory logs.
constexpr auto timed_out_text = "the credential store did not answer in time";
constexpr auto fallback_line = "[credentials] no system credential store answered";

// Captures what the factory writes to standard error and hands it over if the caller asks;
// otherwise it is dropped. The capture covers the whole process and GoogleTest allows one at a
// time, so this must not run on two threads at once.
std::unique_ptr<CredentialStore> open_quietly(const SecretServiceOptions& options, std::string* log = nullptr) {
    testing::internal::CaptureStderr();
    auto store = open_credential_store(options);
    const std::string said = testing::internal::GetCapturedStderr();
    if (log) {
        *log = said;
    }
    return store;
}

// ---- a real keyring ---------------------------------------------------------------------------

class SecretServiceKeyring : public testing::Test {
protected:
    void SetUp() override {
        if (!test::keyring_available()) {
            GTEST_SKIP() << "needs the private keyring session of run_with_keyring.sh";
        }
    }
    void TearDown() override {
        // Still null when the test was skipped or never called service(), since TearDown runs in
        // those cases too. Disconnecting drops libsecret's shared connection, so the next test
        // that needs it connects afresh.
        if (service_) {
            g_object_unref(service_);
            secret_service_disconnect();
        }
    }

    // The process-wide libsecret connection, to look at the keyring the way other tools do.
    SecretService* service() {
        // Connects on first use and keeps the reference until TearDown. On failure it answers null
        // and records a test failure, so tests assert on the result before using it.
        if (!service_) {
            GError* error = nullptr;
            service_ = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
            EXPECT_NE(service_, nullptr) << (error ? error->message : "");
            g_clear_error(&error);
        }
        return service_;
    }

    static const SecretSchema* schema() {
        // Built once and kept for the life of the process, so the pointer stays valid. The zeroed
        // rest of the attribute array ends the list after the two entries.
        static const SecretSchema s = [] {
            SecretSchema v{};
            v.name = "org.nortavine.Credential";
            v.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
            v.attributes[1] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
            return v;
        }();
        return &s;
    }

    // The table is made without destroy functions, so it only points at the strings: they must
    // outlive it. The caller owns the table and has to unref it.
    static GHashTable* attributes(const char* application, const char* name) {
        GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table, const_cast<char*>("application"), const_cast<char*>(application));
        g_hash_table_insert(table, const_cast<char*>("name"), const_cast<char*>(name));
        return table;
    }

    SecretService* service_ = nullptr;
};

TEST_F(SecretServiceKeyring, EntriesLiveInTheKeyringNotInTheStoreObject) {
    // The temporary store is gone at the end of this statement, so what the next object reads
    // can't come from the memory of the first.
    ASSERT_TRUE(SecretServiceStore().write("tmdb-api-key:keep", "kept-value"));
    {
        SecretServiceStore other;
        auto value = other.read("tmdb-api-key:keep");
        ASSERT_TRUE(value) << value.error().message;
        EXPECT_EQ(*value, "kept-value");
        ASSERT_TRUE(other.remove("tmdb-api-key:keep"));
    }
    // A missing entry is a successful read that holds no value, not an error. That lets callers
    // tell "nothing saved" from "the keyring failed".
    auto gone = SecretServiceStore().read("tmdb-api-key:keep");
    ASSERT_TRUE(gone);
    EXPECT_EQ(*gone, std::nullopt);
}

TEST_F(SecretServiceKeyring, ItemsCarryOurLabelAndSchemaInTheDefaultCollection) {
    ASSERT_TRUE(SecretServiceStore().write("accounts.remember", "token"));
    ASSERT_NE(service(), nullptr);

    GError* error = nullptr;
    GHashTable* ours = attributes("nortavine", "accounts.remember");
    // No schema is given, so the search goes by the attributes alone and the schema name can be
    // checked separately below. Without SECRET_SEARCH_ALL libsecret would return at most one
    // match, and a duplicate item would go unseen.
    GList* items = secret_service_search_sync(service(), nullptr, ours, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(ours);
    ASSERT_EQ(error, nullptr) << error->message;
    ASSERT_EQ(g_list_length(items), 1u);
    auto* item = static_cast<SecretItem*>(items->data);

    gchar* label = secret_item_get_label(item);
    EXPECT_STREQ(label, "Nortavine: accounts.remember");
    g_free(label);
    gchar* schema_name = secret_item_get_schema_name(item);
    EXPECT_STREQ(schema_name, "org.nortavine.Credential");
    g_free(schema_name);

    SecretCollection* fallback =
        secret_collection_for_alias_sync(service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(fallback, nullptr) << (error ? error->message : "no default collection");
    // An item's object path lies beneath that of its collection: an item 7 in
    // /org/freedesktop/secrets/collection/login has that path followed by /7. The added slash
    // keeps a collection whose name merely starts the same way from matching. Both libsecret types
    // derive from GDBusProxy, which is why the casts hold.
    const std::string collection_path = g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy*>(fallback));
    const std::string item_path = g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy*>(item));
    EXPECT_THAT(item_path, testing::StartsWith(collection_path + "/"));
    g_object_unref(fallback);
    g_list_free_full(items, g_object_unref);
}

TEST_F(SecretServiceKeyring, OtherApplicationsItemsAreLeftAlone) {
    ASSERT_NE(service(), nullptr);
    GError* error = nullptr;
    // Same schema, and a name the store is then asked for; only the application attribute tells
    // this item apart. If the store left that attribute out of its lookups, it would read or
    // remove an item that isn't its own.
    GHashTable* theirs = attributes("someone-else", "shared-name");
    // A length of -1 makes libsecret take the text up to its terminating null.
    SecretValue* value = secret_value_new("theirs", -1, "text/plain");
    ASSERT_TRUE(
        secret_service_store_sync(service(), schema(), theirs, nullptr, "someone else's", value, nullptr, &error))
        << error->message;
    secret_value_unref(value);

    SecretServiceStore store;
    auto read = store.read("shared-name");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::nullopt);
    auto names = store.list("");
    ASSERT_TRUE(names);
    EXPECT_THAT(*names, Not(testing::Contains("shared-name")));
    // Removing a name the store has no entry for counts as success, so this line alone doesn't
    // show that the other item survived; the lookup after it does.
    ASSERT_TRUE(store.remove("shared-name"));

    SecretValue* still = secret_service_lookup_sync(service(), schema(), theirs, nullptr, &error);
    ASSERT_NE(still, nullptr);
    EXPECT_STREQ(secret_value_get_text(still), "theirs");
    secret_value_unref(still);
    g_hash_table_unref(theirs);
}

TEST_F(SecretServiceKeyring, FactoryPicksTheKeyringUnlessMemoryIsForced) {
    {
        test::EnvOverride unset("NORTAVINE_CREDENTIALS", std::nullopt);
        std::string log;
        auto store = open_quietly({}, &log);
        // The keyring, behind the in-memory copy: what it writes reaches the keyring itself.
        EXPECT_NE(dynamic_cast<CachingCredentialStore*>(store.get()), nullptr);
        EXPECT_EQ(log, "");
        ASSERT_TRUE(store->write("factory-check", "kept"));
        // A second store that shares nothing with the first one's in-memory copy. If the value had
        // stopped in that copy, this read would find nothing.
        SecretServiceStore direct;
        auto value = direct.read("factory-check");
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, "kept");
        EXPECT_TRUE(store->remove("factory-check"));
    }
    {
        test::EnvOverride forced("NORTAVINE_CREDENTIALS", "memory");
        auto store = open_quietly({});
        EXPECT_NE(dynamic_cast<MemoryCredentialStore*>(store.get()), nullptr);
    }
}

// ---- no Secret Service -----------------------------------------------------------------------

// A private dbus-daemon for one test, made the session bus of the process while it lives;
// optionally with a peer that owns the Secret Service name and swallows every method call.
class PrivateBus {
public:
    // SilentService answers no method call at all. SilentAfterProperties still answers requests
    // for all properties, so a client that loads them first gets past that step and hangs on a
    // later call instead.
    enum class Peer { None, SilentService, SilentAfterProperties };

    explicit PrivateBus(Peer peer) {
        start_daemon();
        // A failed assertion in start_daemon only returns from that function, so an empty address
        // is how the constructor learns that there is no daemon to connect to.
        if (peer == Peer::None || address_.empty()) {
            return;
        }
        GError* error = nullptr;
        // A connection of its own rather than GLib's shared session bus connection, so the
        // destructor can close it without touching one that the code under test may use.
        peer_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        EXPECT_NE(peer_, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (!peer_) {
            return;
        }
        answer_properties_ = peer == Peer::SilentAfterProperties;
        // Set up before the name is requested: once the peer owns the name, calls can arrive at
        // any time, and none may slip past the filter. The flag it reads is set before that for
        // the same reason. The filter keeps a bare pointer to this object, which therefore can't
        // be copied or moved.
        g_dbus_connection_add_filter(peer_, &PrivateBus::filter, this, nullptr);
        GVariant* reply =
            g_dbus_connection_call_sync(peer_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        EXPECT_NE(reply, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (reply) {
            g_variant_unref(reply);
        }
    }

    ~PrivateBus() {
        // The peer goes first, while its daemon is still there. The daemon must be waited for here
        // because it was spawned with G_SPAWN_DO_NOT_REAP_CHILD. The former bus address comes back
        // only after this body, when the members are destroyed.
        if (peer_) {
            g_dbus_connection_close_sync(peer_, nullptr, nullptr);
            g_object_unref(peer_);
        }
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

private:
    // A dbus-daemon of our own, with no service files (so nothing is ever activated), listening
    // in a temporary folder; it dies with this thread should the test crash.
    void start_daemon() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/nortavine-bus.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        const std::string config = folder_ + "/bus.conf";
        {
            // The inner block closes the stream, so the whole configuration is on disk before the
            // daemon is started to read it.
            std::ofstream out(config);
            out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir="
                << folder_
                << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow "
                   "receive_sender=\"*\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n";
        }
        const std::string config_arg = "--config-file=" + config;
        const char* argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork", "--nopidfile", "--print-address", nullptr};
        GError* error = nullptr;
        int output = -1;
        // The child hook runs between fork and exec; the death signal it asks for survives the
        // exec, so it applies to dbus-daemon itself.
        const bool spawned = g_spawn_async_with_pipes(
            nullptr, const_cast<gchar**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
            [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, &daemon_, nullptr, &output, nullptr, &error);
        ASSERT_TRUE(spawned) << (error ? error->message : "");
        FILE* printed = fdopen(output, "r");
        char line[512] = {};
        // Blocks until the daemon prints its address, so nothing connects before there is one. If
        // the daemon ends without printing, the pipe closes, fgets answers null and the assertion
        // below fails instead of hanging.
        const bool got = fgets(line, sizeof line, printed) != nullptr;
        fclose(printed);
        ASSERT_TRUE(got) << "dbus-daemon printed no address";
        address_ = line;
        // The line ends with a newline, which must not become part of the address in the
        // environment.
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) {
            address_.pop_back();
        }
        // Comes last, so if any earlier step fails the process keeps the session bus address it
        // had.
        session_bus_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
    }

    // Runs on GDBus's worker thread for every message the peer receives.
    static GDBusMessage* filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
        // Replies, signals and everything outgoing pass untouched. The answer to the peer's own
        // RequestName call is such a reply; swallowing it would leave the constructor waiting.
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            return message;
        }
        const auto* self = static_cast<PrivateBus*>(data);
        if (self->answer_properties_ &&
            g_strcmp0(g_dbus_message_get_interface(message), "org.freedesktop.DBus.Properties") == 0 &&
            g_strcmp0(g_dbus_message_get_member(message), "GetAll") == 0) {
            GDBusMessage* reply = g_dbus_message_new_method_reply(message);
            // The body is a tuple with an empty dictionary: a valid answer that says the object
            // has no properties. An array built from no elements can't infer its type, so the type
            // is given.
            g_dbus_message_set_body(reply,
                                    g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)));
            g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
            g_object_unref(reply);
        }
        g_object_unref(message); // swallowed: the caller never gets an answer
        // A filter owns the message it is given, hence the unref above. Null tells GDBus that
        // nothing is left to handle; if the message were returned, GDBus would answer the unknown
        // call with an error and the peer would no longer be silent.
        return nullptr;
    }

    std::string folder_;
    // Stays 0 until the spawn succeeds, which is how the destructor knows whether there is a
    // process to end.
    GPid daemon_ = 0;
    std::string address_;
    // Empty until the daemon has given its address; from then on it holds the override of the
    // session bus address until this object is destroyed.
    std::optional<test::EnvOverride> session_bus_;
    GDBusConnection* peer_ = nullptr;
    // Read on GDBus's worker thread, which GLib starts and hands the filter to out of our sight.
    std::atomic<bool> answer_properties_{false};
};

bool have_dbus_daemon() {
    gchar* path = g_find_program_in_path("dbus-daemon");
    const bool found = path != nullptr;
    g_free(path);
    return found;
}

TEST(NoSecretService, FactoryFallsBackToMemoryAtOnce) {
    test::EnvOverride unset("NORTAVINE_CREDENTIALS", std::nullopt);
    // Without an address in the environment, the session bus is looked for as a socket in the
    // runtime directory. Pointing that at an empty folder makes sure the user's real bus isn't
    // found there.
    char empty_runtime_dir[] = "/tmp/nortavine-no-bus.XXXXXX";
    ASSERT_NE(mkdtemp(empty_runtime_dir), nullptr);
    // Each case arranges the environment and keeps it (and anything it started) alive while
    // the factory runs.
    struct Case {
        const char* what;
        // The shared_ptr<void> hides what was arranged but still runs the right destructor, so one
        // table can hold plain overrides and a whole private bus. Null means that the case can't
        // be arranged on this machine.
        std::function<std::shared_ptr<void>()> arrange;
    };
    const Case cases[] = {
        {"session bus address pointing at nothing",
         [] {
             return std::make_shared<test::EnvOverride>("DBUS_SESSION_BUS_ADDRESS",
                                                        "unix:path=/nonexistent/nortavine-test-bus");
         }},
        {"no session bus at all",
         [&] {
             struct NoBus {
                 test::EnvOverride address{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
                 test::EnvOverride runtime_dir;
                 // GLib may use the X display to find or launch a bus when no address is known, so
                 // the display has to go as well.
                 test::EnvOverride display{"DISPLAY", std::nullopt};
             };
             // Only the runtime directory is named; the other two overrides come from their
             // default initialisers. The pointer is made from a NoBus*, so releasing it runs
             // NoBus's destructor even through the void type.
             return std::shared_ptr<void>(new NoBus{.runtime_dir = {"XDG_RUNTIME_DIR", empty_runtime_dir}});
         }},
        {"a bus without the service",
         []() -> std::shared_ptr<void> {
             if (!have_dbus_daemon()) {
                 return nullptr;
             }
             return std::make_shared<PrivateBus>(PrivateBus::Peer::None);
         }},
    };
    // Far longer bounds than the fallback may take: a missing service must be noticed, not waited out.
    const SecretServiceOptions patient{.timeout = 10s, .probe_timeout = 10s};
    for (const auto& c : cases) {
        // Lives until the end of the loop body, so each case is undone before the next one is
        // arranged.
        auto arranged = c.arrange();
        if (!arranged) {
            continue; // dbus-daemon is not installed
        }
        std::string log;
        std::unique_ptr<CredentialStore> store;
        const auto elapsed = test::time_of([&] { store = open_quietly(patient, &log); });
        EXPECT_NE(dynamic_cast<MemoryCredentialStore*>(store.get()), nullptr) << c.what;
        // The bounds handed to the factory are 10 seconds, so finishing within 2 can't be the
        // result of waiting one out.
        EXPECT_LT(elapsed, 2s) << c.what;
        EXPECT_THAT(log, testing::StartsWith(fallback_line)) << c.what;
        // One newline means one line of log: the fallback is told once, with no further output
        // around it.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    }
    rmdir(empty_runtime_dir);
}

TEST(NoSecretService, CallsFailAtOnceWithTheReason) {
    test::EnvOverride nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nortavine-test-bus");
    // Each call may take 10 seconds, yet all four together must finish within 2: a bus that can't
    // be reached has to fail straight away and not use up the time-out.
    SecretServiceStore store({.timeout = 10s});
    const auto elapsed = test::time_of([&] {
        auto read = store.read("tmdb-api-key");
        ASSERT_FALSE(read);
        EXPECT_THAT(read.error().message, HasSubstr("connecting to the session bus"));
        auto written = store.write("tmdb-api-key", "s3cr3t-never-shown");
        ASSERT_FALSE(written);
        // Error messages may end up in logs, so a failed write must not repeat the value it was
        // given.
        EXPECT_THAT(written.error().message, Not(HasSubstr("s3cr3t")));
        EXPECT_FALSE(store.remove("tmdb-api-key"));
        EXPECT_FALSE(store.list(""));
    });
    EXPECT_LT(elapsed, 2s);
}

// ---- a Secret Service that never answers ------------------------------------------------------

class SilentSecretService : public testing::TestWithParam<PrivateBus::Peer> {
protected:
    void SetUp() override {
        if (!have_dbus_daemon()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // The bus must be up, with its address in the environment, before the test body creates a
        // store that will look for it. Each test gets a fresh bus for the peer it is run with.
        bus_ = std::make_unique<PrivateBus>(GetParam());
    }

    SecretServiceOptions options() const { return {.timeout = bound, .probe_timeout = bound}; }

    // With these two a call must end within 300 + 1500 = 1800 ms. The slack leaves room for a busy
    // machine without letting a call that really hangs pass.
    static constexpr auto bound = 300ms;
    static constexpr auto slack = 1500ms;
    std::unique_ptr<PrivateBus> bus_;
};

TEST_P(SilentSecretService, EveryCallGivesUpAtItsBound) {
    // Held by pointer so that its destruction can be timed on its own at the end.
    auto store = std::make_unique<SecretServiceStore>(options());
    // Turns the different result types into one shape: the error, or nothing if the call
    // succeeded. A call that got an answer thus fails the assertion in the loop.
    const std::pair<const char*, std::function<std::optional<CredentialError>()>> calls[] = {
        {"read",
         [&]() -> std::optional<CredentialError> {
             auto r = store->read("tmdb-api-key");
             return r ? std::nullopt : std::optional(r.error());
         }},
        {"write",
         [&]() -> std::optional<CredentialError> {
             auto r = store->write("tmdb-api-key", "s3cr3t-never-shown");
             return r ? std::nullopt : std::optional(r.error());
         }},
        {"remove",
         [&]() -> std::optional<CredentialError> {
             auto r = store->remove("tmdb-api-key");
             return r ? std::nullopt : std::optional(r.error());
         }},
        {"list",
         [&]() -> std::optional<CredentialError> {
             auto r = store->list("");
             return r ? std::nullopt : std::optional(r.error());
         }},
        {"probe",
         [&]() -> std::optional<CredentialError> {
             auto r = store->probe();
             return r ? std::nullopt : std::optional(r.error());
         }},
    };
    for (const auto& [what, call] : calls) {
        std::optional<CredentialError> error;
        const auto elapsed = test::time_of([&] { error = call(); });
        ASSERT_TRUE(error) << what;
        EXPECT_EQ(error->message, timed_out_text) << what;
        // The lower bound, 280 ms, shows that the call really waited for an answer; an immediate
        // failure would not pass. The 20 ms allow for small differences in timing.
        EXPECT_GE(elapsed, bound - 20ms) << what;
        EXPECT_LT(elapsed, bound + slack) << what;
    }
    // Shutting down cancels what is still in flight and joins the thread promptly.
    EXPECT_LT(test::time_of([&] { store.reset(); }), slack);
}

TEST_P(SilentSecretService, ConcurrentCallersEachReturnByTheirOwnDeadline) {
    SecretServiceStore store(options());
    std::vector<std::thread> callers;
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock. The results are read only after every thread has been joined.
    std::vector<std::chrono::milliseconds> took(4);
    std::vector<std::string> errors(4);
    for (std::size_t i = 0; i < took.size(); ++i) {
        callers.emplace_back([&, i] {
            took[i] = test::time_of([&] {
                auto r = store.read("live-tv:" + std::to_string(i));
                errors[i] = r ? "answered" : r.error().message;
            });
        });
    }
    for (auto& t : callers) {
        t.join();
    }
    for (std::size_t i = 0; i < took.size(); ++i) {
        EXPECT_EQ(errors[i], timed_out_text) << i;
        EXPECT_LT(took[i], bound + slack) << i;
    }
}

TEST_P(SilentSecretService, FactoryFallsBackWithinTheProbeBound) {
    test::EnvOverride unset("NORTAVINE_CREDENTIALS", std::nullopt);
    std::string log;
    std::unique_ptr<CredentialStore> store;
    const auto elapsed = test::time_of([&] { store = open_quietly(options(), &log); });
    EXPECT_NE(dynamic_cast<MemoryCredentialStore*>(store.get()), nullptr);
    EXPECT_LT(elapsed, bound + slack);
    // The fallback line has to carry the reason too, so the log tells a service that stayed silent
    // from one that wasn't there.
    EXPECT_THAT(log, testing::StartsWith(fallback_line));
    EXPECT_THAT(log, HasSubstr(timed_out_text));
}

INSTANTIATE_TEST_SUITE_P(Peers, SilentSecretService,
                         testing::Values(PrivateBus::Peer::SilentService, PrivateBus::Peer::SilentAfterProperties),
                         [](const testing::TestParamInfo<PrivateBus::Peer>& p) {
                             // These become part of the test names, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return p.param == PrivateBus::Peer::SilentService ? "SilentFromTheStart"
                                                                               : "SilentAfterProperties";
                         });

// ---- a session bus that is never reached ------------------------------------------------------

// The session bus of the process while it lives: a socket that takes connections and never
// answers their greeting, so reaching the bus takes as long as anyone waits.
class MuteBus {
public:
    MuteBus() {
        char folder[] = "/tmp/nortavine-mute-bus.XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        folder_ = folder;
        const std::string path = folder_ + "/socket";
        // Zeroed first, and the copy below leaves out the last byte, so the path always ends with
        // a null.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // accept is never called. The kernel completes connections into the listen queue by
        // itself, so a client connects, sends its greeting and waits for a reply that doesn't
        // come.
        if (socket_ < 0 || bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket_, 16) != 0) {
            return;
        }
        // Only set once the socket is listening, so its presence also tells listening() that every
        // step before it worked.
        bus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    ~MuteBus() {
        // Restores the environment first, so no later lookup finds the address of a socket that is
        // about to close.
        bus_.reset();
        if (socket_ >= 0) {
            close(socket_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MuteBus(const MuteBus&) = delete;
    MuteBus& operator=(const MuteBus&) = delete;

    bool listening() const { return bus_.has_value(); }

private:
    std::string folder_;
    int socket_ = -1;
    std::optional<test::EnvOverride> bus_;
};

// The connection to the session bus is one for the whole process: a caller that gives up while
// it is being made must not hand its cancellation to the callers after it, who wait out their
// own deadlines (each starting while the one before it still waits).
TEST(MuteSessionBus, EachCallerGivesUpByItsOwnDeadlineWhileTheBusIsBeingReached) {
    MuteBus bus;
    ASSERT_TRUE(bus.listening());
    constexpr auto bound = 300ms;
    constexpr auto slack = 1500ms;
    // Declared after the bus, so it is destroyed first, while the socket and the overridden
    // address are still in place.
    SecretServiceStore store({.timeout = bound, .probe_timeout = bound});
    constexpr std::size_t kCallers = 3;
    std::vector<std::chrono::milliseconds> took(kCallers);
    std::vector<std::string> errors(kCallers);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            // The callers start at about 0, 100 and 200 ms and are due at 300, 400 and 500. The
            // first therefore gives up while the two others are still waiting on the same
            // connection.
            std::this_thread::sleep_for(i * (bound / 3));
            // The clock starts after the sleep, so the staggered start doesn't count towards a
            // caller's own bound.
            took[i] = test::time_of([&] {
                auto r = store.read("live-tv:" + std::to_string(i));
                errors[i] = r ? "answered" : r.error().message;
            });
        });
    }
    for (auto& t : callers) {
        t.join();
    }
    for (std::size_t i = 0; i < kCallers; ++i) {
        EXPECT_EQ(errors[i], timed_out_text) << i;
        // This is what catches a cancellation that is passed on: if the first caller's giving up
        // at 300 ms also ended the second, which began at 100, that one would have waited only 200
        // ms, less than the 280 asked for here.
        EXPECT_GE(took[i], bound - 20ms) << i;
        EXPECT_LT(took[i], bound + slack) << i;
    }
    // A call after them all still waits for the same connection, and gives up in time too.
    auto later = store.read("live-tv:later");
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().message, timed_out_text);
}

} // namespace
} // namespace nortavine
