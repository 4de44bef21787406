// A Plex on 127.0.0.1 that a test can sign in to, browse, play from and mark watched on: for
// this module's tests and for tests of whatever keeps what the module hands out (library,
// progress, downloads, the player, the picture loader).
//
// One scripted server plays both the Plex account service and the one media server:
// - PIN sign-in: POST /api/v2/pins creates PIN 7 with the code "CODE"; its poll
//   (/api/v2/pins/7) answers the account token at once; /api/v2/resources lists one server,
//   "Den", with the machine identifier kServerId and the token kServerToken, whose only
//   connection is this server; GET /identity answers its probe. Point the module's
//   `account_address` at address() and give it a FakeSignInClock that moves time, and Connect
//   completes without waiting.
// - /library/sections: the movie section "Films" (key 1) and the show section "Series" (key 2);
//   /library/sections/1/all lists The Matrix (tt0133093, ratingKey 42, poster kMovieThumb);
//   /library/sections/2/all lists Thrones (tt0944947, ratingKey 50); /library/all (the search)
//   finds both; /library/metadata/42 has the file kMoviePart; /library/metadata/50/allLeaves
//   has season 2 episode 5 (ratingKey 525) with the file kEpisodePart; /:/scrobble answers.
// - The Matrix's poster (as the module asks for it) and both files are served, kPictureBytes
//   and kFileBytes, only when the address carries X-Plex-Token=kServerToken as its last query
//   value; without it they answer 401. The JSON routes answer whatever token comes: look at the
//   X-Plex-Token header of requests() to see what was sent.
// secrets() lists every secret the server hands out, to search files and records for.
#pragma once

#include "credentialed_server.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::plex_testing {

class FakePlexServer : public testing_support::CredentialedServer {
public:
    static constexpr std::string_view kAccountToken = "PlexAccountTok3n-a1b2";
    static constexpr std::string_view kServerToken = "PlexServerTok3n-c3d4";
    static constexpr std::string_view kServerId = "5f1e9c2ad0b84e3f9a6c7b1d2e3f4a5b6c7d8e9f";
    static constexpr std::string_view kServerName = "Den";
    static constexpr std::string_view kMovieImdb = "tt0133093";
    static constexpr std::string_view kMovieTitle = "The Matrix";
    static constexpr std::string_view kSeriesImdb = "tt0944947";
    static constexpr std::string_view kSeriesTitle = "Thrones";
    static constexpr std::string_view kMovieThumb = "/library/metadata/42/thumb/1700000000";
    static constexpr std::string_view kMoviePart = "/library/parts/7/file.mkv";
    static constexpr std::string_view kEpisodePart = "/library/parts/525/file.mkv";

    FakePlexServer() {
        serve("POST /api/v2/pins", R"({"id":7,"code":"CODE"})", 201);
        serve("/api/v2/pins/7", R"({"id":7,"authToken":")" + std::string(kAccountToken) + R"("})");
        serve("/api/v2/resources", resources({address()}));
        serve("/identity", R"({"MediaContainer":{"machineIdentifier":")" + std::string(kServerId) + R"("}})");
        serve("/library/sections", R"({"MediaContainer":{"Directory":[{"type":"movie","key":"1","title":"Films"},)"
                                   R"({"type":"show","key":"2","title":"Series"}]}})");
        serve("/library/sections/1/all", listing({movie_entry()}, 1));
        serve("/library/sections/2/all", listing({series_entry()}, 1));
        serve("/library/all", listing({movie_entry(), series_entry()}, 2));
        serve("/library/metadata/42", listing({R"({"ratingKey":"42","type":"movie","Media":[{"Part":[{"key":")" +
                                               std::string(kMoviePart) + R"("}]}]})"},
                                              1));
        serve("/library/metadata/50/allLeaves",
              listing({R"({"ratingKey":"525","type":"episode","parentIndex":2,"index":5,"Media":[{"Part":[{"key":")" +
                       std::string(kEpisodePart) + R"("}]}]})"},
                      1));
        serve("/:/scrobble", "{}");
        guard(poster_path(kMovieThumb), kPictureBytes, "image/jpeg");
        guard(kMoviePart, kFileBytes, "video/x-matroska");
        guard(kEpisodePart, kFileBytes, "video/x-matroska");
    }

    // A resource list of the one server whose connections are `uris`, in this order.
    static std::string resources(const std::vector<std::string>& uris) {
        std::string list;
        for (const auto& uri : uris) list += (list.empty() ? "" : ",") + (R"({"uri":")" + uri + R"("})");
        return R"([{"provides":"server","clientIdentifier":")" + std::string(kServerId) + R"(","name":")" +
               std::string(kServerName) + R"(","accessToken":")" + std::string(kServerToken) +
               R"(","connections":[)" + list + "]}]";
    }

    // The path and query of the 300x450 poster of `thumb` as the module asks for it.
    static std::string poster_path(std::string_view thumb) {
        std::string encoded;
        for (const char c : thumb) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
        return "/photo/:/transcode?width=300&height=450&url=" + encoded;
    }

    static std::vector<std::string> secrets() { return {std::string(kAccountToken), std::string(kServerToken)}; }

private:
    static std::string movie_entry() {
        return R"({"type":"movie","title":")" + std::string(kMovieTitle) + R"(","year":1999,"ratingKey":"42",)"
               R"("thumb":")" + std::string(kMovieThumb) + R"(","Guid":[{"id":"imdb://)" + std::string(kMovieImdb) +
               R"("},{"id":"tmdb://603"}]})";
    }
    static std::string series_entry() {
        return R"({"type":"show","title":")" + std::string(kSeriesTitle) + R"(","year":2011,"ratingKey":"50",)"
               R"("Guid":[{"id":"imdb://)" + std::string(kSeriesImdb) + R"("}]})";
    }
    static std::string listing(const std::vector<std::string>& entries, int total) {
        std::string list;
        for (const auto& entry : entries) list += (list.empty() ? "" : ",") + entry;
        return R"({"MediaContainer":{"totalSize":)" + std::to_string(total) + R"(,"Metadata":[)" + list + "]}}";
    }
    // `target` (a path, perhaps with a query) answers `bytes` only with the server token last.
    void guard(std::string_view target, std::string_view bytes, std::string type) {
        serve_only_with(target, "X-Plex-Token=" + std::string(kServerToken), bytes, std::move(type));
    }
};

} // namespace nortavine::plex_testing
