// The skip-intro module: where an episode's intro, recap and closing credits lie, from IntroDB
// or, for anime, from AniSkip through an anime id mapping service (SkipSegments@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

// The services' addresses (scheme and host, optionally a port and a path prefix). Each one not
// given here comes from its environment variable when that is set and not empty
// (NORTAVINE_INTRODB_URL, NORTAVINE_ANIME_MAPPING_URL, NORTAVINE_ANISKIP_URL), else from the
// public default.
struct SkipIntroOptions {
    std::optional<std::string> introdb_url;       // default https://api.introdb.app
    std::optional<std::string> anime_mapping_url; // default https://arm.haglund.dev
    std::optional<std::string> aniskip_url;       // default https://api.aniskip.com
};

std::unique_ptr<Module> new_skip_intro_module(SkipIntroOptions options = {});

} // namespace nortavine
