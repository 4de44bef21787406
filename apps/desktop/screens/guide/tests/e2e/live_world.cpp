/*
 * Prepares the clips first, then registers a provider's routes on a local HTTP server and starts
 * it last. A player goes from the playlist to the guide and to the stream or catch-up addresses,
 * and the latter two redirect to a second server that holds the clips. The route handlers record
 * what was asked in a shared state object under a mutex, and the public accessors read it back
 * under the same mutex, so a test can compare requests while playback runs.
 */
#include "screens/guide/tests/e2e/live_world.hpp"

#include "clip_server.hpp"
#include "local_server.hpp"
#include "test_clips.hpp"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

namespace nortavine::desktop::e2e {

using testing_support::ClipServer;
using testing_support::LocalServer;

namespace {

constexpr std::int64_t kSlot = 1800; // every programme is half an hour

struct Channel {
    const char* id;
    const char* name;
    const char* colour; // the clip's
    const char* clip;   // its file stem
    bool catch_up;
    bool guide;
};
// The order matters: the playlist numbers channels by position, and a test expects green directly
// below red. Each clip stem must start with "live-", because the stream route matches that prefix
// and the request counter cuts it off.
const Channel kChannels[] = {
    {"reddesk.us", kRedChannel, "0xff0000", "live-red", true, true},
    {"greenfield.us", kGreenChannel, "0x00ff00", "live-green", false, true},
    {"bluestudio.us", kBlueChannel, "0x0000ff", "live-blue", false, false},
};

testing_support::ClipSpec live_clip(const Channel& channel) {
    return testing_support::ClipSpec{channel.clip, {{channel.colour, 120}}, {"eng"}, false};
}
testing_support::ClipSpec catch_up_clip() { return testing_support::ClipSpec{"catch-up-yellow", {{"0xffff00", 120}}, {"eng"}, false}; }

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// An XMLTV time in UTC: "20261205143000 +0000".
std::string stamp(std::int64_t unix) {
    const std::time_t at = static_cast<std::time_t>(unix);
    std::tm parts{};
    // The reentrant form, with a buffer of its own, since guide requests are answered on server
    // threads.
    gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &parts);
    return text;
}

std::string guide_text() {
    // Integer division rounds down to the half hour: 5000 / 1800 * 1800 = 3600. The loop below
    // then makes 24 programmes for a channel, numbered 0 to 23, and number 12 starts at the
    // anchor, so it is the one on air. The numbers are counted anew at each request and move on by
    // one programme when a half hour passes.
    const std::int64_t anchor = unix_now() / kSlot * kSlot;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const Channel& channel : kChannels)
        if (channel.guide)
            xml += std::string("  <channel id=\"") + channel.id + "\"><display-name>" + channel.name + "</display-name></channel>\n";
    for (const Channel& channel : kChannels) {
        if (!channel.guide) continue;
        int n = 0;
        for (std::int64_t start = anchor - 12 * kSlot; start < anchor + 12 * kSlot; start += kSlot, ++n)
            xml += "  <programme start=\"" + stamp(start) + "\" stop=\"" + stamp(start + kSlot) + "\" channel=\"" +
                   channel.id + "\"><title>" + channel.name + " " + std::to_string(n) + "</title><desc>Programme " +
                   std::to_string(n) + " of " + channel.name + ".</desc><category>News</category></programme>\n";
    }
    return xml + "</tv>\n";
}

} // namespace

// Handlers keep a reference to this object, so it stays at one heap address while its owner is
// handed around. Members are destroyed in reverse order: the provider goes first, while everything
// its handlers use still exists. The mutex guards only the two request records; the clip map and
// file server are set before the provider starts and only read afterwards.
struct LiveWorld::Servers {
    mutable std::mutex lock; // before the servers whose handlers take it
    std::vector<std::pair<std::int64_t, std::int64_t>> catch_ups;
    std::map<std::string, int> live;
    std::map<std::string, std::filesystem::path> clips;
    std::unique_ptr<ClipServer> files;
    LocalServer provider;
};

LiveWorld::LiveWorld() : servers_(std::make_unique<Servers>()) {}
// Defined here because the header only declares Servers, and unique_ptr needs the complete type to
// delete it.
LiveWorld::~LiveWorld() = default;

