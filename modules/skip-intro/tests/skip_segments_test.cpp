// SkipSegments@1: the reply readers as tables, and the service against IntroDB, the id mapping
// service and AniSkip played by one server on 127.0.0.1.
#include "application/segment_replies.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/skip_intro.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

using Segments = std::vector<SkipSegment>;

// Plain millisecond counts keep the tables short: 1390.25 seconds in a reply is written 1390250
// here.
SkipSegment seg(std::int64_t start, std::int64_t end, SegmentKind kind) {
    return SkipSegment{std::chrono::milliseconds(start), std::chrono::milliseconds(end), kind};
}

// The text must be valid JSON, since parse throws otherwise. A reply that is no JSON is tested
// through the service, in NothingFoundIsRememberedToo.
Segments introdb(std::string_view text) { return skip_intro::read_introdb_reply(nlohmann::json::parse(text)); }
Segments aniskip(std::string_view text) { return skip_intro::read_aniskip_reply(nlohmann::json::parse(text)); }

TEST(SkipSegmentReplies, IntroDb) {
    // Times in a row end as whole milliseconds, cut and not rounded: 12.3456 seconds gives 12345.
    // A start_ms of 0 gives way to start_sec, and a start of the wrong type counts as 0, but a
    // segment without a usable end, with a negative start, or with its end equal to its start is
    // dropped. The first row expects the recap before the intro although nlohmann::json sorts
    // object keys, so that order is the reader's own.
    const std::vector<std::pair<std::string, Segments>> cases{
        {R"({"recap":{"start_ms":95000,"end_ms":150000},"intro":{"start_ms":0,"end_ms":90000}})",
         {seg(95000, 150000, SegmentKind::Recap), seg(0, 90000, SegmentKind::Intro)}},
        {R"({"intro":{"start_ms":0,"start_sec":5,"end_ms":90000}})", {seg(5000, 90000, SegmentKind::Intro)}},
        {R"({"outro":{"start_sec":1300}})", {}},
        {R"({"outro":{"start_sec":1300,"end_sec":1390.25}})", {seg(1300000, 1390250, SegmentKind::Outro)}},
        {R"({"intro":{"start_sec":12.3456,"end_sec":"90"}})", {}},
        {R"({"intro":{"start_sec":12.3456,"end_ms":-1,"end_sec":60}})", {seg(12345, 60000, SegmentKind::Intro)}},
        {R"({"intro":{"start_sec":-5,"end_sec":60}})", {}},
        {R"({"intro":{"start_ms":"5","end_ms":6000}})", {seg(0, 6000, SegmentKind::Intro)}},
        {R"({"intro":{"start_ms":5000,"end_ms":5000}})", {}},
        {R"({"intro":null,"recap":[1,2],"outro":"x"})", {}},
        {R"([{"intro":{"start_ms":1,"end_ms":2}}])", {}},
        {R"({"intro":{"start_ms":1e30,"end_ms":1e31}})",
         {seg(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), SegmentKind::Intro)}},
    };
    // Stops one short: the last row, with times too large for 64 bits, has its own check below.
    for (std::size_t i = 0; i + 1 < cases.size(); ++i) EXPECT_EQ(introdb(cases[i].first), cases[i].second) << cases[i].first;
    // Saturated at both ends, start and end no longer differ in whole milliseconds: dropped.
    EXPECT_TRUE(introdb(cases.back().first).empty());
}

