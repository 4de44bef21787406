/*
 * Turns titles, episodes, addresses and ids into the text forms that downloads are stored and
 * shown under, and reads those forms back. Nothing here keeps state, but several functions are
 * pairs whose formats must change together: display_title with series_title_of, episode_text with
 * read_episode_text, download_reference with read_download_reference. Text that does not fit its
 * form comes back as an empty optional, and the caller decides what that means. The path rules
 * work on the text alone; links on the disk are own_download_file's concern.
 */
#include "application/naming.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/text/ascii.hpp"
#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>

namespace nortavine::downloads {

std::string episode_text(const std::optional<EpisodeRef>& episode) {
    if (!episode) return {};
    return fmt::format("{}:{}", episode->season, episode->episode);
}

std::string display_title(std::string_view title, const std::optional<EpisodeRef>& episode) {
    if (!episode) return std::string(title);
    return fmt::format("{} S{:02}E{:02}", title, episode->season, episode->episode);
}

std::optional<std::string> series_title_of(std::string_view stored, int season, int episode) {
    // The suffix must match display_title's format exactly. Two digits are a minimum width, so
    // season 1, episode 120 looks for " S01E120".
    const std::string suffix = fmt::format(" S{:02}E{:02}", season, episode);
    if (!stored.ends_with(suffix)) return std::nullopt;
    return std::string(stored.substr(0, stored.size() - suffix.size()));
}

std::string shown_title(std::string_view stored, std::string_view episode) {
    const auto numbers = read_episode_text(episode);
    if (!numbers) return std::string(stored);
    std::optional<std::string> shown = series_title_of(stored, numbers->first, numbers->second);
    if (!shown) return std::string(stored);
    // "Show S01E05" with "1:5" is stripped to "Show" and gets its space back here; a title that
    // was nothing but the suffix gets no leading space.
    if (!shown->empty()) *shown += ' ';
    return *shown + episode_numbers(numbers->first, numbers->second);
}

std::string file_stem(std::string_view display) {
    std::string kept;
    kept.reserve(display.size());
    for (std::size_t at = 0; at < display.size();) {
        const std::size_t start = at;
        // next_scalar moves `at` past the character, so the bytes from `start` to `at` are that
        // character as stored. "Heat: 2" becomes "Heat_ 2".
        const char32_t c = next_scalar(display, at);
        // U+FFFD stands for ill-formed bytes too; it is no letter, so they never pass.
        if (c == U'-' || c == U' ' || is_alphabetic_or_numeric(c))
            kept.append(display.substr(start, at - start));
        else
            kept.push_back('_');
    }
    const auto first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return "video";
    const auto last = kept.find_last_not_of(' ');
    std::string_view stem = std::string_view(kept).substr(first, last - first + 1);
    if (stem.size() > kMaxStemBytes) {
        // Every byte kept is part of well-formed UTF-8: back up over continuation bytes to the
        // start of the character that does not fit.
        std::size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem = stem.substr(0, cut);
    }
    return std::string(stem);
}

std::string_view file_extension(std::string_view url) {
    static constexpr std::array<std::string_view, 7> kExtensions{"mkv", "mp4", "m4v", "avi", "mov", "webm", "ts"};
    // Without a query or fragment the search gives npos, and substr then takes the whole address.
    const std::string path = ascii_lower(url.substr(0, url.find_first_of("?#")));
    for (std::string_view extension : kExtensions) {
        // The size test keeps the index of the dot check in range. The dot is needed because a
        // path ending in "parts" also ends with "ts". The view returned points at the static
        // table, not at `path`, so it outlives this call.
        if (path.size() > extension.size() && path.ends_with(extension) &&
            path[path.size() - extension.size() - 1] == '.')
            return extension;
    }
    return kExtensions[0];
}

bool is_web_address(std::string_view url) {
    const std::string lowered = ascii_lower(url.substr(0, 8));
    return lowered.starts_with("http://") || lowered.starts_with("https://");
}

bool is_downloadable_address(std::string_view url) {
    // Tested first, so that a finished download's reference is refused whatever
    // address_access_name makes of it.
    if (is_download_reference(url)) return false;
    return is_web_address(url) || address_access_name(url).has_value();
}

std::string source_key(const SourceEntry& source) {
    if (!source.offered_by.empty()) return {};
    // The last '#' is the one before the position, so an address that holds a '#' itself is still
    // split correctly.
    const auto mark = source.key.rfind('#');
    if (mark == std::string::npos) return {};
    const std::string_view addon = std::string_view(source.key).substr(0, mark);
    const std::string_view position = std::string_view(source.key).substr(mark + 1);
    if (!is_web_address(addon) || position.empty() ||
        position.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    // An add-on's stream without a name shows the add-on's name alone.
    if (source.name == source.provider && source.title.empty()) return {};
    // The position is left out, so a stream keeps its key when the add-on lists it in another
    // place. The line breaks hold the parts apart: name "ab" with title "c" differs from "a" with
    // "bc".
    return stable_text_key(fmt::format("{}\n{}\n{}", addon, source.name, source.title));
}

std::string download_reference(const AccountId& account, std::int64_t id) {
    return fmt::format("download://{}/{}", fmt_account_id(account), id);
}

namespace {

// Plain decimal digits (no sign, no space) within range.
template <class Number>
std::optional<Number> plain_number(std::string_view digits) {
    // The largest signed 64-bit number has 19 digits. Leading zeros count towards the limit too.
    if (digits.empty() || digits.size() > 19) return std::nullopt;
    Number value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const Number digit = static_cast<Number>(c - '0');
        // Tested before multiplying, so that the value never wraps. For 32 bits the limit is
        // 4294967295: after 429496729 a 5 still passes, while a 6 lowers the bound to 429496728
        // and is refused.
        if (value > (std::numeric_limits<Number>::max() - digit) / 10) return std::nullopt;
        value = static_cast<Number>(value * 10 + digit);
    }
    return value;
}

} // namespace

std::optional<DownloadReference> read_download_reference(std::string_view reference) {
    const auto read = read_address_reference(reference, "download://");
    if (!read || !parse_account_id(read->owner)) return std::nullopt;
    // Skips the slash that download_reference writes between the account and the id.
    const auto id = plain_number<std::int64_t>(std::string_view(read->path).substr(1));
    if (!id) return std::nullopt;
    return DownloadReference{read->owner, *id};
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_episode_text(std::string_view text) {
    // Splits at the first colon; in "2:5:1" the rest, "5:1", is then refused by plain_number, as
    // is the empty half of "2:".
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto season = plain_number<std::uint32_t>(text.substr(0, colon));
    const auto episode = plain_number<std::uint32_t>(text.substr(colon + 1));
    if (!season || !episode) return std::nullopt;
    return std::pair(*season, *episode);
}

std::string numbered_stem(std::string_view stem, unsigned number) {
    if (number <= 1) return std::string(stem);
    return fmt::format("{} ({})", stem, number);
}

std::filesystem::path temporary_path(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    // "Heat (2).mkv" gives "Heat (2).part". Names that differ in their extension alone share one
    // temporary file.
    temporary.replace_extension("part");
    return temporary;
}

bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    if (folder.empty() || path.empty()) return false;
    // Comparing components tells neighbours apart where a text prefix would not: from "/d/a",
    // "/d/a/x.mkv" is "x.mkv" and inside, while "/d/ab/x.mkv" is "../ab/x.mkv" and outside. The
    // folder itself gives ".", and an absolute path against a relative one gives an empty result;
    // both count as outside.
    const auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    if (relative.empty() || relative == ".") return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

std::string path_text(const std::filesystem::path& path) { return decode_utf8_lossy(path.string()); }

} // namespace nortavine::downloads
