#include "heap_count.hpp"
#include "nortavine/addons/client.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace nortavine {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kManifest = R"({"id":"org.example.test","name":"Test","version":"1.0.0",
    "resources":["catalog",{"name":"meta","types":["movie"],"idPrefixes":["tt"]}],"types":["movie","series"],
    "catalogs":[{"type":"movie","id":"top","extra":[{"name":"skip"},{"name":"genre","options":["Drama"]}]}]})";

// A test clock the page cache reads; tests move it forward.
struct ManualClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> seconds{0};
    std::chrono::steady_clock::time_point now() const { return start + std::chrono::seconds(seconds.load()); }
};

class AddonClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server;
        s.Get("/addon/manifest.json", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(std::string(kManifest), "application/json");
        });
        s.Get(R"(/addon/catalog/movie/([^/]+)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            const int hit = record(req);
            if (failing) {
                res.status = 500;
                return;
            }
            const std::string id = req.matches[1];
            if (id.starts_with("huge")) {
                testing_support::leave_thread_uncounted(); // the test counts what the client holds
                // A type the server does not compress: the reply comes with its own length.
                return res.set_content(huge_page, "application/octet-stream");
            }
            if (id == "empty") return res.set_content("{}", "application/json");
            if (id == "null") return res.set_content(R"({"metas":null})", "application/json");
            res.set_content(R"({"metas":[{"id":"tt1","name":"hit )" + std::to_string(hit) + R"("}]})",
                            "application/json");
        });
        s.Get(R"(/addon/catalog/movie/top/(.+)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"metas":[{"id":"tt2","name":")" + std::string(req.matches[1]) + R"("}]})",
                            "application/json");
        });
        s.Get("/addon/meta/movie/tt1.json", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"meta":{"id":"tt1","name":"One","videos":[{"id":"tt1:1:1","season":1}]}})",
                            "application/json");
        });
        s.Get("/addon/meta/movie/tt2.json", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{}", "application/json");
        });
        s.Get("/addon/stream/movie/tt1.json", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"streams":[{"name":"HD","url":"https://v.example/1.mkv"}]})", "application/json");
        });
        s.Get(R"(/addon/subtitles/movie/tt1/(.+)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"subtitles":[{"url":"https://s.example/1.srt","lang":"eng"}]})", "application/json");
        });
        // Misbehaving add-ons.
        s.Get("/bad/malformed/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":"a","name":)", "application/json");
        });
        s.Get("/bad/repeated/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":"a","name":"b","id":"c"})", "application/json");
        });
        s.Get("/bad/huge/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            std::string body = R"({"id":"a","name":"b","description":")";
            body.append(std::size_t{20} * 1024 * 1024, 'x');
            body += "\"}";
            res.set_content(body, "application/json");
        });
        s.Get("/bad/html/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":"a","name":"Served as HTML"})", "text/html");
        });
        s.Get("/bad/loop/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/bad/loop/manifest.json");
        });
        s.Get("/bad/slow/manifest.json", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1s);
            res.set_content(R"({"id":"a","name":"b"})", "application/json");
        });
        s.Get("/bad/gone/manifest.json", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });

        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);

        auto started = Runtime::start({.workers = 2, .blocking_threads = 1});
        ASSERT_TRUE(started.has_value());
        runtime = std::move(*started);
        auto created = HttpClient::create({.connect_timeout = 2s, .total_timeout = 10s});
        ASSERT_TRUE(created.has_value());
        http = *created;
        cache = std::make_shared<CatalogPageCache>([this] { return clock.now(); });
        client = AddonClient(http, cache);
    }

    void TearDown() override {
        if (http) http->shutdown();
        if (runtime) runtime->shutdown();
        server.stop();
        if (thread.joinable()) thread.join();
    }

    int record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        queries.push_back(req.get_param_value("token"));
        return ++hits[req.path];
    }

    int hits_of(const std::string& path) {
        std::lock_guard lock(mutex);
        return hits[path];
    }

    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
    }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(runtime->handle(), std::move(task));
    }

    // The error of a failed manifest request, checked to carry no part of the address.
    NetworkError manifest_error(std::string_view path, const AddonClient* with = nullptr) {
        const auto manifest = run((with ? *with : client).fetch_manifest(url(path) + "?token=s3cret"));
        EXPECT_FALSE(manifest.has_value()) << path;
        if (manifest.has_value()) return NetworkError::unexpected("(read)");
        const std::string text = fmt_network_error(manifest.error());
        EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_EQ(text.find("/bad/"), std::string::npos) << text;
        return manifest.error();
    }

    std::string huge_page; // served as every catalogue "huge..."
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> failing{false};
    std::mutex mutex;
    std::map<std::string, int> hits;
    std::vector<std::string> queries;
    ManualClock clock;
    std::unique_ptr<Runtime> runtime;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<CatalogPageCache> cache;
    AddonClient client;
};

