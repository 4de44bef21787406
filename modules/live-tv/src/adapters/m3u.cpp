/*
 * Turns M3U playlist text into a list of channels and the address of a programme guide.
 * M3uReader::feed cuts the incoming pieces into lines, keeping an unfinished line in carry_ until
 * its end arrives, and hands each to M3uReader::line. That method holds an #EXTINF entry as
 * pending until the next address line, when add_channel makes one channel of the two. finish()
 * must come last: it handles a final line without a line feed and moves the result out of the
 * reader. The two functions at the end drive a reader from a text or a file.
 */
#include "adapters/m3u.hpp"
#include "adapters/requests.hpp"

#include "application/countries.hpp"
#include "nortavine/text/unicode.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace nortavine::live_tv {

namespace {

// The search goes on behind the inserted text, so a result is not replaced again: "&amp;amp;"
// becomes "&amp;", not "&". `from` must not be empty, or the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string ascii_lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool is_web_address(std::string_view text) { return text.size() >= 4 && text.starts_with("http"); }

// The attributes a channel reads, found in one pass over the entry: the value of the first
// name="..." of each, exactly as m3u_attribute finds it. Each '="' is looked at once, and only
// the names that end in the byte before it are compared.
constexpr std::array<std::string_view, 9> kAttributeNames{"group-title", "tvg-logo", "tvg-id", "tvg-country",
                                                          "tvg-chno", "catchup-days", "timeshift", "catchup",
                                                          "catchup-source"};

// The values are views into the entry, so the entry's text must outlive this object.
struct EntryAttributes {
    std::array<std::optional<std::string_view>, kAttributeNames.size()> values;
    // Kept apart from `values` because the first occurrence decides even when it is empty or
    // unclosed: tvg-id="" followed by tvg-id="a" leaves tvg-id without a value.
    std::array<bool, kAttributeNames.size()> seen{};

    // Nothing is asked of the byte before the name, so x-tvg-id="a" also counts as tvg-id, just as
    // in m3u_attribute's search.
    static bool ends_with(std::string_view before, std::string_view name) {
        if (before.size() < name.size()) return false;
        const char* tail = before.data() + before.size() - name.size();
        for (std::size_t i = 0; i < name.size(); ++i)
            if (tail[i] != name[i]) return false;
        return true;
    }

    template <std::size_t I>
    void consider(std::string_view entry, std::size_t at) {
        if (seen[I] || !ends_with(entry.substr(0, at), kAttributeNames[I])) return;
        seen[I] = true;
        // `at` is the place of the '='. In tvg-id="bbc" it is 6, the value begins at 8, the
        // closing quote is at 11 and the length is 3.
        const std::size_t begin = at + 2;
        const void* end = begin < entry.size() ? std::memchr(entry.data() + begin, '"', entry.size() - begin) : nullptr;
        if (!end) return;
        const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - (entry.data() + begin));
        if (length > 0) values[I] = entry.substr(begin, length);
    }

    // Compares only the names that end in `last`; the choice is unrolled at compile time.
    template <std::size_t... I>
    void consider_ending_in(char last, std::string_view entry, std::size_t at, std::index_sequence<I...>) {
        ((last == kAttributeNames[I].back() ? consider<I>(entry, at) : void()), ...);
    }

    explicit EntryAttributes(std::string_view entry) {
        std::size_t at = 0;
        while (at + 1 < entry.size()) {
            // Stops one byte short of the end, so entry[at + 1] can be read for any '=' found.
            const void* eq = std::memchr(entry.data() + at, '=', entry.size() - at - 1);
            if (!eq) break;
            at = static_cast<std::size_t>(static_cast<const char*>(eq) - entry.data());
            if (entry[at + 1] != '"' || at == 0) {
                ++at;
                continue;
            }
            consider_ending_in(entry[at - 1], entry, at, std::make_index_sequence<kAttributeNames.size()>());
            // Steps over the '="' but not over the value, so a name="..." inside another value is
            // seen too, as m3u_attribute would see it.
            at += 2;
        }
    }
    std::optional<std::string_view> operator[](std::size_t i) const { return values[i]; }
};

