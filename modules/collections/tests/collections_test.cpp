// The collections module as the host runs it: registered through ModuleHost::start beside
// fake collection resolvers, importing from a real HTTP server on 127.0.0.1.
#include "nortavine/modules/collections.hpp"

#include "services.hpp"

#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/storage/storage.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace nortavine;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class HttpClientShutdown final : public ::testing::Environment {
public:
    void TearDown() override { shutdown_shared_http_client(); }
};
[[maybe_unused]] const auto* const kHttpShutdown = ::testing::AddGlobalTestEnvironment(new HttpClientShutdown);

const IdentityState kSignedIn = IdentityState::account(*parse_account_id("0123456789abcdef0123456789abcdef"));
const IdentityState kProfile = IdentityState::profile(*parse_account_id("0123456789abcdef0123456789abcdef"),
                                                      *parse_profile_id("fedcba9876543210fedcba9876543210"));
const CapabilityKey kSourceKey{"CatalogSourceCollections", 1};
const CapabilityKey kConnectionKey{"ConnectionCollections", 1};

// ---------------------------------------------------------------------------------------
// Fake resolvers: each answers from the source's own fields, so a document says what its
// sources give back: items (comma-separated IMDb ids), more, fail, nothing.

struct ResolveCall {
    std::string resolver;
    CollectionSource source;
    std::uint32_t skip = 0;
};

struct Journal {
    std::mutex lock;
    std::vector<ResolveCall> calls;
    std::vector<ResolveCall> take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
};

class FakeResolver final : public CollectionResolverService {
public:
    FakeResolver(std::string name, std::string kind, std::shared_ptr<Journal> journal)
        : name_(std::move(name)), kind_(std::move(kind)), journal_(std::move(journal)) {}
    std::string kind() const override { return kind_; }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState, CollectionSource source, std::uint32_t skip) override {
        {
            std::lock_guard guard(journal_->lock);
            journal_->calls.push_back(ResolveCall{name_, source, skip});
        }
        if (string_map_get(source.fields, "fail"))
            co_return ServiceError{"the list is private", false, ServiceErrorKind::Invalid};
        if (string_map_get(source.fields, "nothing")) co_return ServiceOutcome<CatalogPage>::empty();
        CatalogPage page;
        page.has_more = string_map_get(source.fields, "more").has_value();
        std::string items = string_map_get(source.fields, "items").value_or("");
        for (std::size_t start = 0; start < items.size();) {
            std::size_t comma = items.find(',', start);
            if (comma == std::string::npos) comma = items.size();
            std::string id = items.substr(start, comma - start);
            page.items.push_back(MediaRef{MediaId{MediaIdKind::Imdb, id}, id, {}, {}, MediaKind::Movie});
            start = comma + 1;
        }
        co_return page;
    }

private:
    std::string name_;
    std::string kind_;
    std::shared_ptr<Journal> journal_;
};

class ResolverModule final : public Module {
public:
    ResolverModule(std::string capability, std::string kind, std::shared_ptr<Journal> journal)
        : capability_(std::move(capability)), kind_(std::move(kind)), journal_(std::move(journal)) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return context.provide(typed_capability<CollectionResolverService>(CapabilityKey{capability_, 1}),
                               std::shared_ptr<CollectionResolverService>(
                                   std::make_shared<FakeResolver>(capability_, kind_, journal_)));
    }

private:
    std::string capability_;
    std::string kind_;
    std::shared_ptr<Journal> journal_;
};

// Resolvers that only answer once every source of the page has been asked (so a page that
// asked them one after another would wait out the deadline), then after the source's own
// "delay" in milliseconds.
struct Rendezvous {
    std::mutex lock;
    std::condition_variable arrived_all;
    int expected = 0;
    int arrived = 0;
    bool missed = false;

    void expect(int count) {
        std::lock_guard guard(lock);
        expected = count;
        arrived = 0;
        missed = false;
    }
    void arrive() {
        std::unique_lock guard(lock);
        ++arrived;
        arrived_all.notify_all();
        if (!arrived_all.wait_for(guard, 5s, [this] { return arrived >= expected; })) missed = true;
    }
};

class SlowResolver final : public CollectionResolverService {
public:
    SlowResolver(RuntimeHandle runtime, std::shared_ptr<Rendezvous> rendezvous)
        : runtime_(std::move(runtime)), rendezvous_(std::move(rendezvous)) {}
    std::string kind() const override { return "slow"; }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState, CollectionSource source, std::uint32_t) override {
        std::shared_ptr<Rendezvous> rendezvous = rendezvous_;
        auto arrive = [rendezvous] { rendezvous->arrive(); };
        co_await runtime_.run_blocking(arrive);
        const auto delay = std::chrono::milliseconds(std::stoi(string_map_get(source.fields, "delay").value_or("0")));
        asio::steady_timer timer(co_await asio::this_coro::executor, delay);
        co_await timer.async_wait(asio::use_awaitable);
        if (string_map_get(source.fields, "fail"))
            co_return ServiceError{"the list is private", false, ServiceErrorKind::Invalid};
        const std::string items = string_map_get(source.fields, "items").value_or("");
        if (items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
        CatalogPage page;
        page.has_more = string_map_get(source.fields, "more").has_value();
        for (std::size_t start = 0; start < items.size();) {
            std::size_t comma = items.find(',', start);
            if (comma == std::string::npos) comma = items.size();
            std::string id = items.substr(start, comma - start);
            page.items.push_back(MediaRef{MediaId{MediaIdKind::Imdb, id}, id, {}, {}, MediaKind::Movie});
            start = comma + 1;
        }
        co_return page;
    }

private:
    RuntimeHandle runtime_;
    std::shared_ptr<Rendezvous> rendezvous_;
};