TEST_F(AddonClientTest, FetchesEveryResource) {
    const auto manifest = run(client.fetch_manifest(url("/addon/manifest.json")));
    ASSERT_TRUE(manifest.has_value()) << fmt_network_error(manifest.error());
    EXPECT_EQ(manifest->id, "org.example.test");
    EXPECT_TRUE(manifest_supports(*manifest, "meta", "movie", "tt1"));

    const std::string address = url("/addon/manifest.json");
    const auto meta = run(client.fetch_meta_detail(address, "movie", "tt1"));
    ASSERT_TRUE(meta.has_value()) << fmt_network_error(meta.error());
    ASSERT_TRUE(meta->has_value());
    EXPECT_EQ((*meta)->name, "One");
    ASSERT_EQ((*meta)->videos.size(), 1u);

    const auto no_meta = run(client.fetch_meta_detail(address, "movie", "tt2"));
    ASSERT_TRUE(no_meta.has_value());
    EXPECT_FALSE(no_meta->has_value());

    const auto missing = run(client.fetch_meta_detail(address, "movie", "tt404"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), NetworkError::status(404));

    const auto streams = run(client.fetch_streams(address, "movie", "tt1"));
    ASSERT_TRUE(streams.has_value()) << fmt_network_error(streams.error());
    EXPECT_EQ(*streams, (std::vector<Stream>{{"HD", std::nullopt, std::nullopt, "https://v.example/1.mkv"}}));

    const auto subtitles = run(client.fetch_subtitles(address, "movie", "tt1", {{"videoSize", "1024"}}));
    ASSERT_TRUE(subtitles.has_value()) << fmt_network_error(subtitles.error());
    ASSERT_EQ(subtitles->size(), 1u);
    EXPECT_EQ(hits_of("/addon/subtitles/movie/tt1/videoSize=1024.json"), 1);
}

// Long catalogue pages with their length declared: reading one holds the reply once and what is
// kept of it, never the copies of a body grown by doubling (up to three times the reply, the more
// the closer the reply is past a doubling; the lengths here spread over one doubling, so one of
// them lands close past it whatever the size of the first piece that comes).
TEST_F(AddonClientTest, ALongCataloguePageIsHeldOnceWhileRead) {
    const std::string address = url("/addon/manifest.json");
    ASSERT_TRUE(run(client.fetch_manifest(address)).has_value()); // the client's own first steps, uncounted
    for (const std::size_t bytes : {std::size_t{2048} << 10, std::size_t{2436} << 10, std::size_t{2896} << 10,
                                    std::size_t{3444} << 10}) {
        std::string page = R"({"metas":[)";
        for (std::size_t title = 0; page.size() < bytes; ++title) {
            if (title > 0) page += ',';
            page += R"({"id":"tt)" + std::to_string(1000000 + title) + R"(","type":"movie","name":"Title )" +
                    std::to_string(title) + R"("})";
        }
        page += "]}";
        huge_page = page;

        std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
        const auto metas = run(client.fetch_addon_catalog(address, "movie", "huge" + std::to_string(bytes)));
        const std::size_t most = heap->most_bytes();
        heap.reset();
        ASSERT_TRUE(metas.has_value()) << bytes << ": " << fmt_network_error(metas.error());
        EXPECT_EQ(metas->size(), kCatalogPageMaxPreviews) << bytes;
        EXPECT_LE(most, 2 * page.size() + 256 * 1024) << "for a reply of " << page.size() << " bytes";
    }
}