// Indexes into kAttributeNames: the order of the two must stay the same.
enum : std::size_t { kGroup, kLogo, kGuide, kCountry, kNumber, kDays, kTimeshift, kMode, kSource };

std::optional<CatchUp> read_catch_up(const EntryAttributes& attributes) {
    auto days_text = attributes[kDays];
    if (!days_text) days_text = attributes[kTimeshift];
    if (!days_text) return std::nullopt;
    // timeshift stands in only when catchup-days has no value; a catchup-days that does not parse
    // ends here without trying it. Zero days also means no catch-up.
    auto days = parse_unsigned32(*days_text);
    if (!days || *days == 0) return std::nullopt;
    const auto mode_text = attributes[kMode];
    // A missing mode counts as "default", which needs a source to give any catch-up.
    const std::string mode = mode_text ? ascii_lower_copy(*mode_text) : std::string("default");
    std::optional<std::string> source;
    if (auto raw = attributes[kSource]) {
        if (raw->size() > kMaxChannelAddress) return std::nullopt; // no address a provider means
        source = replace_all(std::string(*raw), "&amp;", "&");
    }
    if (mode == "default" || mode == "xc" || mode == "source" || mode == "xtream") {
        if (source) return TemplateCatchUp{std::move(*source), false, *days};
        return std::nullopt;
    }
    if (mode == "append") {
        // The flag tells this template from the one above, where it is false. Without a source,
        // append falls back to shifting: catchup="append" with catchup-days="7" gives
        // ShiftCatchUp{7}.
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

void add_channel(ChannelList& channels, std::string_view entry, std::string_view address, CountryDetector& countries,
                 ChannelScratch& scratch) {
    if (channels.size() >= kMaxProviderChannels) return;
    const EntryAttributes attributes(entry);
    ChannelFields fields;
    // Cutting at the last comma passes over commas inside attribute values: group-title="A,
    // B",News gives "News".
    if (auto comma = entry.rfind(','); comma != std::string_view::npos) fields.name = trim_space(entry.substr(comma + 1));
    if (fields.name.empty()) fields.name = "Channel";
    if (auto group = attributes[kGroup]) fields.group = *group;
    fields.url = address;
    if (auto logo = attributes[kLogo]; logo && is_web_address(*logo)) fields.logo = *logo;
    fields.guide_id = attributes[kGuide];
    if (!fit_provider_channel(fields, scratch)) return;
    auto country_text = attributes[kCountry];
    // An oversized country text is ignored, and the channel is kept.
    if (country_text && country_text->size() > kMaxChannelKey) country_text.reset();
    const auto country = countries.detect(country_text, fields.guide_id, fields.group, fields.name);
    if (country) fields.country = *country;
    const auto catch_up = read_catch_up(attributes);
    // `fields` points at the local `catch_up`, which must therefore stay alive until channels.add
    // has returned.
    if (catch_up) fields.catch_up = &*catch_up;
    if (auto number = attributes[kNumber]) fields.number = parse_unsigned32(*number);
    channels.add(fields);
}

bool has_high_bytes(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // The mask picks the top bit of all eight bytes at once, which is set in every byte that
        // is not ASCII. memcpy lets the read start at any address.
        if (word & 0x8080808080808080ULL) return true;
    }
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80) return true;
    return false;
}

} // namespace

