#include "adapters/m3u.hpp"

#include "application/countries.hpp"
#include "nortavine/text/unicode.hpp"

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

std::optional<CatchUp> read_catch_up(std::string_view entry) {
    auto days_text = m3u_attribute(entry, "catchup-days");
    if (!days_text) days_text = m3u_attribute(entry, "timeshift");
    if (!days_text) return std::nullopt;
    auto days = parse_unsigned32(*days_text);
    if (!days || *days == 0) return std::nullopt;
    const auto mode_text = m3u_attribute(entry, "catchup");
    const std::string mode = mode_text ? ascii_lower_copy(*mode_text) : std::string("default");
    std::optional<std::string> source;
    if (auto raw = m3u_attribute(entry, "catchup-source")) source = replace_all(std::string(*raw), "&amp;", "&");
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

bool is_web_address(std::string_view text) { return text.size() >= 4 && text.starts_with("http"); }

Channel read_channel(std::string_view entry, std::string_view address) {
    Channel channel;
    channel.id = m3u_channel_id(address);
    if (auto comma = entry.rfind(','); comma != std::string_view::npos) {
        channel.name = std::string(trim_unicode_white_space(entry.substr(comma + 1)));
    }
    if (channel.name.empty()) channel.name = "Channel";
    if (auto group = m3u_attribute(entry, "group-title")) channel.group = std::string(*group);
    channel.url = std::string(address);
    if (auto logo = m3u_attribute(entry, "tvg-logo"); logo && is_web_address(*logo)) channel.logo = std::string(*logo);
    if (auto guide = m3u_attribute(entry, "tvg-id")) channel.guide_id = std::string(*guide);
    channel.country = detect_country(m3u_attribute(entry, "tvg-country"), channel.guide_id, channel.group, channel.name);
    channel.catch_up = read_catch_up(entry);
    if (auto number = m3u_attribute(entry, "tvg-chno")) channel.number = parse_unsigned32(*number);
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
    std::optional<std::string_view> pending;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = next;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode_white_space(line);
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
        } else if (line.front() == '#') {
            continue;
        } else if (pending && (line.starts_with("http://") || line.starts_with("https://"))) {
            content.channels.push_back(read_channel(*pending, line));
            pending.reset();
        } else {
            pending.reset();
        }
    }
    return content;
}

} // namespace nortavine::live_tv