TEST(SkipSegmentReplies, MappingTakesOnlyTheFirstElementsWholeNumber) {
    // Zero is a real id and differs from no id. The largest 64-bit value must pass unchanged,
    // while 12.0 fails because JSON parsing makes it a floating-point number. When the first
    // element has no usable id, a good one in the second is still not taken.
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases{
        {R"([{"myanimelist":21}])", 21u},
        {R"([{"myanimelist":0,"anilist":5}])", 0u},
        {R"([{"myanimelist":18446744073709551615}])", 18446744073709551615u},
        {R"([{"myanimelist":12.0}])", std::nullopt},
        {R"([{"myanimelist":-5}])", std::nullopt},
        {R"([{"myanimelist":"123"}])", std::nullopt},
        {R"([{"myanimelist":null},{"myanimelist":7}])", std::nullopt},
        {R"([{},{"myanimelist":7}])", std::nullopt},
        {R"([7])", std::nullopt},
        {R"([])", std::nullopt},
        {R"({"myanimelist":7})", std::nullopt},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(skip_intro::read_mapping_reply(nlohmann::json::parse(text)), id) << text;
}

TEST(SkipSegmentReplies, AniSkip) {
    // Only the boolean true counts as found; the string "true" gives nothing. The mixed types fold
    // into Intro and Outro, and unknown or absent types are dropped. A missing or non-numeric
    // startTime counts as 0, so {"startTime":"1","endTime":2} becomes 0 to 2000. Results keep the
    // reply's order here, the ending before the opening; sorting is a separate step.
    const std::vector<std::pair<std::string, Segments>> cases{
        {R"({"found":true,"results":[{"skipType":"ed","interval":{"startTime":1300.5,"endTime":1390}},
            {"skipType":"op","interval":{"startTime":30,"endTime":120}}]})",
         {seg(1300500, 1390000, SegmentKind::Outro), seg(30000, 120000, SegmentKind::Intro)}},
        {R"({"found":true,"results":[{"skipType":"mixed-op","interval":{"startTime":0,"endTime":1}},
            {"skipType":"mixed-ed","interval":{"startTime":5,"endTime":6}},{"skipType":"recap","interval":{"endTime":2}}]})",
         {seg(0, 1000, SegmentKind::Intro), seg(5000, 6000, SegmentKind::Outro), seg(0, 2000, SegmentKind::Recap)}},
        {R"({"found":false,"results":[{"skipType":"op","interval":{"startTime":0,"endTime":1}}]})", {}},
        {R"({"found":"true","results":[{"skipType":"op","interval":{"startTime":0,"endTime":1}}]})", {}},
        {R"({"found":true})", {}},
        {R"({"found":true,"results":{}})", {}},
        {R"({"found":true,"results":[{"skipType":"recap"},{"skipType":"op","interval":{"startTime":9,"endTime":9}},
            {"skipType":"preview","interval":{"startTime":1,"endTime":2}},{"interval":{"startTime":1,"endTime":2}},
            {"skipType":"op","interval":{"startTime":"1","endTime":2}}]})",
         {seg(0, 2000, SegmentKind::Intro)}},
    };
    for (const auto& [text, segments] : cases) EXPECT_EQ(aniskip(text), segments) << text;
}

TEST(SkipSegmentReplies, OrderedByStartKeepingTiesInOrder) {
    // The recap and the intro both start at 0, so they must stay in the order given, which takes a
    // stable sort.
    Segments segments{seg(90, 100, SegmentKind::Outro), seg(0, 10, SegmentKind::Recap), seg(0, 20, SegmentKind::Intro)};
    skip_intro::order_segments(segments);
    EXPECT_EQ(segments, (Segments{seg(0, 10, SegmentKind::Recap), seg(0, 20, SegmentKind::Intro),
                                  seg(90, 100, SegmentKind::Outro)}));
}

// IntroDB under /introdb, the mapping service under /arm and AniSkip under /aniskip, from a table
// of exact request targets; anything else is a 404.
class FakeServices {
public:
    FakeServices() {
        // The handler runs on the server's own threads while the test calls serve and log, so the
        // table and the log are used only under the mutex.
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            log_.push_back(request.target);
            // The target is the path together with its query, compared as one string. A request
            // with the same parameters in another order finds nothing and gets the 404.
            auto found = replies_.find(request.target);
            response.status = found == replies_.end() ? 404 : 200;
            response.set_content(found == replies_.end() ? "{}" : found->second, "application/json");
        });
        // One request per connection, so no idle connection keeps a server thread busy when the
        // test ends.
        server_.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so the port is known as soon as the
        // constructor returns and url can use it. The system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop is called, hence the thread. The loop below then
        // waits until the server really accepts, so that the first request cannot come too early.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~FakeServices() {
        // Stop must come before join: the thread ends only once listening has ended.
        server_.stop();
        thread_.join();
    }
    void serve(std::string target, std::string body) {
        std::lock_guard lock(mutex_);
        replies_[std::move(target)] = std::move(body);
    }
    std::vector<std::string> log() {
        std::lock_guard lock(mutex_);
        // Reading the log also empties it, so each call returns just the requests made since the
        // call before.
        return std::exchange(log_, {});
    }
    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> log_;
};

