// What the player writes to the log about text that comes from outside (libmpv's own lines,
// refused addresses): addresses cut as the log cuts them, characters that could forge or hide a
// line escaped, and the whole bounded, so that a huge or hostile address cannot flood the log.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace nortavine::media_player {

// The longest text a line of the player's log carries, in bytes.
inline constexpr std::size_t kLogTextLimit = 1024;

// `text` as log::sanitize writes it (addresses cut, control characters (C0, DEL, C1), the
// bidirectional controls and bytes that are not UTF-8 escaped), with every control as \xNN (a
// line end too) and cut between characters to at most `limit` bytes, ending in "…" when it was cut.
std::string loggable_text(std::string_view text, std::size_t limit = kLogTextLimit);

// `address` as a line of the player's log names it: its scheme and host only (log::address_for_log),
// however it is written and whatever it holds, then as `loggable_text` writes it.
std::string loggable_address(std::string_view address, std::size_t limit = kLogTextLimit);

// `text` with every occurrence of one of `addresses` reduced to its scheme and host
// (log::address_for_log). libmpv writes the addresses it was given as they are, spaces and
// percent-escapes included: found by their exact text, they are cut at their real end, where the
// log's own cutting would stop at the first space. Empty addresses are passed over.
std::string without_given_addresses(std::string_view text, std::span<const std::string> addresses);

} // namespace nortavine::media_player