std::optional<std::string_view> m3u_attribute(std::string_view directive, std::string_view name) {
    std::size_t at = 0;
    while ((at = directive.find(name, at)) != std::string_view::npos) {
        const std::size_t after = at + name.size();
        // A name not followed by '="' is passed over: looking for tvg-id in tvg-id-x="1"
        // tvg-id="2" gives "2". The first real match decides, even if it is empty.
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

void M3uReader::feed(std::string_view piece) {
    while (!piece.empty()) {
        const void* found = std::memchr(piece.data(), '\n', piece.size());
        const std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - piece.data()) : piece.size();
        const std::string_view part = piece.substr(0, length);
        // A whole line with nothing carried over is read straight from the piece, without a copy.
        if (found && carry_.empty() && !carry_cut_ && part.size() <= kM3uLineBytes) {
            line(part, false);
        } else {
            // Only the start of a line is kept: the rest of a longer one is passed over.
            const std::size_t room = kM3uLineBytes - carry_.size();
            // carry_ never grows past kM3uLineBytes, so `room` cannot wrap below zero.
            carry_.append(part.substr(0, room));
            carry_cut_ = carry_cut_ || part.size() > room;
            if (found) {
                line(carry_, carry_cut_);
                carry_.clear();
                carry_cut_ = false;
            }
        }
        if (!found) return;
        piece.remove_prefix(length + 1);
    }
}

PlaylistContent M3uReader::finish() {
    if (!carry_.empty()) {
        line(carry_, carry_cut_);
        carry_.clear();
        carry_cut_ = false;
    }
    return std::move(content_);
}

void M3uReader::line(std::string_view line, bool cut) {
    // (The start of a longer line may end inside a character: that one reads as U+FFFD.)
    if (!cut && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (has_high_bytes(line)) {
        // Each line is made UTF-8 on its own: a line feed never falls inside a character.
        repaired_ = decode_utf8_lossy(std::string(line));
        // The view now points into a member, since a local string would be gone before the line is
        // used below.
        line = repaired_;
    }
    line = trim_space(line);
    if (line.empty()) return;
    if (line.front() != '#') {
        // An address line longer than a line is read is no address: its entry is dropped.
        if (!cut && has_pending_ && (line.starts_with("http://") || line.starts_with("https://")))
            add_channel(content_.channels, pending_, line, countries_, scratch_);
        // Any line without '#' uses up the pending entry, so an entry cannot pick up an address
        // from further down. Other '#' lines in between leave it waiting.
        has_pending_ = false;
        return;
    }
    if (line.starts_with("#EXTM3U")) {
        const std::string_view header = line.substr(7);
        auto guide = m3u_attribute(header, "url-tvg");
        if (!guide) guide = m3u_attribute(header, "x-tvg-url");
        // Each header starts afresh: a later one without a usable guide clears an earlier address.
        content_.guide_address.reset();
        if (guide) {
            // The header may list several addresses separated by commas; the first alone is
            // considered.
            std::string_view first = guide->substr(0, guide->find(','));
            if (is_web_address(first) && first.size() <= kMaxChannelAddress)
                content_.guide_address = std::string(first);
        }
    } else if (line.starts_with("#EXTINF")) {
        // Copied, because the line's bytes may be gone when the address arrives in a later piece.
        // A second #EXTINF replaces one still waiting.
        pending_.assign(line.substr(7));
        has_pending_ = true;
    }
}

PlaylistContent read_m3u_playlist(std::string_view text) {
    M3uReader reader;
    reader.feed(text);
    return reader.finish();
}

std::optional<PlaylistContent> read_m3u_file(const std::filesystem::path& file) {
    std::FILE* stream = open_own_file(file);
    if (stream == nullptr) return std::nullopt;
    M3uReader reader;
    std::vector<char> piece(std::size_t{256} * 1024);
    bool failed = false;
    while (true) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), stream);
        // The buffer can be reused at once, as feed copies whatever it still needs.
        if (got > 0) reader.feed(std::string_view(piece.data(), got));
        // A short read means the end of the file or an error, and ferror tells which. After an
        // error the channels read so far are dropped, so a partial list is not taken for the whole
        // playlist.
        if (got < piece.size()) {
            failed = std::ferror(stream) != 0;
            break;
        }
    }
    std::fclose(stream);
    if (failed) return std::nullopt;
    return reader.finish();
}

} // namespace nortavine::live_tv