TEST_F(AddonClientTest, TheAddonQueryTravelsWithEveryRequest) {
    const std::string address = url("/addon/manifest.json?token=abc");
    ASSERT_TRUE(run(client.fetch_manifest(address)).has_value());
    ASSERT_TRUE(run(client.fetch_addon_catalog(address, "movie", "top", {{"skip", "100"}})).has_value());
    ASSERT_TRUE(run(client.fetch_meta_detail(address, "movie", "tt1")).has_value());
    std::lock_guard lock(mutex);
    EXPECT_EQ(queries, (std::vector<std::string>{"abc", "abc", "abc"}));
}

TEST_F(AddonClientTest, CataloguePagesAreCachedFor600Seconds) {
    const std::string address = url("/addon/manifest.json");
    const auto first = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_TRUE(first.has_value()) << fmt_network_error(first.error());
    EXPECT_EQ((*first)[0].name, "hit 1");

    clock.seconds = 599;
    const auto second = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(hits_of("/addon/catalog/movie/top.json"), 1);

    // Other extras are other addresses.
    const auto skipped = run(client.fetch_addon_catalog(address, "movie", "top", {{"skip", "100"}}));
    const auto genre = run(client.fetch_addon_catalog(address, "movie", "top", {{"genre", "Drama"}}));
    ASSERT_TRUE(skipped.has_value() && genre.has_value());
    EXPECT_EQ((*skipped)[0].name, "skip=100");
    EXPECT_EQ((*genre)[0].name, "genre=Drama");

    clock.seconds = 600;
    const auto third = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ((*third)[0].name, "hit 2");
    EXPECT_EQ(hits_of("/addon/catalog/movie/top.json"), 2);

    // The refreshed entry is served again.
    clock.seconds = 1000;
    const auto fourth = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_TRUE(fourth.has_value());
    EXPECT_EQ((*fourth)[0].name, "hit 2");

    // A failed refetch of an expired entry gives the error, and the old list is not served again.
    clock.seconds = 1200;
    failing = true;
    const auto failed = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), NetworkError::status(500));
    failing = false;
    const auto recovered = run(client.fetch_addon_catalog(address, "movie", "top"));
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ((*recovered)[0].name, "hit 4");
}

TEST_F(AddonClientTest, EmptyPagesAreCachedAndBadPagesAreNot) {
    const std::string address = url("/addon/manifest.json");
    for (int i = 0; i < 2; ++i) {
        const auto empty = run(client.fetch_addon_catalog(address, "movie", "empty"));
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->empty());
        const auto bad = run(client.fetch_addon_catalog(address, "movie", "null"));
        ASSERT_FALSE(bad.has_value());
        EXPECT_TRUE(bad.error().is_unexpected());
    }
    EXPECT_EQ(hits_of("/addon/catalog/movie/empty.json"), 1);
    EXPECT_EQ(hits_of("/addon/catalog/movie/null.json"), 2);

    // Without a page cache every call is a request.
    const AddonClient uncached(http);
    ASSERT_TRUE(run(uncached.fetch_addon_catalog(address, "movie", "empty")).has_value());
    EXPECT_EQ(hits_of("/addon/catalog/movie/empty.json"), 2);
}

TEST_F(AddonClientTest, MisbehavingAddonsGiveNetworkErrorsWithoutTheAddress) {
    const NetworkError malformed = manifest_error("/bad/malformed/manifest.json");
    EXPECT_EQ(fmt_network_error(malformed),
              "unexpected response: malformed JSON: unexpected end of document at line 1, column 18");
    EXPECT_EQ(fmt_network_error(manifest_error("/bad/repeated/manifest.json")),
              "unexpected response: repeated key at line 1, column 22");
    EXPECT_EQ(fmt_network_error(manifest_error("/bad/huge/manifest.json")),
              "unexpected response: the reply is too large");
    EXPECT_TRUE(manifest_error("/bad/loop/manifest.json").is_connect());
    EXPECT_EQ(fmt_network_error(manifest_error("/bad/gone/manifest.json")), "the server answered with error 404");

    // A reply slower than the client's time-out.
    auto impatient_http = HttpClient::create({.connect_timeout = 2s, .total_timeout = 300ms});
    ASSERT_TRUE(impatient_http.has_value());
    const AddonClient impatient(*impatient_http);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(manifest_error("/bad/slow/manifest.json", &impatient).is_timeout());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms);
    (*impatient_http)->shutdown();
    EXPECT_TRUE(manifest_error("/missing/manifest.json").status_code().has_value());

    // A body served with another content type is still read.
    const auto html = run(client.fetch_manifest(url("/bad/html/manifest.json")));
    ASSERT_TRUE(html.has_value()) << fmt_network_error(html.error());
    EXPECT_EQ(html->name, "Served as HTML");
}