class SkipIntroService : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name depends on the process alone, so tests run one after another in a
        // process share it, and TearDown has to remove it between them.
        data_ = std::filesystem::temp_directory_path() / ("nortavine-skip-" + std::to_string(::getpid()));
        SkipIntroOptions options;
        // The trailing slash is deliberate: if it were kept, requests would go to
        // "/introdb//segments" and match no entry in the table.
        options.introdb_url = services_.url("/introdb/");
        options.anime_mapping_url = services_.url("/arm");
        options.aniskip_url = services_.url("/aniskip");
        start(std::move(options));
    }
    void TearDown() override {
        // The host was started on this directory, so it is shut down before the directory is
        // deleted.
        host_.reset();
        std::filesystem::remove_all(data_);
    }
    void start(SkipIntroOptions options) {
        // A test may call start again after SetUp. The old host has to be gone before a new one
        // starts on the same data directory.
        host_.reset();
        static const std::vector<CompositionEntry> table{
            {"skip-intro", "Skip intro", "0.1.0", {"SkipSegments@1"}, {}, {}, {}}};
        LinkedModules modules;
        modules.emplace_back("skip-intro", new_skip_intro_module(std::move(options)));
        auto host = ModuleHost::start(table, std::move(modules), data_, RuntimeOptions{2, 2});
        // ASSERT_TRUE returns from this function only. When SetUp made the call, gtest sees the
        // fatal failure and skips the test body.
        ASSERT_TRUE(host) << host.error();
        host_ = std::move(*host);
    }
    ServiceOutcome<Segments> find(MediaId id, std::uint32_t season, std::uint32_t episode) {
        auto service = *require_service(*host_->capabilities(), capability_skip_segments());
        // Blocks until the lookup is finished, so a test that reads the log afterwards sees its
        // requests.
        return wait_for_task(host_->runtime(), service->find_skip_segments(std::move(id), season, episode));
    }

    // Declared before host_, so the server is destroyed after the host and can still answer while
    // the host is alive.
    FakeServices services_;
    std::filesystem::path data_;
    std::unique_ptr<ModuleHost> host_;
};

// The fake matches whole targets, so the order of these parameters is part of what the tests
// check.
const std::string kAniSkipQuery = "?types=op&types=ed&types=recap&types=mixed-op&types=mixed-ed&episodeLength=0";

TEST_F(SkipIntroService, OnlyImdbTitleIdsAreLookedUp) {
    // Each id fails in its own way: the wrong kind, even with a value shaped like "tt1", no digits
    // after "tt", a letter after the digits, or another prefix.
    for (const MediaId& id : {MediaId{MediaIdKind::TmdbTv, "1399"}, MediaId{MediaIdKind::Channel, "tt1"},
                              MediaId{MediaIdKind::Game, "g1"}, MediaId{MediaIdKind::Imdb, "tt"},
                              MediaId{MediaIdKind::Imdb, "tt12a"}, MediaId{MediaIdKind::Imdb, "nm123"}}) {
        EXPECT_TRUE(find(id, 1, 1).is_empty()) << id.value;
    }
    // An empty log shows that the ids were turned down before a request went out, not after a
    // failed one.
    EXPECT_TRUE(services_.log().empty());
}

TEST_F(SkipIntroService, IntroDbAnswersOrderedByStartAndIsAskedOnce) {
    // The recap is served first but starts later, so the expected result also proves the sorting.
    // The unknown field "extra" must not spoil the reply.
    services_.serve("/introdb/segments?imdb_id=tt0903747&season=2&episode=5",
                    R"({"recap":{"start_ms":95000,"end_ms":150000},"intro":{"start_ms":0,"end_ms":90000},"extra":1})");
    const MediaId show{MediaIdKind::Imdb, "tt0903747"};
    for (int i = 0; i < 2; ++i) {
        auto reply = find(show, 2, 5);
        ASSERT_TRUE(reply.is_ready());
        EXPECT_EQ(reply.value(), (Segments{seg(0, 90000, SegmentKind::Intro), seg(95000, 150000, SegmentKind::Recap)}));
    }
    // Two lookups but one request: the second answer came from the cache.
    EXPECT_EQ(services_.log(), std::vector<std::string>{"/introdb/segments?imdb_id=tt0903747&season=2&episode=5"});
}

