// A source add-on's streams downloaded and offered back, in one host with the sources and the
// downloads modules and another source provider: an add-on that signs a fresh link each time it
// is asked still gets one copy of a stream, and the finished download takes the play menu's
// first row, the one autoplay plays, ahead of a provider whose name sorts first.
#include "function_module.hpp"
#include "scripted_server.hpp"
#include "temp_dir.hpp"

#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace nortavine {
namespace {

using testing_support::FunctionModule;
using testing_support::ScriptedReply;
using testing_support::ScriptedServer;
using testing_support::TempDir;

const IdentityState kHousehold = IdentityState::account(AccountId{0x0123456789abcdefULL, 0x1111});

MediaRef heat() {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, "tt0113277"};
    title.title = "Heat";
    title.kind = MediaKind::Movie;
    return title;
}

// Another source provider: one copy of every title, under a name that sorts before the downloads'.
class AnotherProvider final : public SourceProviderService {
public:
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState, MediaRef, std::optional<EpisodeRef>) override {
        SourceEntry entry;
        entry.key = "aaa#1";
        entry.provider = "Aaa";
        entry.name = "Aaa copy";
        entry.url = "aaa://server/heat";
        co_return std::vector<SourceEntry>{entry};
    }
};

// The add-on: each stream request answers with links signed anew ("?sig=1", "?sig=2", ...).
class SigningAddon {
public:
    SigningAddon() {
        server_.serve("GET /manifest.json",
                      R"({"id":"org.test.signer","version":"1.0.0","name":"Signer","description":"Signs its links",)"
                      R"("resources":["stream"],"types":["movie","series"],"catalogs":[],"idPrefixes":["tt"]})");
        std::vector<ScriptedReply> replies;
        for (int sig = 1; sig <= 8; ++sig) {
            const std::string query = "?sig=" + std::to_string(sig);
            replies.push_back(ScriptedReply{
                200,
                R"({"streams":[{"name":"1080p","title":"Heat.1995.1080p.mkv","url":")" + server_.address() +
                    "/heat-1080.mkv" + query + R"("},{"name":"720p","title":"Heat.1995.720p.mkv","url":")" +
                    server_.address() + "/heat-720.mkv" + query + R"("}]})",
                "application/json"});
        }
        server_.script("GET /stream/movie/tt0113277.json", std::move(replies));
        server_.serve("GET /heat-1080.mkv", ScriptedReply{200, "\x1A\x45\xDF\xA3 the film in 1080p", ""});
        server_.serve("GET /heat-720.mkv", ScriptedReply{200, "\x1A\x45\xDF\xA3 the film in 720p", ""});
    }
    std::string manifest() const { return server_.address() + "/manifest.json"; }
    int fetched(std::string_view file) const { return server_.hits("GET /" + std::string(file)); }

private:
    ScriptedServer server_;
};

class SignedLinks : public ::testing::Test {
protected:
    SignedLinks() {
        DownloadsOptions options;
        options.on_download_ended = [this](std::int64_t, std::string_view status) {
            std::lock_guard lock(mutex_);
            ended_.emplace_back(status);
            changed_.notify_all();
        };
        LinkedModules modules;
        modules.emplace_back("downloads", new_downloads_module(std::move(options)));
        modules.emplace_back("providers", std::make_unique<FunctionModule>([](ModuleContext& context) {
            return context.provide_named<SourceProviderService>("SourceProviderAaa", std::make_shared<AnotherProvider>());
        }));
        modules.emplace_back("sources", new_sources_module());
        auto host = ModuleHost::start(table_, std::move(modules), data_.path(), RuntimeOptions{4, 8});
        if (!host) throw std::runtime_error("the host did not start: " + host.error());
        host_ = std::move(*host);
        for (std::string_view id : {"downloads", "providers", "sources"}) {
            auto status = host_->module_start_status(id);
            if (!status || !status->started) throw std::runtime_error(std::string(id) + " did not start");
        }
        sources_ = service<SourcesService>("Sources@1");
        downloads_ = service<DownloadsService>("Downloads@1");
        auto installed = wait_for_task(host_->runtime(),
                                       service<SourceAddonsService>("SourceAddons@1")->add_source_addon(kHousehold, addon_.manifest()));
        if (!installed) throw std::runtime_error("the add-on was not installed: " + installed.error().message);
    }
    ~SignedLinks() override { host_.reset(); }