class SlowResolverModule final : public Module {
public:
    explicit SlowResolverModule(std::shared_ptr<Rendezvous> rendezvous) : rendezvous_(std::move(rendezvous)) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return context.provide(typed_capability<CollectionResolverService>(CapabilityKey{"CollectionResolverSlow", 1}),
                               std::shared_ptr<CollectionResolverService>(
                                   std::make_shared<SlowResolver>(context.spawner()->runtime(), rendezvous_)));
    }

private:
    std::shared_ptr<Rendezvous> rendezvous_;
};

struct FakeResolverInfo {
    std::string_view module_id;
    std::string_view capability;
    std::string_view kind;
};

// "Alt" sorts before "Tmdb" and announces the same kind in other letters.
constexpr FakeResolverInfo kAddon{"fake-addon", "CollectionResolverAddon", "addon"};
constexpr FakeResolverInfo kTmdb{"fake-tmdb", "CollectionResolverTmdb", "tmdb"};
constexpr FakeResolverInfo kAlt{"fake-alt", "CollectionResolverAlt", "TMDB"};

const std::vector<CompositionEntry>& test_composition() {
    static const std::vector<CompositionEntry> table{
        {"collections", "Collections", "0.1.0", {"CatalogSourceCollections@1", "ConnectionCollections@1"}, {}, {}, {}},
        {"fake-addon", "Fake addon", "0.1.0", {"CollectionResolverAddon@1"}, {}, {}, {}},
        {"fake-alt", "Fake alt", "0.1.0", {"CollectionResolverAlt@1"}, {}, {}, {}},
        {"fake-tmdb", "Fake tmdb", "0.1.0", {"CollectionResolverTmdb@1"}, {}, {}, {}},
        {"fake-slow", "Fake slow", "0.1.0", {"CollectionResolverSlow@1"}, {}, {}, {}},
    };
    return table;
}

// ---------------------------------------------------------------------------------------
// The HTTP peer

class DocumentServer {
public:
    DocumentServer() {
        server_.Get("/doc", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard guard(lock_);
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        // Declares one byte over the limit, sends a little and hangs up: only a client that
        // refuses the declared length at once calls this too large.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(2'000'001, "application/json",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write("[                   ", 20);
                                         return false;
                                     });
        });
        // 256 MiB without a declared length, counted as it is handed out.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, ' ');
                if (served >= std::size_t{256} * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                if (!sink.write(chunk.data(), chunk.size())) return false;
                served += chunk.size();
                return true;
            });
        });
        // Promises 1000 bytes, sends 10 and hangs up.
        server_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/json",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write("[{\"id\":\"a\"", 10);
                                         return false;
                                     });
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // One request per connection, so stopping never waits for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~DocumentServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }
    void serve(std::string body, int status = 200) {
        std::lock_guard guard(lock_);
        body_ = std::move(body);
        status_ = status;
    }

    std::atomic<std::size_t> served{0};

private:
    httplib::Server server_;
    std::mutex lock_;
    std::string body_;
    int status_ = 200;
    int port_ = 0;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------
// Documents

std::string folder_json(std::string_view id, std::string_view sources) {
    return fmt::format(R"({{"id":"{}","title":"Folder {}","sources":{}}})", id, id, sources);
}

// A collection whose folders each have one addon source giving the item "tt<n>".
std::string collection_json(std::string_view id, std::string_view title, int folders) {
    std::string list;
    for (int f = 0; f < folders; ++f)
        list += fmt::format("{}{}", f ? "," : "", folder_json(fmt::format("f{}", f), fmt::format(R"([{{"items":"tt{}"}}])", f)));
    return fmt::format(R"({{"id":"{}","title":"{}","folders":[{}]}})", id, title, list);
}

std::string document_json(std::vector<std::string> collections) {
    std::string text = "[";
    for (std::size_t i = 0; i < collections.size(); ++i) text += (i ? "," : "") + collections[i];
    return text + "]";
}

// A port nobody listens on: bound for a moment, then let go.
int unused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

class CollectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  fmt::format("nortavine-collections-{}-{}", ::getpid(),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        start({kAddon, kTmdb});
    }
    void TearDown() override {
        host_.reset();
        std::filesystem::remove_all(folder_);
    }

    void start(std::vector<FakeResolverInfo> resolvers, std::shared_ptr<Rendezvous> slow = nullptr) {
        host_.reset();
        LinkedModules modules;
        modules.emplace_back("collections", new_collections_module());
        for (const auto& info : resolvers)
            modules.emplace_back(std::string(info.module_id),
                                 std::make_unique<ResolverModule>(std::string(info.capability), std::string(info.kind),
                                                                  journal_));
        if (slow) modules.emplace_back("fake-slow", std::make_unique<SlowResolverModule>(std::move(slow)));
        auto host = ModuleHost::start(test_composition(), std::move(modules), folder_);
        ASSERT_TRUE(host) << host.error();
        host_ = std::move(*host);
        ASSERT_EQ(host_->module_start_status("collections"), (ModuleStatus{true, {}}));
        auto source = require_service<CatalogSourceService>(*host_->capabilities(), kSourceKey);
        auto connection = require_service<ConnectionService>(*host_->capabilities(), kConnectionKey);
        ASSERT_TRUE(source && connection);
        source_ = *source;
        connection_ = *connection;
    }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }

    ServiceResult<std::string> submit(std::string input, IdentityState identity = kSignedIn) {
        return run(connection_->submit(identity, {{"other", "ignored"}, {"input", std::move(input)}, {"input", "x"}}));
    }
    std::string imported(std::string input) {
        auto answer = submit(std::move(input));
        EXPECT_TRUE(answer) << answer.error().message;
        return answer.value_or("");
    }
    ServiceResult<std::string> action(std::string id, IdentityState identity = kSignedIn) {
        return run(connection_->action(identity, std::move(id)));
    }
    ConnectionCard card(IdentityState identity = kSignedIn) {
        auto answer = run(connection_->card(identity));
        EXPECT_TRUE(answer);
        return answer.value_or(ConnectionCard{});
    }
    std::vector<CatalogInfo> catalogs(IdentityState identity = kSignedIn) {
        auto outcome = run(source_->list(identity));
        if (outcome.is_empty()) return {};
        EXPECT_TRUE(outcome.is_ready());
        return outcome.is_ready() ? outcome.value() : std::vector<CatalogInfo>{};
    }
    ServiceOutcome<CatalogPage> page(std::string key, std::uint32_t skip = 0, IdentityState identity = kSignedIn) {
        return run(source_->page(identity, CatalogPageRequest{std::move(key), std::nullopt, skip}));
    }

    struct Row {
        std::int64_t id;
        std::string source, title, json;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::filesystem::path database() const {
        return account_database_path(StorageLocation{folder_, "collections"}, kSignedIn);
    }
    // The table as it stands, read beside the module.
    std::vector<Row> rows() {
        std::vector<Row> found;
        if (!std::filesystem::exists(database())) return found;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT id, source, title, json FROM documents ORDER BY id", -1, &stmt, nullptr),
                  SQLITE_OK);
        auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))); };
        while (sqlite3_step(stmt) == SQLITE_ROW) found.push_back(Row{sqlite3_column_int64(stmt, 0), text(1), text(2), text(3)});
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return found;
    }
    void exec_sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    std::filesystem::path folder_;
    std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<CatalogSourceService> source_;
    std::shared_ptr<ConnectionService> connection_;
    DocumentServer web_;
};

// ---------------------------------------------------------------------------------------
// Sign-in

TEST_F(CollectionsTest, NobodySignedInSeesNothingAndCanImportNothing) {
    const IdentityState anonymous;
    EXPECT_TRUE(run(source_->list(anonymous)).is_empty());
    EXPECT_TRUE(page("1:0:0", 0, anonymous).is_empty());

    ConnectionCard signed_out;
    signed_out.title = "Collections";
    signed_out.description = "Sign in to import collections.";
    EXPECT_EQ(card(anonymous), signed_out);

    EXPECT_EQ(submit(" \u3000\n", anonymous), "Nothing to import.");
    EXPECT_EQ(submit(document_json({collection_json("a", "A", 1)}), anonymous),
              std::unexpected(ServiceError{"Sign in to import collections.", false, ServiceErrorKind::Invalid}));
    EXPECT_EQ(action("remove:1", anonymous),
              std::unexpected(ServiceError{"Not signed in.", false, ServiceErrorKind::Invalid}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "anonymous"));
}

// ---------------------------------------------------------------------------------------
// Import and the card

