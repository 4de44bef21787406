// A Jellyfin or Emby server on 127.0.0.1 that a test can sign in to, browse, play from and mark
// played on: for this module's tests and for tests of whatever keeps what the module hands out
// (library, progress, downloads, the player, the picture loader).
//
// - Sign-in: POST /Users/AuthenticateByName answers the token kToken for the user kUserId
//   named "Anna", whatever the body (look at requests() for the name and password sent; the
//   card's form for it is form(address(), kUserName, kPassword)); GET /System/Info/Public names
//   the server "Den"; POST /Sessions/Logout answers 204.
// - GET /Users/u1/Views: the movie library "Films" (id "lib") and the series library "Shows"
//   (id "shows"). GET /Users/u1/Items, whatever its query (pages and searches alike), lists Heat
//   (tt0113277, item m1, primary image tag "t1") and The Show (TMDB 1396, item s1); GET
//   /Shows/s1/Episodes lists episode 5 (item e25) whatever season is asked for; POST
//   /Users/u1/PlayedItems/m1 and .../e25 answer.
// - Heat's poster (as the module asks for it) and the files of m1 and e25 are served,
//   kPictureBytes and kFileBytes, only when the address carries api_key=kToken as its last
//   query value; without it they answer 401. The JSON routes answer whatever authorization
//   comes: look at the Authorization header of requests() to see what was sent.
// secrets() lists the token and the password, to search files and records for.
#pragma once

#include "credentialed_server.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::media_server_testing {

class FakeJellyfinServer : public testing_support::CredentialedServer {
public:
    static constexpr std::string_view kToken = "JellyTok3n-e5f6a7";
    static constexpr std::string_view kUserName = "anna";
    static constexpr std::string_view kPassword = "Pa55-word-jf9";
    static constexpr std::string_view kServerName = "Den";
    static constexpr std::string_view kMovieImdb = "tt0113277";
    static constexpr std::string_view kMovieTitle = "Heat";
    static constexpr std::string_view kSeriesTmdb = "1396";
    static constexpr std::string_view kSeriesTitle = "The Show";
    static constexpr std::string_view kPosterPath = "/Items/m1/Images/Primary?maxHeight=450&tag=t1";
    static constexpr std::string_view kMovieStream = "/Videos/m1/stream?static=true";
    static constexpr std::string_view kEpisodeStream = "/Videos/e25/stream?static=true";

    FakeJellyfinServer() {
        serve("POST /Users/AuthenticateByName",
             R"({"AccessToken":")" + std::string(kToken) + R"(","User":{"Id":"u1","Name":"Anna"}})");
        serve("GET /System/Info/Public", R"({"ServerName":")" + std::string(kServerName) + R"(","Id":"4c2f0e"})");
        serve("POST /Sessions/Logout", testing_support::ScriptedReply{204, "", ""});
        serve("GET /Users/u1/Views", R"({"Items":[{"Id":"lib","Name":"Films","CollectionType":"movies"},)"
                                    R"({"Id":"shows","Name":"Shows","CollectionType":"tvshows"}]})");
        serve("GET /Users/u1/Items",
             R"({"Items":[{"Id":"m1","Type":"Movie","Name":")" + std::string(kMovieTitle) +
                 R"(","ProductionYear":1995,"ProviderIds":{"Imdb":")" + std::string(kMovieImdb) +
                 R"("},"ImageTags":{"Primary":"t1"}},{"Id":"s1","Type":"Series","Name":")" +
                 std::string(kSeriesTitle) + R"(","ProviderIds":{"Tmdb":")" + std::string(kSeriesTmdb) +
                 R"("}}],"TotalRecordCount":2})");
        serve("GET /Shows/s1/Episodes", R"({"Items":[{"Id":"e24","IndexNumber":4},{"Id":"e25","IndexNumber":5}]})");
        serve("POST /Users/u1/PlayedItems/m1", R"({"Played":true})");
        serve("POST /Users/u1/PlayedItems/e25", R"({"Played":true})");
        guard(kPosterPath, kPictureBytes, "image/jpeg");
        guard(kMovieStream, kFileBytes, "video/x-matroska");
        guard(kEpisodeStream, kFileBytes, "video/x-matroska");
    }

    static std::vector<std::string> secrets() { return {std::string(kToken), std::string(kPassword)}; }

private:
    // `target` (a path and query) answers `bytes` only with the token as api_key, last.
    void guard(std::string_view target, std::string_view bytes, std::string type) {
        serve_only_with(target, "api_key=" + std::string(kToken), bytes, std::move(type));
    }
};

} // namespace nortavine::media_server_testing