TEST_F(SkipIntroService, AnimeAreFoundThroughTheirMyAnimeListId) {
    // A valid IntroDB reply without segments does not end the search; it leads on to the mapping.
    services_.serve("/introdb/segments?imdb_id=tt0388629&season=1&episode=3", R"({"intro":null})");
    services_.serve("/arm/api/v2/imdb?id=tt0388629&include=myanimelist", R"([{"myanimelist":21},{"myanimelist":9}])");
    // The address is made of the first mapped id, 21, and the episode, 3. The season is not part
    // of it.
    services_.serve("/aniskip/v2/skip-times/21/3" + kAniSkipQuery,
                    R"({"found":true,"results":[{"skipType":"ed","interval":{"startTime":1300.5,"endTime":1390}},
                        {"skipType":"op","interval":{"startTime":30,"endTime":120}}]})");
    auto reply = find(MediaId{MediaIdKind::Imdb, "tt0388629"}, 1, 3);
    ASSERT_TRUE(reply.is_ready());
    EXPECT_EQ(reply.value(), (Segments{seg(30000, 120000, SegmentKind::Intro), seg(1300500, 1390000, SegmentKind::Outro)}));
    // The whole log is compared, so the services must be asked one after the other in this order,
    // each once.
    EXPECT_EQ(services_.log(), (std::vector<std::string>{"/introdb/segments?imdb_id=tt0388629&season=1&episode=3",
                                                         "/arm/api/v2/imdb?id=tt0388629&include=myanimelist",
                                                         "/aniskip/v2/skip-times/21/3" + kAniSkipQuery}));
}

TEST_F(SkipIntroService, NothingFoundIsRememberedToo) {
    // IntroDB answers 404 (nothing served), the mapping knows nothing.
    services_.serve("/arm/api/v2/imdb?id=tt1&include=myanimelist", "[]");
    const MediaId title{MediaIdKind::Imdb, "tt1"};
    EXPECT_TRUE(find(title, 1, 1).is_empty());
    // Two requests, to IntroDB and the mapping: without an id there is nothing to ask AniSkip.
    // Reading the log here also clears it for the check after the second lookup.
    EXPECT_EQ(services_.log().size(), 2u);
    EXPECT_TRUE(find(title, 1, 1).is_empty());
    EXPECT_TRUE(services_.log().empty());

    // Failing requests, and a reply that is no JSON at all, end as empty as well.
    services_.serve("/introdb/segments?imdb_id=tt2&season=1&episode=1", "not json");
    // This time the mapping has an id, but its AniSkip address is not served and ends in a 404.
    services_.serve("/arm/api/v2/imdb?id=tt2&include=myanimelist", R"([{"myanimelist":4}])");
    EXPECT_TRUE(find(MediaId{MediaIdKind::Imdb, "tt2"}, 1, 1).is_empty());
    // That AniSkip was the last one asked shows that an unreadable IntroDB reply does not stop the
    // chain.
    EXPECT_EQ(services_.log().back(), "/aniskip/v2/skip-times/4/1" + kAniSkipQuery);
}

TEST_F(SkipIntroService, AddressesComeFromTheEnvironmentWhenNotGiven) {
    // Season 0 is looked up like any other season.
    services_.serve("/env/segments?imdb_id=tt7&season=0&episode=2", R"({"outro":{"start_sec":10,"end_sec":20}})");
    ::setenv("NORTAVINE_INTRODB_URL", services_.url("/env").c_str(), 1);
    // introdb_url is left unset so that the environment variable decides.
    SkipIntroOptions options;
    options.anime_mapping_url = services_.url("/arm");
    options.aniskip_url = services_.url("/aniskip");
    // The module is built inside start, so the variable is needed only during this call and can be
    // removed before the lookup.
    start(std::move(options));
    ::unsetenv("NORTAVINE_INTRODB_URL");
    auto reply = find(MediaId{MediaIdKind::Imdb, "tt7"}, 0, 2);
    ASSERT_TRUE(reply.is_ready());
    EXPECT_EQ(reply.value(), (Segments{seg(10000, 20000, SegmentKind::Outro)}));
}

} // namespace
