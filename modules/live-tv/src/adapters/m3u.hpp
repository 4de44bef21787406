// The extended M3U playlist reader: one pass over the lines into the provider's channels and
// the guide address the header announces. Nothing in the text is an error; what cannot be
// used is skipped.
#pragma once

#include "application/records.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace nortavine::live_tv {

PlaylistContent read_m3u_playlist(std::string_view text);

// The value of name="..." in the directive: the first occurrence, up to the next double quote;
// none when unclosed or empty.
std::optional<std::string_view> m3u_attribute(std::string_view directive, std::string_view name);

} // namespace nortavine::live_tv
