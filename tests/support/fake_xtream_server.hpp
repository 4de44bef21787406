// An Xtream Codes IPTV provider on 127.0.0.1 that a test can connect Live TV to, browse, open
// the guide of and play from: for tests of whatever keeps what the live-tv module hands out
// (library, progress, the player, the picture loader).
//
// - The player API (/player_api.php) answers only the user name kUserName with the password
//   kPassword, given as the module asks (username=...&password=...[&action=...]): the server
//   info (its clock at kNow), the category "News" (id 3) and two channels: CNN (stream 7, guide
//   id cnn.us, three days of catch-up) whose logo address carries the password, and BBC
//   (stream 8, guide id bbc.us) whose logo is kLogoPath on this server, served as kLogoBytes.
// - /xmltv.php with the same credentials has "News hour" on CNN around kNow.
// - An extra guide at extra_guide_link(): this server's /epg.xml with the token kGuideToken in
//   its query and the user name and password in its user part; it has "Evening news" on BBC
//   around kNow.
// - The live streams of both channels (/live/<user>/<password>/<stream>.ts) are served as
//   kStreamBytes; any other credentials get a 404.
// secrets() lists the user name, the password and the guide token, to search files and records for.
#pragma once

#include "scripted_server.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {

class FakeXtreamServer : public ScriptedServer {
public:
    static constexpr std::string_view kUserName = "XtUser-q7v3";
    static constexpr std::string_view kPassword = "XtPass-m4k8";
    static constexpr std::string_view kGuideToken = "XtGuideTok-r2w6";
    static constexpr std::int64_t kNow = 1'700'000'000; // 2023-11-14 22:13:20 UTC
    static constexpr std::string_view kLogoPath = "/logos/bbc.png";
    static constexpr std::string_view kLogoBytes = "\x89PNG a logo";
    static constexpr std::string_view kStreamBytes = "\x47\x40\x00\x10 a live stream";

    FakeXtreamServer() : ScriptedServer(8) {
        const std::string api = "GET /player_api.php?" + credentials();
        serve(api, R"({"user_info":{"auth":1},"server_info":{"time_now":"2023-11-14 22:13:20","timestamp_now":1700000000}})");
        serve(api + "&action=get_live_categories", R"([{"category_id":"3","category_name":"News"}])");
        serve(api + "&action=get_live_streams",
              R"([{"stream_id":7,"name":"CNN","category_id":"3","epg_channel_id":"cnn.us","tv_archive":1,)"
              R"("tv_archive_duration":"3","stream_icon":")" + address() + "/logos/cnn.png?password=" +
                  std::string(kPassword) + R"("},)"
                  R"({"stream_id":8,"name":"BBC","category_id":"3","epg_channel_id":"bbc.us","stream_icon":")" +
                  address() + std::string(kLogoPath) + R"("}])");
        serve("GET /xmltv.php?" + credentials(),
              ScriptedReply{200, guide("cnn.us", "CNN", "News hour"), "application/xml"});
        serve("GET /epg.xml?token=" + std::string(kGuideToken),
              ScriptedReply{200, guide("bbc.us", "BBC", "Evening news"), "application/xml"});
        serve("GET " + std::string(kLogoPath), ScriptedReply{200, std::string(kLogoBytes), "image/png"});
        for (const char* stream : {"7", "8"})
            serve("GET " + stream_path(stream), ScriptedReply{200, std::string(kStreamBytes), "video/mp2t"});
    }

    // The path of a channel's live stream with this provider's credentials in it.
    static std::string stream_path(std::string_view stream) {
        return "/live/" + std::string(kUserName) + "/" + std::string(kPassword) + "/" + std::string(stream) + ".ts";
    }

    // The extra guide's link as the household types it on the card.
    std::string extra_guide_link() const {
        return "http://" + std::string(kUserName) + ":" + std::string(kPassword) + "@" + address().substr(7) +
               "/epg.xml?token=" + std::string(kGuideToken);
    }

    static std::vector<std::string> secrets() {
        return {std::string(kUserName), std::string(kPassword), std::string(kGuideToken)};
    }

private:
    static std::string credentials() {
        return "username=" + std::string(kUserName) + "&password=" + std::string(kPassword);
    }
    // The channel `id` named `name`, with one programme from an hour before kNow to an hour after it.
    static std::string guide(std::string_view id, std::string_view name, std::string_view title) {
        return R"(<tv><channel id=")" + std::string(id) + R"("><display-name>)" + std::string(name) +
               R"(</display-name></channel><programme start="20231114211320 +0000" stop="20231114231320 +0000" )"
               R"(channel=")" + std::string(id) + R"("><title>)" + std::string(title) + "</title></programme></tv>";
    }
};

} // namespace nortavine::testing_support