TEST_F(CollectionsTest, ImportsPastedAndFetchedDocumentsAndShowsThemOnTheCard) {
    const std::string pasted = document_json({collection_json("a", "A", 2), collection_json("b", "B", 3)});
    EXPECT_EQ(imported(" \n\t" + pasted + "\n"), "Imported A, B: 5 folder(s) added as rows.");
    web_.serve(document_json({collection_json("w", "Web", 1)}));
    EXPECT_EQ(imported("  " + web_.url("/doc") + " "), "Imported Web: 1 folder(s) added as rows.");

    auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].source, "pasted");
    EXPECT_EQ(stored[0].title, "A, B");
    EXPECT_EQ(stored[0].json, pasted); // trimmed
    EXPECT_EQ(stored[1].source, web_.url("/doc"));

    // Collections belong to the account: the profile sees the same card.
    const ConnectionCard shown = card(kProfile);
    EXPECT_EQ(shown.title, "Collections");
    EXPECT_EQ(shown.description,
              "Import collections made for Nuvio or ARVIO (for example with ARVIO's Collection Studio). Each folder "
              "becomes a row. Sources this build can read: addon, tmdb. Imports don't include playable media.");
    EXPECT_EQ(shown.status, "A, B (5 folders)\nWeb (1 folders)");
    EXPECT_EQ(shown.fields, (std::vector<CardField>{{"input", "Collection URL or JSON", "",
                                                     "https://\xE2\x80\xA6/collections.json or paste JSON", false}}));
    const std::string first = std::to_string(stored[0].id), second = std::to_string(stored[1].id);
    EXPECT_EQ(shown.actions, (std::vector<CardAction>{{"remove:" + first, "Remove A, B", false},
                                                      {"reload:" + second, "Reload Web", false},
                                                      {"remove:" + second, "Remove Web", false}}));
    EXPECT_TRUE(shown.connected);
    EXPECT_FALSE(shown.sign_in);
}

TEST_F(CollectionsTest, AnAddressReplacesItsEarlierCopyWhilePastesAddRows) {
    const std::string doc = document_json({collection_json("a", "A", 1)});
    imported(doc);
    imported(doc);
    web_.serve(doc);
    imported(web_.url("/doc"));
    const auto before = rows();
    imported(web_.url("/doc"));
    const auto after = rows();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2].source, web_.url("/doc"));
    EXPECT_GT(after[2].id, before[2].id);
}

TEST_F(CollectionsTest, AHandEditedDocumentWithARepeatedTitleImportsWithItsLastTitle) {
    EXPECT_EQ(imported(R"([{"id":"c","title":"Draft","folders":[{"id":"f","title":"F","sources":[{}]}],"title":"Final"}])"),
              "Imported Final: 1 folder(s) added as rows.");
    EXPECT_EQ(card().status, "Final (1 folders)");
}

TEST_F(CollectionsTest, InputThatIsNeitherAnAddressNorJsonIsRefused) {
    const ServiceError refused{"Paste a collection JSON document or its https:// address.", false,
                               ServiceErrorKind::Invalid};
    for (std::string input : {"HTTPS://example.invalid/c.json", "ftp://example.invalid/c.json",
                              "file:///etc/hostname", "collections please", "\"[]\""})
        EXPECT_EQ(submit(input), std::unexpected(refused)) << input;
    EXPECT_EQ(submit("\n \t"), "Nothing to import.");
    EXPECT_EQ(run(connection_->submit(kSignedIn, {{"url", "[1]"}})), "Nothing to import.");
    EXPECT_TRUE(rows().empty());
}

TEST_F(CollectionsTest, RefusedImportsChangeNothingStored) {
    web_.serve(document_json({collection_json("a", "A", 1)}));
    imported(web_.url("/doc"));
    imported(document_json({collection_json("p", "P", 1)}));
    const auto before = rows();
    ASSERT_EQ(before.size(), 2u);

    struct Case {
        std::string body;
        int status;
        ServiceError error;
    };
    const std::vector<Case> cases{
        {"[", 200, {"That isn't valid JSON: ", false, ServiceErrorKind::Invalid}},
        {R"([{"id":"a","id":"a"}])", 200, {"Collection a has no title.", false, ServiceErrorKind::Invalid}},
        {"[]", 200, {"No folders with sources were found in that document.", false, ServiceErrorKind::Invalid}},
        {"gone", 404, {"the server answered with error 404", false, ServiceErrorKind::NotFound}},
        {"oops", 503, {"the server answered with error 503", true, ServiceErrorKind::Unavailable}},
    };
    for (const auto& c : cases) {
        web_.serve(c.body, c.status);
        auto answer = submit(web_.url("/doc"));
        ASSERT_FALSE(answer) << c.body;
        EXPECT_TRUE(answer.error().message.starts_with(c.error.message)) << answer.error().message;
        EXPECT_EQ(answer.error().transient, c.error.transient) << c.body;
        EXPECT_EQ(answer.error().kind, c.error.kind) << c.body;
        // A reload meets the same answer.
        EXPECT_EQ(action(fmt::format("reload:{}", before[0].id)), answer);
    }
    EXPECT_FALSE(submit(R"([{"id":"x","title":"X","folders":[{"id":"f","title":"F","sources":[{}]}]}] trailing)"));
    EXPECT_EQ(rows(), before);
}

