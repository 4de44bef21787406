// What the player writes to the log about text that comes from outside (libmpv's own lines,
// refused addresses): addresses cut as the log cuts them, characters that could forge or hide a
// line escaped, and the whole bounded, so that a huge or hostile address cannot flood the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nortavine::media_player {

// The longest text a line of the player's log carries, in bytes.
inline constexpr std::size_t kLogTextLimit = 1024;

// `text` as log::sanitize writes it (addresses cut, control characters (C0, DEL, C1), the
// bidirectional controls and bytes that are not UTF-8 escaped), with every control as \xNN (a
// line end too) and cut between characters to at most `limit` bytes, ending in "…" when it was cut.
std::string loggable_text(std::string_view text, std::size_t limit = kLogTextLimit);

} // namespace nortavine::media_player
