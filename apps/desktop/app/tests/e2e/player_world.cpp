/*
 * Brings up the player test's local servers in the order they depend on each other: clips, clip
 * server, segment server, then the add-on, which learns from environment variables where the clips
 * are. A world leaves start() only when the clips and the add-on succeeded; otherwise the caller
 * gets the error text and the half-built world is destroyed. The accessors rely on this and use
 * the server pointers without checking them.
 */
#include "app/tests/e2e/player_world.hpp"

#include "clip_server.hpp"
#include "local_server.hpp"
#include "sdk_addon_server.hpp"
#include "test_clips.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace nortavine::desktop::e2e {

using testing_support::ClipServer;
using testing_support::LocalServer;
using testing_support::SdkAddonServer;

// Members are destroyed in reverse order, so the add-on goes before the clip server whose address
// it was given.
struct PlayerWorld::Servers {
    std::atomic<int> lookups{0}; // before the server whose handler counts them
    std::filesystem::path movie;
    std::unique_ptr<ClipServer> clips;
    LocalServer segments;
    std::unique_ptr<SdkAddonServer> addon;
};

PlayerWorld::PlayerWorld() : servers_(std::make_unique<Servers>()) {}
// Defined here because destroying the unique_ptr needs the complete Servers type, which the header
// only declares.
PlayerWorld::~PlayerWorld() = default;

std::expected<std::unique_ptr<PlayerWorld>, std::string> PlayerWorld::start(const std::filesystem::path& clip_folder,
                                                                            const std::string& ffmpeg,
                                                                            const std::string& addon_script) {
    using testing_support::cached_clip;
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<PlayerWorld> world(new PlayerWorld());
    // Servers lives on the heap, so this reference, captured by the handler below, stays valid
    // when the world is moved to the caller.
    Servers& servers = *world->servers_;

    auto movie = cached_clip(clip_folder, testing_support::red_then_blue_movie(), ffmpeg);
    if (!movie) return std::unexpected(movie.error());
    auto first = cached_clip(clip_folder, testing_support::episode_clip("episode1", "0x00ff00"), ffmpeg);
    if (!first) return std::unexpected(first.error());
    auto second = cached_clip(clip_folder, testing_support::episode_clip("episode2", "0xffff00"), ffmpeg);
    if (!second) return std::unexpected(second.error());
    servers.movie = *movie;
    servers.clips = std::make_unique<ClipServer>(clip_folder);

    // IntroDB: the first episode of the series has an intro; nothing else has segments. The id
    // mapping service knows no anime.
    servers.segments.server().Get("/segments", [&servers](const httplib::Request& request, httplib::Response& response) {
        // Counted before the match, so lookups answered with 404 count too; atomic because
        // handlers run on the server's threads while the test reads the count.
        ++servers.lookups;
        if (request.get_param_value("imdb_id") == kSeriesId && request.get_param_value("season") == "1" &&
            request.get_param_value("episode") == "1") {
            // The casts keep decimals out of the JSON: 5 and 15 seconds give
            // {"intro":{"start_ms":5000,"end_ms":15000}}.
            const std::string body = R"({"intro":{"start_ms":)" + std::to_string(static_cast<int>(kIntroStart * 1000)) +
                                     R"(,"end_ms":)" + std::to_string(static_cast<int>(kIntroEnd * 1000)) + "}}";
            response.set_content(body, "application/json");
            return;
        }
        response.status = 404;
        response.set_content(R"({"error":"not found"})", "application/json");
    });
    // These requests leave the lookup count unchanged.
    servers.segments.server().Get("/api/v2/imdb", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("[]", "application/json");
    });
    // Started after both routes are registered, so no request can arrive before its handler
    // exists.
    servers.segments.start("the segment server could not bind");

    // The add-on reads where the clips are from its environment.
    ::setenv("NORTAVINE_E2E_CLIPS", servers.clips->base().c_str(), 1);
    ::setenv("NORTAVINE_E2E_CLIP_MOVIE", movie->filename().c_str(), 1);
    ::setenv("NORTAVINE_E2E_CLIP_EPISODE1", first->filename().c_str(), 1);
    ::setenv("NORTAVINE_E2E_CLIP_EPISODE2", second->filename().c_str(), 1);
    auto addon = SdkAddonServer::start(addon_script, std::chrono::seconds(15));
    if (!addon) return std::unexpected(addon.error());
    servers.addon = std::move(*addon);
    return world;
}

std::string PlayerWorld::manifest_url() const { return servers_->addon->manifest_url(); }
std::string PlayerWorld::segments_url() const { return servers_->segments.url(); }
std::string PlayerWorld::movie_url() const { return servers_->clips->url(servers_->movie.filename().string()); }
std::filesystem::path PlayerWorld::movie_file() const { return servers_->movie; }
int PlayerWorld::segment_lookups() const { return servers_->lookups; }
int PlayerWorld::later_ranges() const { return servers_->clips->later_ranges(); }

} // namespace nortavine::desktop::e2e