TEST_F(CollectionsTest, OversizedAndTruncatedDownloadsAreRefusedWithoutBeingReadWhole) {
    const ServiceError too_large{"That document is too large (over 2 million characters).", false,
                                 ServiceErrorKind::Invalid};
    EXPECT_EQ(submit(web_.url("/big")), std::unexpected(too_large));
    EXPECT_EQ(submit(web_.url("/endless")), std::unexpected(too_large));
    // The server is cut off soon after the limit (plus what the loopback socket buffers
    // take), far before its 256 MiB.
    EXPECT_LT(web_.served.load(), std::size_t{64} * 1024 * 1024);

    auto truncated = submit(web_.url("/truncated"));
    ASSERT_FALSE(truncated);
    EXPECT_TRUE(truncated.error().transient);
    EXPECT_TRUE(rows().empty());

    // Exactly at the limit is fine.
    std::string exact = document_json({collection_json("a", "A", 1)});
    exact.resize(2'000'000, ' ');
    web_.serve(exact);
    EXPECT_EQ(imported(web_.url("/doc")), "Imported A: 1 folder(s) added as rows.");
}

TEST_F(CollectionsTest, BodiesAreDecodedWithReplacementCharacters) {
    web_.serve(R"([{"id":"a","title":"Caf)" "\xe9" R"(","folders":[{"id":"f","title":"F","sources":[{}]}]}])");
    EXPECT_EQ(imported(web_.url("/doc")), "Imported Caf\xEF\xBF\xBD: 1 folder(s) added as rows.");
}

TEST_F(CollectionsTest, HostileAddressesFailWithoutNamingThemAnywhere) {
    const int closed_port = unused_port();

    const std::vector<std::string> addresses{
        fmt::format("http://user:secret-password@127.0.0.1:{}/c.json?token=secret-token", closed_port),
        web_.url("/doc?token=secret-token a b\r\nX-Injected: secret-header"),
        web_.url("/to-file?token=secret-token"),
        "http://[::1/c.json?token=secret-token",
    };
    testing::internal::CaptureStderr();
    std::vector<ServiceResult<std::string>> answers;
    for (const auto& address : addresses) answers.push_back(submit(address));
    const std::string log = testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ASSERT_FALSE(answers[i]) << i;
        EXPECT_THAT(answers[i].error().message, Not(HasSubstr("secret"))) << i;
        EXPECT_THAT(answers[i].error().message, Not(HasSubstr("127.0.0.1"))) << i;
    }
    EXPECT_THAT(log, Not(HasSubstr("secret")));
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
    EXPECT_TRUE(rows().empty());
}