TEST_F(AddonClientTest, UnreachableAndUnparsableAddressesAreConnectErrors) {
    const auto unparsable = run(client.fetch_manifest("http://[s3cret/manifest.json"));
    ASSERT_FALSE(unparsable.has_value());
    EXPECT_TRUE(unparsable.error().is_connect());
    EXPECT_EQ(fmt_network_error(unparsable.error()).find("s3cret"), std::string::npos);

    server.stop();
    thread.join();
    const auto refused = run(client.fetch_manifest(url("/addon/manifest.json")));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is_connect());
}

TEST(ManifestCache, HandsOutCopiesAndReplacesEntries) {
    ManifestCache cache;
    EXPECT_FALSE(cache.lookup("https://a.example/manifest.json").has_value());
    cache.store("https://a.example/manifest.json", Manifest{.id = "a", .name = "First"});
    cache.store("https://a.example/manifest.json", Manifest{.id = "a", .name = "Second"});
    auto copy = cache.lookup("https://a.example/manifest.json");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->name, "Second");
    copy->name = "changed";
    EXPECT_EQ(cache.lookup("https://a.example/manifest.json")->name, "Second");
    EXPECT_FALSE(cache.lookup("https://a.example/manifest.json/").has_value());
}

TEST(ManifestCache, RemembersAFailureForAMinuteAndForgetsItOnSuccess) {
    auto now = std::chrono::steady_clock::time_point{};
    ManifestCache cache([&now] { return now; });
    const std::string url = "https://dead.example/manifest.json";
    EXPECT_FALSE(cache.recent_failure(url));
    cache.store_failure(url, NetworkError::timeout());
    now += std::chrono::seconds(59);
    ASSERT_TRUE(cache.recent_failure(url));
    EXPECT_TRUE(cache.recent_failure(url)->is_timeout());
    EXPECT_FALSE(cache.recent_failure("https://other.example/manifest.json"));
    now += std::chrono::seconds(1);
    EXPECT_FALSE(cache.recent_failure(url)) << "a failure is remembered for 60 s only";

    cache.store_failure(url, NetworkError::status(500));
    cache.store(url, Manifest{.id = "a", .name = "Back"});
    EXPECT_FALSE(cache.recent_failure(url));
    EXPECT_TRUE(cache.lookup(url));
}

TEST(ManifestCache, ForgettingFailuresKeepsTheManifests) {
    auto now = std::chrono::steady_clock::time_point{};
    ManifestCache cache([&now] { return now; });
    cache.store("https://up.example/manifest.json", Manifest{.id = "up", .name = "Up"});
    cache.store_failure("https://a.example/manifest.json", NetworkError::timeout());
    cache.store_failure("https://b.example/manifest.json", NetworkError::status(503));
    cache.forget_failures();
    EXPECT_FALSE(cache.recent_failure("https://a.example/manifest.json"));
    EXPECT_FALSE(cache.recent_failure("https://b.example/manifest.json"));
    EXPECT_TRUE(cache.lookup("https://up.example/manifest.json"));
    cache.store_failure("https://a.example/manifest.json", NetworkError::timeout());
    EXPECT_TRUE(cache.recent_failure("https://a.example/manifest.json")) << "a new failure is remembered again";
}

} // namespace
} // namespace nortavine

