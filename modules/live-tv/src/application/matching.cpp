/*
 * Matches lineup channels to the channels of an extra guide by reducing both sides to comparable
 * keys. Guide channels are first gathered into a GuideIndex, and each candidate then tries its
 * guide id, its name, its guide id read as a name and finally its call sign, stopping at the first
 * hit. Index and lookup must build their keys with the same functions, so a change to name_key or
 * guide_id_key affects both sides at once.
 */
#include "application/matching.hpp"
#include "application/records.hpp"

#include "nortavine/text/unicode.hpp"

#include <array>

namespace nortavine::live_tv {

namespace {

// Words that name_key drops when they stand alone. They are compared after lower-casing, so
// entries here must be lower case.
constexpr std::array<std::string_view, 21> kNoise{"hd",  "sd",  "4k",  "tv",   "us",    "ca",    "en",
                                                  "uhd", "fhd", "raw", "usa",  "can",   "the",   "hdtv",
                                                  "east", "feed", "60fps", "50fps", "canada", "channel", "network"};

// English words shaped like call signs. They are ignored in plain text but still accepted inside
// round brackets.
constexpr std::array<std::string_view, 19> kCommonWords{"KIDS", "WEST", "WILD", "WORK", "WARS", "WEEK", "WAVE",
                                                        "KING", "KITE", "WINE", "WIRE", "WILL", "WITH", "KICK",
                                                        "WIND", "WALL", "WISH", "WOOD", "WEED"};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_alnum(char c) { return ascii_letter(c) || (c >= '0' && c <= '9'); }

// Takes exactly four upper-case ASCII letters beginning with K or W; "Wabc" fails.
bool is_call_sign(std::string_view four) {
    if (four.size() != 4 || (four[0] != 'K' && four[0] != 'W')) return false;
    for (char c : four)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

} // namespace

// Splits at commas, newlines and spaces and drops pieces that are not http or https links. Only a
// repeat of the link kept just before is dropped: a, a, b, a gives a, b, a. The order matters,
// since a link's position becomes part of its guide keys.
std::vector<std::string> parse_guide_links(std::string_view text) {
    std::vector<std::string> links;
    std::size_t at = 0;
    // The bound includes text.size(), where substr still gives an empty piece; the step past the
    // cut then ends the loop.
    while (at <= text.size()) {
        auto cut = text.find_first_of(",\n ", at);
        if (cut == std::string_view::npos) cut = text.size();
        std::string_view piece = trim_space(text.substr(at, cut - at));
        if ((piece.starts_with("http://") || piece.starts_with("https://")) && (links.empty() || links.back() != piece))
            links.emplace_back(piece);
        at = cut + 1;
    }
    return links;
}

// Reduces a name to its joined significant words: "UK: BBC One HD" loses the prefix "uk:" and the
// noise word "hd" and becomes "bbcone". The result is empty when nothing but noise is left, and
// callers treat an empty key as no match.
std::string name_key(std::string_view text) {
    std::string lower = to_lower_full(text);
    std::string_view view = lower;
    // A prefix goes only if its separator is at byte 12 or earlier and the text before it is
    // plain, so a colon late in a title does not cut the name.
    if (auto cut = view.find_first_of(":|"); cut != std::string_view::npos && cut <= 12) {
        bool plain = true;
        for (char c : view.substr(0, cut))
            if (!(ascii_alnum(c) || c == ' ' || c == '&' || c == '+' || c == '/')) plain = false;
        if (plain) view.remove_prefix(cut + 1);
    }
    std::string kept;
    // Bracketed text is skipped at any nesting depth. A bracket that is never closed drops the
    // rest of the name, while a stray closing one is ignored.
    int depth = 0;
    for (char c : view) {
        if (c == '(' || c == '[') {
            ++depth;
            continue;
        }
        if (c == ')' || c == ']') {
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        // The signs become separate words, so "A&E" and "A and E" both give "aande".
        if (c == '&') kept += " and ";
        else if (c == '+') kept += " plus ";
        else kept.push_back(c);
    }
    std::string key;
    std::size_t at = 0;
    // Bytes outside ASCII letters and digits only separate words, so accented letters vanish from
    // the key. Noise is tested on whole words: "hd" goes, "hd1" stays.
    while (at < kept.size()) {
        while (at < kept.size() && !ascii_alnum(kept[at])) ++at;
        std::size_t end = at;
        while (end < kept.size() && ascii_alnum(kept[end])) ++end;
        if (end > at) {
            std::string_view word(kept.data() + at, end - at);
            if (std::ranges::find(kNoise, word) == kNoise.end()) key.append(word);
        }
        at = end;
    }
    return key;
}

// Takes the first two letters after the last dot, in upper case: "bbc1.uk" gives "UK" and
// "news.us2" gives "US". Fewer than two letters there give nothing. The code is not checked
// against a list of countries.
std::optional<std::string> guide_id_country(std::string_view id) {
    const auto dot = id.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::size_t end = dot + 1;
    while (end < id.size() && ascii_letter(id[end])) ++end;
    if (end - dot - 1 < 2) return std::nullopt;
    std::string code(id.substr(dot + 1, 2));
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return code;
}

// Turns an id into the same kind of key as a name: "BBC.One.uk" loses ".uk", becomes "BBC One" and
// ends as "bbcone". A suffix longer than 12 characters is kept as part of the name.
std::string guide_id_key(std::string_view id) {
    std::string text(id);
    const auto dot = text.rfind('.');
    if (dot != std::string::npos && guide_id_country(id) && text.size() - dot - 1 <= 12) text.resize(dot);
    for (char& c : text)
        if (c == '.') c = ' ';
    return name_key(text);
}

// Looks at whole runs of letters, so "WABC-DT" and "KTLA5" yield a sign but "WABCD" does not.
std::vector<std::string> call_signs(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !ascii_letter(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && ascii_letter(text[end])) ++end;
        if (end - at == 4 && is_call_sign(text.substr(at, 4))) out.emplace_back(text.substr(at, 4));
        at = end;
    }
    return out;
}

std::vector<std::string> bracketed_call_signs(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find('(', at)) != std::string_view::npos) {
        const auto close = text.find(')', at + 1);
        const auto reopen = text.find('(', at + 1);
        if (close == std::string_view::npos) break;
        // Another opening bracket before the closing one means nesting, so the search moves
        // inwards: "(New York (WABC))" is read as "WABC".
        if (reopen != std::string_view::npos && reopen < close) {
            at = reopen;
            continue;
        }
        for (auto& sign : call_signs(text.substr(at + 1, close - at - 1))) out.push_back(std::move(sign));
        at = close + 1;
    }
    return out;
}