TEST_F(CollectionsTest, AStorageFailureHalfWayKeepsTheEarlierCopy) {
    web_.serve(document_json({collection_json("a", "A", 1)}));
    imported(web_.url("/doc"));
    const auto before = rows();
    // The delete of the earlier copy succeeds; the insert after it fails.
    exec_sql("CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(FAIL, 'disk full'); END;");

    web_.serve(document_json({collection_json("b", "B", 2)}));
    testing::internal::CaptureStderr();
    auto answer = submit(web_.url("/doc"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, std::unexpected(ServiceError{"Your data could not be read or saved.", true,
                                                   ServiceErrorKind::Failed}));
    EXPECT_THAT(log, HasSubstr("[storage] "));
    EXPECT_THAT(log, HasSubstr("disk full"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(card().status, "A (1 folders)");
}

// ---------------------------------------------------------------------------------------
// Actions

TEST_F(CollectionsTest, ActionsRemoveAndReloadByDocumentId) {
    imported(document_json({collection_json("a", "Pasted", 1)}));
    web_.serve(document_json({collection_json("a", "Fetched", 1)}));
    imported(web_.url("/doc"));
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    const std::string pasted = std::to_string(stored[0].id), fetched = std::to_string(stored[1].id);

    const ServiceError unknown_action{"Unknown action.", false, ServiceErrorKind::Invalid};
    const ServiceError unknown_collection{"Unknown collection.", false, ServiceErrorKind::Invalid};
    const ServiceError gone{"That collection is gone.", false, ServiceErrorKind::NotFound};
    EXPECT_EQ(action("remove"), std::unexpected(unknown_action));
    for (const std::string& id : std::vector<std::string>{"remove:" + pasted + " ", "remove:", "remove:x",
                                                         "remove:" + pasted + ".0", "remove:99999999999999999999"})
        EXPECT_EQ(action(id), std::unexpected(unknown_collection)) << id;
    EXPECT_EQ(action("delete:" + pasted), std::unexpected(unknown_action));
    EXPECT_EQ(action("Remove:" + pasted), std::unexpected(unknown_action));
    EXPECT_EQ(action("delete:999"), std::unexpected(gone));
    EXPECT_EQ(action("reload:" + pasted),
              std::unexpected(ServiceError{"Paste a collection JSON document or its https:// address.", false,
                                           ServiceErrorKind::Invalid}));

    web_.serve(document_json({collection_json("a", "Fetched again", 2)}));
    EXPECT_EQ(action("reload:" + fetched), "Imported Fetched again: 2 folder(s) added as rows.");
    const auto reloaded = rows();
    ASSERT_EQ(reloaded.size(), 2u);
    EXPECT_GT(reloaded[1].id, stored[1].id);
    EXPECT_EQ(action("remove:" + fetched), std::unexpected(gone)); // the reload gave it a new id

    EXPECT_EQ(action("remove:+" + pasted), "Removed Pasted.");
    EXPECT_EQ(action("remove:" + pasted), std::unexpected(gone));
    EXPECT_EQ(card().status, "Fetched again (2 folders)");
}

TEST_F(CollectionsTest, RowsThatNoLongerReadAreLeftOutEverywhere) {
    imported(document_json({collection_json("a", "A", 1)}));
    exec_sql("INSERT INTO documents (source, title, json, imported_unix) VALUES ('pasted', 'Broken', '{', 0)");
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(card().status, "A (1 folders)");
    EXPECT_EQ(catalogs().size(), 1u);
    EXPECT_EQ(action(fmt::format("remove:{}", stored[1].id)),
              std::unexpected(ServiceError{"That collection is gone.", false, ServiceErrorKind::NotFound}));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(CollectionsTest, CardWithoutResolversOrDocuments) {
    start({});
    const ConnectionCard shown = card();
    EXPECT_THAT(shown.description, HasSubstr("Sources this build can read: . Imports"));
    EXPECT_EQ(shown.status, "No collections imported.");
    EXPECT_TRUE(shown.actions.empty());
    EXPECT_EQ(shown.fields.size(), 1u);
    EXPECT_FALSE(shown.connected);

    imported(document_json({collection_json("a", "A", 3), collection_json("b", "B", 4)}));
    EXPECT_EQ(card().status, "A, B (7 folders)");
}

// ---------------------------------------------------------------------------------------
// The catalogue source

TEST_F(CollectionsTest, ListsEveryFolderAsACatalogue) {
    imported(document_json({R"({"id":"c","title":"Picks","folders":[)" +
                            folder_json("tv", R"([{"type":"TV"}])") + "," +
                            folder_json("hidden", R"([{"mediaType":"movie","type":"series"}])") + "," +
                            folder_json("blank", R"([{"mediaType":"","type":"show"}])") + "," +
                            folder_json("later", R"([{"x":"1"},{"type":"Series"}])") + "]}"}));
    imported(document_json({collection_json("d", "Other", 1)}));
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    const auto first = stored[0].id, second = stored[1].id;
    EXPECT_EQ(catalogs(kProfile),
              (std::vector<CatalogInfo>{
                  {fmt::format("{}:0:0", first), "Picks: Folder tv", {}, MediaKind::Series},
                  {fmt::format("{}:0:1", first), "Picks: Folder hidden", {}, MediaKind::Movie},
                  {fmt::format("{}:0:2", first), "Picks: Folder blank", {}, MediaKind::Series},
                  {fmt::format("{}:0:3", first), "Picks: Folder later", {}, MediaKind::Series},
                  {fmt::format("{}:0:0", second), "Other: Folder f0", {}, MediaKind::Movie}}));
}

TEST_F(CollectionsTest, PagesComeFromTheResolversOfTheFolderSources) {
    imported(document_json({R"({"id":"c","title":"C","folders":[)" +
                            folder_json("single", R"([{"provider":"TMDB","items":"tt1,tt2,tt1","more":"yes"}])") + "," +
                            folder_json("many", R"([{"items":"tt1,tt2"},{"provider":"trakt","items":"tt9"},)"
                                                R"({"provider":"tmdb","fail":"1","items":"tt8"},)"
                                                R"({"provider":"Addon","items":"tt3,tt2","more":"1"}])") + "," +
                            folder_json("bare", R"([{"provider":"tmdb","more":"1"}])") + "," +
                            folder_json("unknown", R"([{"provider":"trakt","items":"tt5"}])") + "]}"}));
    const std::string id = std::to_string(rows().at(0).id);
    auto items = [](const CatalogPage& page) {
        std::vector<std::string> ids;
        for (const auto& item : page.items) ids.push_back(item.id.value);
        return ids;
    };

    // One source: the skip goes through and its has_more comes back; repeats are dropped.
    auto single = page(id + ":0:0", 40);
    ASSERT_TRUE(single.is_ready());
    EXPECT_EQ(items(single.value()), (std::vector<std::string>{"tt1", "tt2"}));
    EXPECT_TRUE(single.value().has_more);
    auto calls = journal_->take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].resolver, "CollectionResolverTmdb");
    EXPECT_EQ(calls[0].skip, 40u);
    EXPECT_EQ(calls[0].source.provider, "tmdb");

    // Several sources: in order, first occurrence kept, a failure hides nothing else,
    // has_more false; and nothing past the first page.
    auto many = page(id + ":0:1");
    ASSERT_TRUE(many.is_ready());
    EXPECT_EQ(items(many.value()), (std::vector<std::string>{"tt1", "tt2", "tt3"}));
    EXPECT_FALSE(many.value().has_more);
    EXPECT_EQ(journal_->take().size(), 3u); // trakt has no resolver
    EXPECT_TRUE(page(id + ":0:1", 1).is_empty());
    EXPECT_TRUE(journal_->take().empty());

    // Nothing gathered: empty, even with has_more; an unknown provider asks nobody.
    EXPECT_TRUE(page(id + ":0:2").is_empty());
    EXPECT_TRUE(page(id + ":0:3").is_empty());
    EXPECT_EQ(journal_->take().size(), 1u);

    // Keys that address nothing.
    for (const std::string& key :
         std::vector<std::string>{id + ":0", id + ":0:4", id + ":1:0", id + ":-1:0", "999:0:0", id + ":0:0:0", "", "a:b:c"})
        EXPECT_TRUE(page(key).is_empty()) << key;
    // Parts that are not numbers are skipped.
    EXPECT_TRUE(page("doc:" + id + ":+0:x:0").is_ready());
    EXPECT_TRUE(page("\x1f" + id + ":0:0").is_empty());
}

TEST_F(CollectionsTest, TheFirstResolverByCapabilityNameServesAKind) {
    start({kTmdb, kAlt, kAddon});
    imported(document_json({R"({"id":"c","title":"C","folders":[)" +
                            folder_json("f", R"([{"provider":"tmdb","items":"tt1"}])") + "]}"}));
    EXPECT_TRUE(page(fmt::format("{}:0:0", rows().at(0).id)).is_ready());
    auto calls = journal_->take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].resolver, "CollectionResolverAlt");
    EXPECT_THAT(card().description, HasSubstr("can read: addon, TMDB, tmdb."));
}

