#include "nortavine/text/shown_text.hpp"

#include "nortavine/text/scan.hpp"

namespace nortavine {

std::string shown_text(std::string_view text, std::size_t limit) {
    constexpr std::string_view kEllipsis = "\u2026";
    if (limit == 0) return {};
    // The byte offset after `limit - 1` characters, and whether more than `limit` follow.
    std::size_t at = 0;
    std::size_t cut = 0;
    for (std::size_t count = 0; at < text.size(); ++count) {
        if (count == limit) return std::string(text.substr(0, cut)) + std::string(kEllipsis);
        if (count == limit - 1) cut = at;
        next_scalar(text, at);
    }
    return std::string(text);
}

} // namespace nortavine