GuideIndex build_guide_index(const std::vector<XmltvChannel>& channels) {
    GuideIndex index;
    for (const auto& channel : channels) {
        const auto qualifier = guide_id_country(channel.id);
        // try_emplace keeps the first channel when two ids differ only in case.
        index.ids.try_emplace(to_lower_full(channel.id), channel.id);
        auto add_name = [&](std::string key) {
            if (key.empty()) return;
            // The first channel wins for each pair of qualifier and key. Only such a winner joins
            // names_by_key, which therefore holds at most one id per qualifier under a key.
            auto inserted = index.names.try_emplace(std::pair{qualifier, key}, channel.id);
            if (inserted.second) index.names_by_key[key].push_back(channel.id);
        };
        add_name(guide_id_key(channel.id));
        for (const auto& name : channel.names) add_name(name_key(name));
        if ((!qualifier || *qualifier == "US") && channel.id.size() > 4 && is_call_sign(channel.id.substr(0, 4)) &&
            (channel.id[4] == '-' || channel.id[4] == '.')) {
            const std::string sign = channel.id.substr(0, 4);
            const bool dt = std::string_view(channel.id).substr(4).starts_with("-DT.");
            auto found = index.call_signs.find(sign);
            // An id continuing with "-DT." replaces one that does not, whichever came first:
            // "WABC-DT.us" wins over "WABC.us". Between two of the same kind the earlier stays.
            // Stored ids are longer than four characters, so substr(4) is in range.
            if (found == index.call_signs.end()) index.call_signs.emplace(sign, channel.id);
            else if (dt && !std::string_view(found->second).substr(4).starts_with("-DT.")) found->second = channel.id;
        }
    }
    return index;
}

// Tries the channel's own country, then guide entries without a country. Only a channel of unknown
// country may take an entry from any country, so a UK channel never gets a US namesake's guide.
std::optional<std::string> lookup_name_key(const GuideIndex& index, const std::optional<std::string>& qualifier,
                                           std::string_view key) {
    if (key.empty()) return std::nullopt;
    if (qualifier)
        if (auto found = index.names.find(std::pair{qualifier, std::string(key)}); found != index.names.end())
            return found->second;
    if (auto found = index.names.find(std::pair{std::optional<std::string>(), std::string(key)});
        found != index.names.end())
        return found->second;
    if (!qualifier)
        if (auto found = index.names_by_key.find(key); found != index.names_by_key.end() && !found->second.empty())
            return found->second.front();
    return std::nullopt;
}

std::optional<std::string> match_guide_channel(const GuideIndex& index, const Channel& channel) {
    if (channel.guide_id)
        if (auto found = index.ids.find(to_lower_full(*channel.guide_id)); found != index.ids.end())
            return found->second;
    std::optional<std::string> qualifier = channel.country;
    // Index qualifiers are upper case, so the channel's country has to be as well.
    if (qualifier)
        for (char& c : *qualifier)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (auto found = lookup_name_key(index, qualifier, name_key(channel.name))) return found;
    if (channel.guide_id)
        if (auto found = lookup_name_key(index, qualifier, guide_id_key(*channel.guide_id))) return found;
    if ((!qualifier || *qualifier == "US") && !index.call_signs.empty()) {
        // The space keeps the end of the name and the start of the id from running together into
        // one word.
        const std::string text = channel.name + " " + channel.guide_id.value_or("");
        // Bracketed signs go first and skip the common-word test, as brackets make a deliberate
        // call sign more likely than a plain word such as "WILD".
        for (const auto& sign : bracketed_call_signs(text))
            if (auto found = index.call_signs.find(sign); found != index.call_signs.end()) return found->second;
        for (const auto& sign : call_signs(text)) {
            if (std::ranges::find(kCommonWords, sign) != kCommonWords.end()) continue;
            if (auto found = index.call_signs.find(sign); found != index.call_signs.end()) return found->second;
        }
    }
    return std::nullopt;
}

KeyMap<std::string> match_lineup_channels(const std::vector<Channel>& lineup, const KeySet& candidates,
                                          const GuideIndex& index) {
    KeyMap<std::string> matches;
    if (candidates.empty()) return matches;
    for (const auto& channel : lineup) {
        if (!candidates.contains(channel.id)) continue;
        // Several lineup channels may receive the same guide id; a lineup id that appears twice
        // keeps its first match.
        if (auto found = match_guide_channel(index, channel)) matches.emplace(channel.id, std::move(*found));
    }
    return matches;
}

} // namespace nortavine::live_tv
