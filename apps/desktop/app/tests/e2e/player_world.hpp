// What the player's end-to-end test plays against, all on 127.0.0.1 and started once for the
// whole program: the clips ffmpeg makes (kept in the build folder from run to run), a server of
// those clips with range requests, a source add-on made with the official add-on SDK offering a
// movie and a series of two episodes whose streams are those clips, and a server shaped like
// IntroDB that gives the first episode an intro from 5 s to 15 s.
//
// httplib stays out of this header: the servers live in player_world.cpp.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace nortavine::desktop::e2e {

// The movie: 90 s, red until 40 s then blue, English and French audio, English subtitles.
inline constexpr const char* kMovieId = "tt7100001";
inline constexpr const char* kMovieTitle = "Red Before Blue";
// The series: two episodes of 30 s, the first green, the second yellow.
inline constexpr const char* kSeriesId = "tt7100002";
inline constexpr const char* kSeriesTitle = "Two Rooms";
// The first episode's intro, in seconds.
inline constexpr double kIntroStart = 5;
inline constexpr double kIntroEnd = 15;

class PlayerWorld {
public:
    // Makes the clips (in `clip_folder`, when they are not there yet) and starts the servers.
    static std::expected<std::unique_ptr<PlayerWorld>, std::string> start(const std::filesystem::path& clip_folder,
                                                                          const std::string& ffmpeg,
                                                                          const std::string& addon_script);
    ~PlayerWorld();
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    // The add-on's manifest: the built-in catalogue and the household's source add-on.
    std::string manifest_url() const;
    // The IntroDB-shaped server, also standing in for the anime id mapping and AniSkip (which
    // find nothing), so that no lookup leaves the machine.
    std::string segments_url() const;
    // The movie's clip as the add-on's streams address it.
    std::string movie_url() const;
    std::filesystem::path movie_file() const;
    // Segment lookups answered so far, and ranged requests of the clip server answered from past
    // a file's first byte (a seek in a file that was not read that far).
    int segment_lookups() const;
    int later_ranges() const;

private:
    PlayerWorld();
    struct Servers;
    std::unique_ptr<Servers> servers_;
};

} // namespace nortavine::desktop::e2e
