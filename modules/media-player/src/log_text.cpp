#include "log_text.hpp"

#include "nortavine/log/log.hpp"

namespace nortavine::media_player {

std::string loggable_text(std::string_view text, std::size_t limit) {
    // Past this much, the rest of a text can never reach the line: it is not looked at.
    constexpr std::size_t kReadLimit = 64 * 1024;
    return log::sanitize(text, {.max_bytes = limit, .read_bytes = kReadLimit, .named_escapes = false});
}

} // namespace nortavine::media_player
