// What the Live TV end-to-end test plays against, all on 127.0.0.1 and started once for the
// whole program: a provider's M3U playlist of three channels with its XMLTV guide, and the
// channels' streams, clips that ffmpeg makes (kept in the build folder from run to run), each a
// plain colour of its own so that a grab tells which channel plays:
//   "Red Desk" (number 1, red, catch-up through an address template: a programme that has
//   started plays the yellow catch-up clip), "Green Field" (2, green, no catch-up) and "Blue
//   Studio" (3, blue, no guide data). The guide holds half-hour programmes from six hours before now to six hours
//   after, worked out from the clock at each request.
//
// httplib stays out of this header: the servers live in live_world.cpp.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop::e2e {

inline constexpr const char* kRedChannel = "Red Desk";
inline constexpr const char* kGreenChannel = "Green Field";
inline constexpr const char* kBlueChannel = "Blue Studio";

class LiveWorld {
public:
    // Makes the clips (in `clip_folder`, when they are not there yet) and starts the servers.
    static std::expected<std::unique_ptr<LiveWorld>, std::string> start(const std::filesystem::path& clip_folder,
                                                                         const std::string& ffmpeg);
    ~LiveWorld();
    LiveWorld(const LiveWorld&) = delete;
    LiveWorld& operator=(const LiveWorld&) = delete;

    // The playlist a household types into the Live TV card.
    std::string playlist_url() const;
    // The catch-up requests answered so far: each programme's start and end (unix seconds) as the
    // address the module built carried them.
    std::vector<std::pair<std::int64_t, std::int64_t>> catch_ups() const;
    // Stream requests of a channel's live clip so far ("red", "green", "blue").
    int live_requests(const std::string& colour) const;

private:
    LiveWorld();
    struct Servers;
    std::unique_ptr<Servers> servers_;
};

} // namespace nortavine::desktop::e2e