TEST(CatalogPageCacheTest, StoringDropsExpiredPagesSoSearchesDoNotPileUp) {
    auto now = std::chrono::steady_clock::time_point{};
    nortavine::CatalogPageCache cache([&now] { return now; });
    cache.store("a", {});
    now += std::chrono::seconds(300);
    cache.store("b", {});
    now += std::chrono::seconds(350); // "a" is 650 s old, "b" 350 s
    cache.store("c", {});
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_FALSE(cache.lookup("a"));
    EXPECT_TRUE(cache.lookup("b"));
    EXPECT_TRUE(cache.lookup("c"));
}

namespace {

// Page `page` of `count` titles as a real add-on lists them: ids, names and posters.
std::vector<nortavine::MetaPreview> cache_test_page(std::size_t page, std::size_t count, std::size_t name_length = 24) {
    std::vector<nortavine::MetaPreview> metas;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(page * 1000 + i);
        metas.push_back(nortavine::MetaPreview{"tt" + n, "movie", std::string(name_length, 'n') + n,
                                               "https://images.example.org/posters/" + n + ".jpg", "1999",
                                               nortavine::JsonRawValue{nortavine::JsonKind::Number, "1999"}});
    }
    return metas;
}

std::string cache_test_address(std::size_t page) {
    return "https://addon.example.org/catalog/movie/top/skip=" + std::to_string(page * 100) + ".json";
}

} // namespace

// Pages stored for ten minutes would pile up as long as the household browses: the cache holds no
// more than its bytes, the newest pages, and what it says it holds is what the heap holds for it.
TEST(CatalogPageCacheTest, HoldsNoMoreThanItsBytesTheNewestPagesFirst) {
    constexpr std::size_t kBudget = std::size_t{1} << 20;
    constexpr std::size_t kPages = 100;
    nortavine::testing_support::HeapCount watch(nortavine::testing_support::HeapBytes::given);
    auto now = std::chrono::steady_clock::time_point{};
    nortavine::CatalogPageCache cache([&now] { return now; }, kBudget);
    for (std::size_t page = 0; page < kPages; ++page) {
        cache.store(cache_test_address(page), cache_test_page(page, 100));
        now += std::chrono::seconds(1);
        ASSERT_LE(cache.held_bytes(), kBudget) << page;
    }
    // The heap it holds, malloc's rounding of each block aside, is what it counts.
    EXPECT_LE(watch.held_bytes(), cache.held_bytes() + cache.held_bytes() / 4 + 4096);
    EXPECT_GE(cache.held_bytes(), kBudget / 2);
    EXPECT_TRUE(cache.lookup(cache_test_address(kPages - 1)));
    EXPECT_FALSE(cache.lookup(cache_test_address(0)));
    // Kept pages are the newest ones, without a gap.
    std::size_t kept = 0;
    while (kept < kPages && cache.lookup(cache_test_address(kPages - 1 - kept))) ++kept;
    EXPECT_EQ(kept, cache.size());

    // A page stored again moves to the newest end.
    const std::size_t oldest = kPages - kept;
    cache.store(cache_test_address(oldest), cache_test_page(oldest, 100));
    cache.store(cache_test_address(kPages), cache_test_page(kPages, 100));
    EXPECT_TRUE(cache.lookup(cache_test_address(oldest)));
    EXPECT_FALSE(cache.lookup(cache_test_address(oldest + 1)));
}

// One add-on's huge pages cannot push every other page out: a page of more than a quarter of the
// cache is answered to its caller but not kept, and the older entry of its address goes with it.
TEST(CatalogPageCacheTest, AHugePageIsNotKeptAndLeavesTheOthers) {
    constexpr std::size_t kBudget = std::size_t{1} << 20;
    nortavine::CatalogPageCache cache({}, kBudget);
    cache.store("small", cache_test_page(0, 100));
    cache.store("other", cache_test_page(1, 100));
    const auto huge = cache_test_page(2, 500, 1024); // about 600 KiB
    cache.store("huge", huge);
    EXPECT_FALSE(cache.lookup("huge"));
    EXPECT_TRUE(cache.lookup("small"));
    EXPECT_LE(cache.held_bytes(), kBudget / 4);

    cache.store("small", huge);
    EXPECT_FALSE(cache.lookup("small"));
    EXPECT_TRUE(cache.lookup("other"));
    EXPECT_EQ(cache.size(), 1u);
}