std::expected<std::unique_ptr<LiveWorld>, std::string> LiveWorld::start(const std::filesystem::path& clip_folder,
                                                                        const std::string& ffmpeg) {
    // Plain new, as make_unique cannot reach the private constructor.
    std::unique_ptr<LiveWorld> world(new LiveWorld());
    Servers& servers = *world->servers_;
    for (const Channel& channel : kChannels) {
        auto clip = testing_support::cached_clip(clip_folder, live_clip(channel), ffmpeg);
        if (!clip) return std::unexpected(clip.error());
        servers.clips[channel.clip] = *clip;
    }
    auto catch_up = testing_support::cached_clip(clip_folder, catch_up_clip(), ffmpeg);
    if (!catch_up) return std::unexpected(catch_up.error());
    servers.files = std::make_unique<ClipServer>(clip_folder);
    const std::string catch_up_url = servers.files->url(catch_up->filename().string());

    httplib::Server& provider = servers.provider.server();
    provider.Get("/tv.m3u", [&servers](const httplib::Request&, httplib::Response& response) {
        // The provider's own addresses are built inside the handler, which runs only after the
        // provider has started.
        std::string text = "#EXTM3U url-tvg=\"" + servers.provider.url("/guide.xml") + "\"\n";
        int number = 1;
        for (const Channel& channel : kChannels) {
            text += std::string("#EXTINF:-1 tvg-id=\"") + channel.id + "\" tvg-chno=\"" + std::to_string(number++) +
                    "\" group-title=\"News\"";
            if (channel.catch_up)
                text += " catchup=\"default\" catchup-days=\"2\" catchup-source=\"" + servers.provider.url("/catchup") +
                        "?start={utc}&amp;end={utcend}\"";
            text += std::string(",") + channel.name + "\n" + servers.provider.url("/live/") + channel.clip + "\n";
        }
        response.set_content(text, "audio/x-mpegurl");
    });
    provider.Get("/guide.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(guide_text(), "application/xml");
    });
    // A channel's stream and a catch-up programme lead to the clips' server, as a provider's
    // addresses often lead to a content server.
    provider.Get(R"(/live/(live-\w+))", [&servers](const httplib::Request& request, httplib::Response& response) {
        const std::string clip = request.matches[1];
        const auto found = servers.clips.find(clip);
        if (found == servers.clips.end()) {
            response.status = 404;
            return;
        }
        {
            const std::lock_guard held(servers.lock);
            // Drops the five characters of "live-", so "live-red" counts under "red". Unknown
            // clips have already had their 404 and are not counted.
            ++servers.live[clip.substr(5)];
        }
        response.set_redirect(servers.files->url(found->second.filename().string()));
    });
    // The address is captured by value because it is a local of start(), which returns before a
    // request can use it.
    provider.Get("/catchup", [&servers, catch_up_url](const httplib::Request& request, httplib::Response& response) {
        std::int64_t start = 0, end = 0;
        try {
            // A missing parameter reads as an empty string, on which stoll throws, so the request
            // gets a 400 and is not recorded.
            start = std::stoll(request.get_param_value("start"));
            end = std::stoll(request.get_param_value("end"));
        } catch (const std::exception&) {
            response.status = 400;
            return;
        }
        {
            const std::lock_guard held(servers.lock);
            // Recorded before the range check, so a request refused with 404 below is listed too.
            servers.catch_ups.emplace_back(start, end);
        }
        // Only what has started can be played from its start.
        if (start > unix_now() + 60 || start >= end) {
            // A start up to 60 seconds ahead of the clock passes; 61 does not. The end is not
            // compared with the clock, so a programme still on air can be played from its start.
            response.status = 404;
            return;
        }
        response.set_redirect(catch_up_url);
    });
    servers.provider.start("the provider could not bind");
    return world;
}

std::string LiveWorld::playlist_url() const { return servers_->provider.url("/tv.m3u"); }

std::vector<std::pair<std::int64_t, std::int64_t>> LiveWorld::catch_ups() const {
    const std::lock_guard held(servers_->lock);
    return servers_->catch_ups;
}

int LiveWorld::live_requests(const std::string& colour) const {
    const std::lock_guard held(servers_->lock);
    const auto found = servers_->live.find(colour);
    // A colour not requested yet, or not known, gives 0.
    return found == servers_->live.end() ? 0 : found->second;
}

} // namespace nortavine::desktop::e2e
