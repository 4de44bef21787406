// The part that fakes of media servers share (Plex, Jellyfin, Emby): a scripted server on
// 127.0.0.1 whose pictures and files answer only when the address carries the server's
// credential as its last query value, and whatever else is refused with 401. A fake adds its own
// routes; the JSON routes answer whatever credential comes (look at requests() to see it).
#pragma once

#include "scripted_server.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace nortavine::testing_support {

class CredentialedServer : public ScriptedServer {
public:
    static constexpr std::string_view kPictureBytes = "\xFF\xD8\xFF\xE0 a poster";
    static constexpr std::string_view kFileBytes = "\x1A\x45\xDF\xA3 a film";

    CredentialedServer() : ScriptedServer(8) {}

protected:
    // GET `target` (a path, perhaps with a query) followed by `credential` ("name=value") as the
    // last query value answers `bytes`; the path without it answers 401, whatever the method.
    void serve_only_with(std::string_view target, std::string_view credential, std::string_view bytes,
                         std::string type) {
        const char separator = target.find('?') == std::string_view::npos ? '?' : '&';
        serve("GET " + std::string(target) + separator + std::string(credential),
              ScriptedReply{200, std::string(bytes), std::move(type)});
        serve(std::string(target.substr(0, target.find('?'))), R"({"error":"unauthorized"})", 401);
    }
};

} // namespace nortavine::testing_support
