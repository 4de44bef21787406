#include "log_text.hpp"

#include "nortavine/log/log.hpp"

#include <algorithm>
#include <vector>

namespace nortavine::media_player {
namespace {

// Where `needle` occurs in `text`, each occurrence after the end of the one before, found in one
// pass over `text` (Knuth, Morris and Pratt): an address that repeats its own start, in a line
// that holds a near copy of it, costs no more than any other.
std::vector<std::size_t> occurrences(std::string_view text, std::string_view needle) {
    std::vector<std::size_t> found;
    if (needle.empty() || needle.size() > text.size()) return found;
    // Most lines hold none of the addresses: a short start of it is looked for first.
    const std::size_t first = text.find(needle.substr(0, std::min<std::size_t>(needle.size(), 16)));
    if (first == std::string_view::npos) return found;
    // For each length of a matched start, the longest shorter start that also ends it.
    std::vector<std::size_t> fallback(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k]) k = fallback[k - 1];
        if (needle[i] == needle[k]) ++k;
        fallback[i] = k;
    }
    for (std::size_t i = first, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != needle[k]) k = fallback[k - 1];
        if (text[i] == needle[k]) ++k;
        if (k == needle.size()) {
            found.push_back(i + 1 - k);
            k = 0;
        }
    }
    return found;
}

} // namespace

std::string loggable_text(std::string_view text, std::size_t limit) {
    // Past this much, the rest of a text can never reach the line: it is not looked at.
    constexpr std::size_t kReadLimit = 64 * 1024;
    return log::sanitize(text, {.max_bytes = limit, .read_bytes = kReadLimit, .named_escapes = false});
}

std::string loggable_address(std::string_view address, std::size_t limit) {
    return loggable_text(log::address_for_log(address), limit);
}

std::string without_given_addresses(std::string_view text, std::span<const std::string> addresses) {
    // The longest first: an address that holds another is cut whole.
    std::vector<std::string_view> longest_first(addresses.begin(), addresses.end());
    std::ranges::stable_sort(longest_first, [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string out(text);
    for (const std::string_view address : longest_first) {
        const std::vector<std::size_t> found = occurrences(out, address);
        if (found.empty()) continue;
        const std::string cut = log::address_for_log(address);
        std::string next;
        next.reserve(out.size());
        std::size_t copied = 0;
        for (const std::size_t at : found) {
            next.append(out, copied, at - copied);
            next += cut;
            copied = at + address.size();
        }
        next.append(out, copied);
        out = std::move(next);
    }
    return out;
}

} // namespace nortavine::media_player