TEST_F(CollectionsTest, SourcesAreAskedAtOnceAndAnsweredInSourceOrder) {
    auto rendezvous = std::make_shared<Rendezvous>();
    start({kAddon}, rendezvous);
    // The first source answers last; the failing and the empty one hide nothing; the addon
    // source answers at once; the trakt source has no resolver and is not waited for.
    imported(document_json({R"({"id":"c","title":"C","folders":[)" +
                            folder_json("many", R"([{"provider":"slow","delay":"400","items":"tt1,tt2"},)"
                                                R"({"provider":"slow","delay":"300","items":"tt2,tt3"},)"
                                                R"({"provider":"slow","delay":"200","fail":"1"},)"
                                                R"({"provider":"slow","delay":"100"},)"
                                                R"({"items":"tt4,tt1"},{"provider":"trakt","items":"tt9"}])") + "," +
                            folder_json("single", R"([{"provider":"slow","delay":"300","items":"tt5","more":"1"}])") +
                            "]}"}));
    const std::string id = std::to_string(rows().at(0).id);
    auto items = [](const CatalogPage& page) {
        std::vector<std::string> ids;
        for (const auto& item : page.items) ids.push_back(item.id.value);
        return ids;
    };

    rendezvous->expect(4);
    const auto started = std::chrono::steady_clock::now();
    auto many = page(id + ":0:0");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(rendezvous->missed) << "the slow sources were not all asked at once";
    ASSERT_TRUE(many.is_ready());
    EXPECT_EQ(items(many.value()), (std::vector<std::string>{"tt1", "tt2", "tt3", "tt4"}));
    EXPECT_FALSE(many.value().has_more);
    // About the slowest source's time, not the 1000 ms of all of them one after another.
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 900ms);

    rendezvous->expect(1);
    auto single = page(id + ":0:1", 20);
    EXPECT_FALSE(rendezvous->missed);
    ASSERT_TRUE(single.is_ready());
    EXPECT_EQ(items(single.value()), (std::vector<std::string>{"tt5"}));
    EXPECT_TRUE(single.value().has_more);
}

// ---------------------------------------------------------------------------------------
// Storage failures

