#include "adapters/m3u.hpp"

#include "application/countries.hpp"
#include "nortavine/text/unicode.hpp"

#include <array>

namespace nortavine::live_tv {

namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string ascii_lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool is_web_address(std::string_view text) { return text.size() >= 4 && text.starts_with("http"); }

// The attributes a channel reads, found in one pass over the entry: the value of the first
// name="..." of each, exactly as m3u_attribute finds it.
struct EntryAttributes {
    static constexpr std::array<std::string_view, 9> kNames{"group-title", "tvg-logo", "tvg-id", "tvg-country",
                                                            "tvg-chno", "catchup-days", "timeshift", "catchup",
                                                            "catchup-source"};
    std::array<std::optional<std::string_view>, 9> values;
    std::array<bool, 9> seen{};

    explicit EntryAttributes(std::string_view entry) {
        std::size_t at = 0;
        while ((at = entry.find("=\"", at)) != std::string_view::npos) {
            const std::string_view before = entry.substr(0, at);
            for (std::size_t i = 0; i < kNames.size(); ++i) {
                if (seen[i] || !before.ends_with(kNames[i])) continue;
                seen[i] = true;
                const std::size_t begin = at + 2;
                const std::size_t end = entry.find('"', begin);
                if (end != std::string_view::npos && end > begin) values[i] = entry.substr(begin, end - begin);
            }
            at += 2;
        }
    }
    std::optional<std::string_view> operator[](std::size_t i) const { return values[i]; }
};

enum : std::size_t { kGroup, kLogo, kGuide, kCountry, kNumber, kDays, kTimeshift, kMode, kSource };

std::optional<CatchUp> read_catch_up(const EntryAttributes& attributes) {
    auto days_text = attributes[kDays];
    if (!days_text) days_text = attributes[kTimeshift];
    if (!days_text) return std::nullopt;
    auto days = parse_unsigned32(*days_text);
    if (!days || *days == 0) return std::nullopt;
    const auto mode_text = attributes[kMode];
    const std::string mode = mode_text ? ascii_lower_copy(*mode_text) : std::string("default");
    std::optional<std::string> source;
    if (auto raw = attributes[kSource]) source = replace_all(std::string(*raw), "&amp;", "&");
    if (mode == "default" || mode == "xc" || mode == "source" || mode == "xtream") {
        if (source) return TemplateCatchUp{std::move(*source), false, *days};
        return std::nullopt;
    }
    if (mode == "append") {
        if (source) return TemplateCatchUp{std::move(*source), true, *days};
        return ShiftCatchUp{*days};
    }
    if (mode == "shift") {
        if (source) return std::nullopt;
        return ShiftCatchUp{*days};
    }
    if (mode == "flussonic" || mode == "flussonic-ts" || mode == "flussonic-hls" || mode == "fs")
        return FlussonicCatchUp{*days};
    return std::nullopt;
}

Channel read_channel(std::string_view entry, std::string_view address, CountryDetector& countries) {
    const EntryAttributes attributes(entry);
    Channel channel;
    channel.id = m3u_channel_id(address);
    if (auto comma = entry.rfind(','); comma != std::string_view::npos) channel.name = std::string(trim_space(entry.substr(comma + 1)));
    if (channel.name.empty()) channel.name = "Channel";
    if (auto group = attributes[kGroup]) channel.group = std::string(*group);
    channel.url = std::string(address);
    if (auto logo = attributes[kLogo]; logo && is_web_address(*logo)) channel.logo = std::string(*logo);
    if (auto guide = attributes[kGuide]) channel.guide_id = std::string(*guide);
    channel.country = countries.detect(attributes[kCountry], channel.guide_id, channel.group, channel.name);
    channel.catch_up = read_catch_up(attributes);
    if (auto number = attributes[kNumber]) channel.number = parse_unsigned32(*number);
    return channel;
}

} // namespace

std::optional<std::string_view> m3u_attribute(std::string_view directive, std::string_view name) {
    std::size_t at = 0;
    while ((at = directive.find(name, at)) != std::string_view::npos) {
        const std::size_t after = at + name.size();
        if (directive.substr(after).starts_with("=\"")) {
            const std::size_t begin = after + 2;
            const std::size_t end = directive.find('"', begin);
            if (end == std::string_view::npos || end == begin) return std::nullopt;
            return directive.substr(begin, end - begin);
        }
        at = at + 1;
    }
    return std::nullopt;
}

PlaylistContent read_m3u_playlist(std::string_view text) {
    PlaylistContent content;
    // At most one channel per entry line: the list is sized once instead of growing (and
    // holding two copies of itself while it moves).
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = text.find("#EXTINF", at)) != std::string_view::npos; at += 7) ++entries;
    content.channels.reserve(entries);
    CountryDetector countries;
    std::string_view pending;
    bool has_pending = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = next;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_space(line);
        if (line.empty()) continue;
        if (line.starts_with("#EXTM3U")) {
            const std::string_view header = line.substr(7);
            auto guide = m3u_attribute(header, "url-tvg");
            if (!guide) guide = m3u_attribute(header, "x-tvg-url");
            content.guide_address.reset();
            if (guide) {
                std::string_view first = guide->substr(0, guide->find(','));
                if (is_web_address(first)) content.guide_address = std::string(first);
            }
        } else if (line.starts_with("#EXTINF")) {
            pending = line.substr(7);
            has_pending = true;
        } else if (line.front() == '#') {
            continue;
        } else if (has_pending && (line.starts_with("http://") || line.starts_with("https://"))) {
            content.channels.push_back(read_channel(pending, line, countries));
            has_pending = false;
        } else {
            has_pending = false;
        }
    }
    return content;
}

} // namespace nortavine::live_tv