    template <class I>
    std::shared_ptr<I> service(std::string_view key) const {
        auto found = require_service<I>(*host_->capabilities(), *parse_capability_key(key));
        if (!found) throw std::runtime_error("nothing provides " + std::string(key));
        return *found;
    }

    std::vector<SourceEntry> ranked() {
        auto reply = wait_for_task(host_->runtime(), sources_->rank_streams(kHousehold, heat(), std::nullopt));
        if (!reply.is_ready()) throw std::runtime_error("no streams");
        return reply.value().entries;
    }
    static SourceEntry named(const std::vector<SourceEntry>& entries, std::string_view name) {
        for (const SourceEntry& entry : entries)
            if (entry.name == name) return entry;
        throw std::runtime_error("no stream named " + std::string(name));
    }
    // The answer's text; a failure's message after "failed: ".
    std::string download(SourceEntry source) {
        auto answer = wait_for_task(host_->runtime(),
                                    downloads_->start_source_download(kHousehold, heat(), std::nullopt, std::move(source)));
        return answer ? *answer : "failed: " + answer.error().message;
    }
    // Waits until `count` downloads have ended; their statuses in order.
    std::vector<std::string> endings(std::size_t count) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ended_.size() >= count; }))
            throw std::runtime_error("the downloads did not end in time");
        return ended_;
    }

    const std::vector<CompositionEntry> table_{
        {"downloads", "Downloads", "0.1.0",
         {"Downloads@1", "SourceProviderDownloads@1", "ConnectionDownloads@1", "AddressAccessDownloads@1"}, {}, {}, {}},
        {"providers", "Providers", "0.1.0", {"SourceProviderAaa@1"}, {}, {}, {}},
        {"sources", "Sources", "0.1.0", {"Sources@1", "Subtitles@1", "SourceAddons@1"}, {}, {}, {}},
    };
    SigningAddon addon_;
    TempDir data_{"nortavine-signed-links"};
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<SourcesService> sources_;
    std::shared_ptr<DownloadsService> downloads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> ended_;
};

constexpr std::string_view kStream1080 = "Signer \xC2\xB7 1080p";
constexpr std::string_view kStream720 = "Signer \xC2\xB7 720p";

TEST_F(SignedLinks, AStreamSignedAnewIsStillTheSameSourceAndItsDownloadComesFirst) {
    const SourceEntry first = named(ranked(), kStream1080);
    EXPECT_EQ(download(first), "Downloading Heat. Progress is under Settings, Downloads.");
    EXPECT_EQ(endings(1), std::vector<std::string>{"done"});

    // Asked again, the add-on signs the same stream's link anew: it is still the one downloaded.
    const std::vector<SourceEntry> again = ranked();
    const SourceEntry fresh = named(again, kStream1080);
    ASSERT_NE(fresh.url, first.url);
    EXPECT_EQ(download(fresh), "Heat is already downloaded. It plays offline from the play menu.");
    EXPECT_EQ(addon_.fetched("heat-1080.mkv"), 1);

    // The finished download takes the first row, ahead of a provider whose name sorts first, and
    // is the downloads provider's own.
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0].name, "Downloaded \xC2\xB7 Plays offline");
    EXPECT_EQ(again[0].offered_by, "SourceProviderDownloads");
    EXPECT_EQ(again[1].offered_by, "SourceProviderAaa");

    // Another stream of the same add-on is another download.
    EXPECT_EQ(download(named(again, kStream720)), "Downloading Heat. Progress is under Settings, Downloads.");
    EXPECT_EQ(endings(2), (std::vector<std::string>{"done", "done"}));
    EXPECT_EQ(addon_.fetched("heat-720.mkv"), 1);
}

} // namespace
} // namespace nortavine