TEST_F(CollectionsTest, AnUnreadableDatabaseIsAFailureOnTheCardTheListAndThePage) {
    const ServiceError failure{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    struct Case {
        std::string name;
        std::string account;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    const std::vector<Case> cases{
        {"a folder where the file should be", "11111111111111111111111111111111",
         [](const std::filesystem::path& path) { std::filesystem::create_directories(path); }},
        {"a file that is not a database", "22222222222222222222222222222222",
         [](const std::filesystem::path& path) {
             std::filesystem::create_directories(path.parent_path());
             std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IdentityState identity = IdentityState::account(*parse_account_id(c.account));
        c.spoil(account_database_path(StorageLocation{folder_, "collections"}, identity));

        testing::internal::CaptureStderr();
        const ConnectionCard shown = card(identity);
        const auto listed = run(source_->list(identity));
        const auto paged = page("1:0:0", 0, identity);
        const auto acted = action("remove:1", identity);
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(shown.status, failure.message);
        EXPECT_TRUE(shown.actions.empty());
        EXPECT_FALSE(shown.connected);
        EXPECT_EQ(shown.fields.size(), 1u);
        ASSERT_TRUE(listed.is_failed());
        EXPECT_EQ(listed.error(), failure);
        ASSERT_TRUE(paged.is_failed());
        EXPECT_EQ(paged.error(), failure);
        EXPECT_EQ(acted, std::unexpected(failure));
        EXPECT_THAT(log, HasSubstr("[storage] storage error: "));
        // A key that addresses nothing never reaches the database.
        EXPECT_TRUE(page("nothing", 0, identity).is_empty());
    }
}

// ---------------------------------------------------------------------------------------
// Readings kept between requests

TEST_F(CollectionsTest, StoredTextsAreReadOncePerRowAndChangesShowAtOnce) {
    // A second copy of the module's services over the same database, with readings of its own:
    // the host's copy writes, this one only reads, so every write reaches it from outside.
    auto state = collections::make_collections_state(host_->runtime(), StorageLocation{folder_, "collections"},
                                                     host_->capabilities());
    collections::CollectionsCatalogSource reader(state);
    collections::CollectionsConnection reader_card(state);
    auto names = [&] {
        std::vector<std::string> found;
        auto listed = run(reader.list(kSignedIn));
        if (listed.is_ready())
            for (const auto& info : listed.value()) found.push_back(info.name);
        return found;
    };
    auto reads = [&] { return state->documents->reads(); };

    imported(document_json({collection_json("a", "A", 2)}));
    web_.serve(document_json({collection_json("w", "Web", 1)}));
    imported(web_.url("/doc"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A: Folder f0", "A: Folder f1", "Web: Folder f0"}));
    EXPECT_EQ(reads(), 2u);

    // Unchanged rows are not read again, whatever asks.
    names();
    EXPECT_TRUE(run(reader.page(kSignedIn, CatalogPageRequest{fmt::format("{}:0:1", rows().at(0).id), {}, 0}))
                    .is_ready());
    EXPECT_EQ(run(reader_card.card(kSignedIn))->status, "A (2 folders)\nWeb (1 folders)");
    EXPECT_EQ(reads(), 2u);

    // A replaced document shows at once; only its new row is read.
    web_.serve(document_json({collection_json("w", "Web again", 2)}));
    imported(web_.url("/doc"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A: Folder f0", "A: Folder f1", "Web again: Folder f0",
                                                 "Web again: Folder f1"}));
    EXPECT_EQ(reads(), 3u);

    // A removed one is gone at once, and its reading with it.
    EXPECT_EQ(action(fmt::format("remove:{}", rows().at(0).id)), "Removed A.");
    EXPECT_EQ(names(), (std::vector<std::string>{"Web again: Folder f0", "Web again: Folder f1"}));
    EXPECT_EQ(state->documents->size(), 1u);
    EXPECT_EQ(reads(), 3u);

    // What an import has read is kept, so listing it reads nothing.
    FieldValues form{{"input", document_json({collection_json("p", "P", 1)})}};
    EXPECT_TRUE(run(reader_card.submit(kSignedIn, std::move(form))));
    EXPECT_EQ(names().size(), 3u);
    EXPECT_EQ(reads(), 3u);
}

TEST(DocumentCache, KeepsTheRecentlyUsedWithinItsBoundsAndChecksTheStamp) {
    const std::string text = R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[{}]}]}])";
    const collections::RowStamp stamp{"pasted", "C", 7};
    collections::DocumentCache cache(2, 10 * text.size());
    ASSERT_TRUE(cache.read("db", 1, stamp, text));
    ASSERT_TRUE(cache.read("db", 2, stamp, text));
    ASSERT_TRUE(cache.find("db", 1, stamp)); // 1 is now the more recent
    ASSERT_TRUE(cache.read("db", 3, stamp, text));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.find("db", 1, stamp));
    EXPECT_FALSE(cache.find("db", 2, stamp));
    EXPECT_FALSE(cache.find("other", 1, stamp));

    // Another stamp under the same id is another row: not served.
    EXPECT_FALSE(cache.find("db", 1, collections::RowStamp{"pasted", "C", 8}));

    // A text that no longer reads is kept as such.
    EXPECT_EQ(cache.read("db", 4, stamp, "{"), nullptr);
    auto broken = cache.find("db", 4, stamp);
    ASSERT_TRUE(broken);
    EXPECT_EQ(*broken, nullptr);
    EXPECT_EQ(cache.reads(), 4u);

    // The text bound: one large reading pushes the others out, but is itself kept.
    collections::DocumentCache small(10, text.size() + 1);
    small.read("db", 1, stamp, text);
    small.read("db", 2, stamp, text);
    EXPECT_EQ(small.size(), 1u);
    EXPECT_TRUE(small.find("db", 2, stamp));
}

TEST_F(CollectionsTest, ManyPagesAtOnceGetTheSameAnswer) {
    imported(document_json({collection_json("a", "A", 3)}));
    const std::string key = fmt::format("{}:0:2", rows().at(0).id);
    std::vector<Task<ServiceOutcome<CatalogPage>>> asks;
    for (int i = 0; i < 16; ++i) asks.push_back(source_->page(kSignedIn, CatalogPageRequest{key, {}, 0}));
    const auto answers = run(gather(std::move(asks)));
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.is_ready());
        ASSERT_EQ(answer.value().items.size(), 1u);
        EXPECT_EQ(answer.value().items[0].id.value, "tt2");
    }
}
