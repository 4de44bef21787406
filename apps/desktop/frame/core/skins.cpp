/*
 * Turns skin.toml texts into skins the window can apply, and picks which one to use. Reading has
 * two stages: read_raw checks sizes, nesting, tables and value types and stops at the first fault,
 * then parse_skin checks the meaning of the values and gathers every problem it finds. load_skins
 * sorts the results into valid and rejected, so one bad skin does not hold back the others.
 * select_skin chooses among the valid ones and ends at a built-in skin, so there is always
 * something to show. applied_skin then joins the chosen skin with the pages that are ready to give
 * colours, layout name and navigation entries.
 */
#include "frame/core/skins.hpp"

#include "focus/core/routes.hpp"

#include "nortavine/log/log.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("skins");
constexpr std::uint32_t kSupportedApi = 1;
constexpr std::string_view kInvalid = "invalid skin.toml: ";

// The file as read, before validation.
struct RawSkin {
    std::string id;
    std::string name;
    std::string version;
    // Held as 64 bits, the width of a TOML integer; read_raw admits only values that fit 32
    // unsigned bits.
    std::int64_t api = 0;
    std::string layout;
    std::vector<std::string> order;
    std::map<std::string, std::string, std::less<>> tokens; // ascending byte order of the keys
};

// Digits come out lowest first into the buffer and are then copied backwards: 0x1b is stored as
// 'b', '1' and appended as "1b". The loop body runs before its test, so 0 gives "0", and eight
// places hold any 32-bit value.
void append_hex(std::string& out, std::uint32_t value) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    char buffer[8];
    int length = 0;
    do {
        buffer[length++] = kDigits[value & 0xFU];
        value >>= 4U;
    } while (value != 0);
    while (length > 0) out += buffer[--length];
}

// Decodes one UTF-8 sequence at `at` (the reader has checked the encoding); advances `at`.
std::uint32_t next_code_point(std::string_view text, std::size_t& at) {
    // Needs `at` to be inside the text. For the bytes E2 80 8B the lead gives length 3 and value
    // 2; the next byte makes it 0x80, the last one 0x200B.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    std::uint32_t value = lead;
    if (lead >= 0xF0U) {
        length = 4;
        value = lead & 0x07U;
    } else if (lead >= 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
    } else if (lead >= 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
    }
    // A plain ASCII byte ends here, and so does a stray continuation byte or a sequence cut off by
    // the end of the text. `at` still moves by one, so the callers' loops end on any input.
    if (length == 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    for (std::size_t i = 1; i < length; ++i) value = (value << 6U) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
    at += length;
    return value;
}

// Characters written as escapes: control characters and the invisible format
// characters (zero-width, direction marks and overrides, byte-order mark).
bool written_as_escape(std::uint32_t c) {
    // The range from U+2028 also takes in the line and paragraph separators, so a quoted value
    // cannot break a message over several lines where a viewer honours them.
    return c < 0x20U || (c >= 0x7FU && c <= 0x9FU) || c == 0xADU || (c >= 0x200BU && c <= 0x200FU) ||
           (c >= 0x2028U && c <= 0x202EU) || (c >= 0x2060U && c <= 0x206FU) || c == 0xFEFFU;
}

// The characters with Unicode's White_Space property, so a name made only of no-break or
// ideographic spaces counts as blank too.
bool is_white_space(std::uint32_t c) {
    return (c >= 0x09U && c <= 0x0DU) || c == 0x20U || c == 0x85U || c == 0xA0U || c == 0x1680U ||
           (c >= 0x2000U && c <= 0x200AU) || c == 0x2028U || c == 0x2029U || c == 0x202FU || c == 0x205FU ||
           c == 0x3000U;
}

// An empty text is blank as well: the loop finds nothing to object to.
bool is_blank(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!is_white_space(next_code_point(text, at))) return false;
    }
    return true;
}

// Appends `text` with control characters as escapes (\n, \t, \r, \0, else \u{hex}); with
// `in_quotes`, a double quote or backslash also gets a backslash.
void append_escaped(std::string& out, std::string_view text, bool in_quotes) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::uint32_t c = next_code_point(text, at);
        // Tested before the switch because both characters are printable and would otherwise be
        // copied bare, leaving the end of the quoted text unclear.
        if (in_quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case 0: out += "\\0"; continue;
        default: break;
        }
        if (written_as_escape(c)) {
            out += "\\u{";
            append_hex(out, c);
            out += '}';
        } else {
            // Copies the original bytes of the character instead of encoding the code point again,
            // so whatever needs no escape comes out unchanged.
            out.append(text.substr(start, at - start));
        }
    }
}

// `text` between double quotes, escaped as above.
std::string quote_text(std::string_view text) {
    std::string out;
    // Room for the text and its two quotes; escapes can make the result longer, and the string
    // then grows.
    out.reserve(text.size() + 2);
    out += '"';
    append_escaped(out, text, true);
    out += '"';
    return out;
}

// An upper bound of how deeply the text nests tables, arrays and dotted keys, without reading
// it as TOML: open brackets plus the dots of the current key or value, outside strings and
// comments. Stops counting once past `limit`.
std::size_t nesting_bound(std::string_view text, std::size_t limit) {
    // `depth` counts open brackets and `dots` the dots of the current key or value; their highest
    // sum is the answer. The header [a.b.c] gives one bracket and two dots, so 3. A dot in a
    // number such as 1.5 is counted too, which can only raise the result.
    std::size_t depth = 0;
    std::size_t dots = 0;
    std::size_t worst = 0;
    std::size_t at = 0;
    const auto skip_string = [&](char quote) {
        const bool basic = quote == '"';
        // Three quotes in a row open a multi-line string. The empty string "" does not match, as
        // its third character is something else; it opens as a one-line string and its second
        // quote closes it.
        const bool multi_line = text.substr(at, 3) == std::string(3, quote);
        at += multi_line ? 3 : 1;
        while (at < text.size()) {
            const char c = text[at];
            // Steps over the escaped character, so \" does not end the string. Literal strings in
            // single quotes have no escapes, so a backslash there is an ordinary character. The
            // step may pass the end of the text, which ends both loops.
            if (basic && c == '\\') {
                at += 2;
                continue;
            }
            if (c == quote && (!multi_line || text.substr(at, 3) == std::string(3, quote))) {
                at += multi_line ? 3 : 1;
                return;
            }
            // A one-line string without its closing quote ends at the line break. The break itself
            // is left for the outer loop, which sets the dot count back to 0 there.
            if (!multi_line && c == '\n') return;
            ++at;
        }
    };
    while (at < text.size() && worst <= limit) {
        const char c = text[at];
        if (c == '#') {
            while (at < text.size() && text[at] != '\n') ++at;
            continue;
        }
        if (c == '"' || c == '\'') {
            skip_string(c);
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test above keeps a surplus closing bracket from wrapping the unsigned count
            // round to a huge depth; the parser is left to report it.
            --depth;
        } else if (c == '.') {
            ++dots;
        } else if (c == '\n' || c == '=' || c == ',') {
            dots = 0;
        }
        worst = std::max(worst, depth + dots);
        ++at;
    }
    return worst;
}

// The one problem of a text that could not be read; the reader's message may quote the input,
// so its control characters are escaped too.
std::string text_error(std::string_view what) {
    // Messages built with quote_text pass through here a second time unharmed: their escapes are
    // printable by now, and without `in_quotes` a backslash is not doubled.
    std::string out(kInvalid);
    append_escaped(out, what, false);
    return out;
}

// Gives a pointer into `parent`, valid only while that table lives. An absent table and a value of
// another type get different messages.
std::expected<const toml::table*, std::string> table_at(const toml::table& parent, std::string_view key) {
    const toml::node* node = parent.get(key);
    if (node == nullptr) return std::unexpected("missing table [" + std::string(key) + "]");
    if (!node->is_table()) return std::unexpected("[" + std::string(key) + "] must be a table");
    return node->as_table();
}

// Answers the message for the first key not in `known`, or nothing when all are known. `where` is
// the table's name as the message shows it, such as "[skin]".
std::optional<std::string> unknown_key(const toml::table& table, std::span<const std::string_view> known,
                                       std::string_view where) {
    for (auto&& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
            return "unknown key " + quote_text(key.str()) + " in " + std::string(where);
        }
    }
    return std::nullopt;
}

// Answers a copy, so the text outlives the parsed document. An empty text is accepted here;
// whether it makes sense is for parse_skin to decide.
std::expected<std::string, std::string> text_key(const toml::table& table, std::string_view key,
                                                 std::string_view where) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::unexpected("missing key " + quote_text(key) + " in " + std::string(where));
    const auto* value = node->as_string();
    if (value == nullptr) {
        return std::unexpected("key " + quote_text(key) + " in " + std::string(where) + " must be text");
    }
    return value->get();
}

// Reads the three tables; the first deviation from the format is the error.
std::expected<RawSkin, std::string> read_raw(std::string_view text) {
    // The cheap limits come first: size bounds the scan below, and the scan turns away deep
    // nesting before the parser has to descend into it.
    if (text.size() > kMaxSkinTextBytes) {
        return std::unexpected(fmt::format("the text is larger than {} bytes", kMaxSkinTextBytes));
    }
    if (nesting_bound(text, kMaxSkinNesting) > kMaxSkinNesting) {
        return std::unexpected(fmt::format("tables, arrays or keys nest deeper than {} levels", kMaxSkinNesting));
    }
    toml::table document;
    // The parser reports bad TOML by throwing. Its parse_error is itself a std::exception, so it
    // must be caught first or the line and column would be lost.
    try {
        document = toml::parse(text);
    } catch (const toml::parse_error& error) {
        return std::unexpected(fmt::format("{} (line {}, column {})", error.description(), error.source().begin.line,
                                           error.source().begin.column));
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }

    for (auto&& [key, value] : document) {
        if (key.str() != "skin" && key.str() != "navigation" && key.str() != "tokens") {
            // A stray table and a stray key are worded apart, since a key written above the first
            // table header belongs to the document itself.
            if (value.is_table()) return std::unexpected("unknown table " + quote_text(key.str()));
            return std::unexpected("unknown key " + quote_text(key.str()) + " outside the tables");
        }
    }
    auto meta_table = table_at(document, "skin");
    if (!meta_table) return std::unexpected(std::move(meta_table.error()));
    auto navigation_table = table_at(document, "navigation");
    if (!navigation_table) return std::unexpected(std::move(navigation_table.error()));
    auto tokens_table = table_at(document, "tokens");
    if (!tokens_table) return std::unexpected(std::move(tokens_table.error()));
    // These point into `document`, which lives until this function returns; everything kept in
    // `raw` is copied out of it.
    const toml::table* meta = *meta_table;
    const toml::table* navigation = *navigation_table;
    const toml::table* tokens = *tokens_table;

    RawSkin raw;
    constexpr std::array<std::string_view, 5> kMetaKeys{"id", "name", "version", "api", "layout"};
    // Checked before the required keys, so a misspelt key is named as it was written: "nmae" is
    // reported as unknown, rather than "name" as missing.
    if (auto unknown = unknown_key(*meta, kMetaKeys, "[skin]")) return std::unexpected(std::move(*unknown));
    for (const auto& [key, field] : {std::pair{"id", &raw.id}, std::pair{"name", &raw.name},
                                     std::pair{"version", &raw.version}}) {
        auto value = text_key(*meta, key, "[skin]");
        if (!value) return std::unexpected(std::move(value.error()));
        *field = std::move(*value);
    }
    const toml::node* api = meta->get("api");
    if (api == nullptr) return std::unexpected("missing key \"api\" in [skin]");
    const auto* api_value = api->as_integer();
    // as_integer gives null for any other type, so 1.0 and "1" are refused like a negative number
    // or one past 32 bits.
    if (api_value == nullptr || api_value->get() < 0 ||
        api_value->get() > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
        return std::unexpected(fmt::format("key \"api\" in [skin] must be an integer from 0 to {}",
                                           std::numeric_limits<std::uint32_t>::max()));
    }
    raw.api = api_value->get();
    auto layout = text_key(*meta, "layout", "[skin]");
    if (!layout) return std::unexpected(std::move(layout.error()));
    raw.layout = std::move(*layout);

    constexpr std::array<std::string_view, 1> kNavigationKeys{"order"};
    if (auto unknown = unknown_key(*navigation, kNavigationKeys, "[navigation]")) {
        return std::unexpected(std::move(*unknown));
    }
    const toml::node* order = navigation->get("order");
    if (order == nullptr) return std::unexpected("missing key \"order\" in [navigation]");
    const toml::array* entries = order->as_array();
    if (entries == nullptr) return std::unexpected("key \"order\" in [navigation] must be an array of text");
    // Together with the limit on tokens, this also bounds how many problems parse_skin can list
    // for one skin, as each unknown or repeated entry adds one.
    if (entries->size() > kMaxSkinNavigationEntries) {
        return std::unexpected(fmt::format("key \"order\" in [navigation] has more than {} entries",
                                           kMaxSkinNavigationEntries));
    }
    for (const toml::node& entry : *entries) {
        const auto* value = entry.as_string();
        if (value == nullptr) return std::unexpected("key \"order\" in [navigation] must be an array of text");
        raw.order.push_back(value->get());
    }

    if (tokens->size() > kMaxSkinTokenEntries) {
        return std::unexpected(fmt::format("[tokens] has more than {} entries", kMaxSkinTokenEntries));
    }
    for (auto&& [key, value] : *tokens) {
        const auto* colour = value.as_string();
        if (colour == nullptr) return std::unexpected("token " + quote_text(key.str()) + " in [tokens] must be text");
        // Only the type is checked here. Unknown names and malformed colours are kept, so that
        // parse_skin can report them all together.
        raw.tokens.emplace(std::string(key.str()), colour->get());
    }
    return raw;
}

// Takes both cases of the letters; -1 marks a character that is no hex digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly "#" and six hex digits, without alpha: "#6c8cff" gives 0x6c8cff. Each digit shifts the
// earlier ones up by four bits. The short form "#fff" and eight-digit colours are refused.
std::optional<std::uint32_t> parse_rgb(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        rgb = (rgb << 4U) | static_cast<std::uint32_t>(digit);
    }
    return rgb;
}

// The skin that needs no file. Its colours are matched by position with kSkinTokens, as in
// parse_skin, so a change to the order of the tokens must be made here too.
Skin make_fallback() {
    Skin skin;
    skin.id = "default";
    skin.name = "Nortavine";
    skin.navigation.assign(kPrimaryDestinations.begin(), kPrimaryDestinations.end());
    skin.colours = {0x0f1115, 0x161920, 0x1f232c, 0x2a2f3a, 0xe8eaf0, 0x9aa1b2, 0x6c8cff, 0x0b0d12};
    skin.layout = SkinLayout::Sidebar;
    return skin;
}

// Pages listed after the primary destinations, in this order, each only when served.
constexpr std::array<std::string_view, 4> kOptionalPages{"anime", "game-zone", "calendar", "live-tv"};

} // namespace

// Gives the same words that parse_skin accepts for `layout`; the two must stay in step.
std::string_view skin_layout_text(SkinLayout layout) {
    return layout == SkinLayout::TopBar ? "top-bar" : "sidebar";
}

// A text that cannot be read gives a single problem, as there are no values to check further.
// After that each check adds to the list and goes on, so the author of a skin sees everything to
// mend at once.
std::expected<Skin, std::vector<std::string>> parse_skin(std::string_view folder, std::string_view text) {
    auto raw = read_raw(text);
    if (!raw) return std::unexpected(std::vector<std::string>{text_error(raw.error())});

    std::vector<std::string> problems;
    Skin skin;
    if (raw->id != folder) problems.push_back("skin id " + quote_text(raw->id) + " must equal its folder " + quote_text(folder));
    if (is_blank(raw->name)) problems.emplace_back("skin name is empty");
    if (std::count(raw->version.begin(), raw->version.end(), '.') != 2) {
        problems.push_back("version " + quote_text(raw->version) + " is not x.y.z");
    }
    if (raw->api != kSupportedApi) {
        problems.push_back(fmt::format("needs presentation API {}, this build has {}", raw->api, kSupportedApi));
    }
    if (raw->layout == "sidebar") {
        skin.layout = SkinLayout::Sidebar;
    } else if (raw->layout == "top-bar") {
        skin.layout = SkinLayout::TopBar;
    } else {
        problems.push_back("unknown layout " + quote_text(raw->layout));
    }

    // One mark for each primary destination, at its index there. It serves both to catch repeats
    // and, after the loop, to find what was left out.
    std::array<bool, kPrimaryDestinations.size()> seen{};
    for (const std::string& entry : raw->order) {
        const auto* found = std::find(kPrimaryDestinations.begin(), kPrimaryDestinations.end(), entry);
        if (found == kPrimaryDestinations.end()) {
            problems.push_back("unknown navigation entry " + quote_text(entry));
            continue;
        }
        auto& was_seen = seen[static_cast<std::size_t>(found - kPrimaryDestinations.begin())];
        if (was_seen) {
            problems.push_back("duplicate navigation entry " + quote_text(entry));
            continue;
        }
        was_seen = true;
        skin.navigation.push_back(entry);
    }
    // With this check, a skin that passes lists each primary destination exactly once; only their
    // order is its own choice.
    for (std::size_t i = 0; i < kPrimaryDestinations.size(); ++i) {
        if (!seen[i]) problems.push_back("missing required navigation entry " + quote_text(kPrimaryDestinations[i]));
    }

    for (std::size_t i = 0; i < kSkinTokens.size(); ++i) {
        const std::string_view token = kSkinTokens[i];
        // The map's transparent comparison lets a string_view be looked up without building a
        // string.
        auto found = raw->tokens.find(token);
        if (found == raw->tokens.end()) {
            problems.push_back("missing token " + std::string(token));
            continue;
        }
        auto rgb = parse_rgb(found->second);
        if (!rgb) {
            problems.push_back("token " + std::string(token) + " is not #rrggbb");
            continue;
        }
        // The colour goes to the token's index, which applied_skin later uses to find the matching
        // theme member.
        skin.colours[i] = *rgb;
    }
    // The other direction: names in the file that are not skin tokens. The map is sorted, so these
    // problems come in the same order on each run.
    for (const auto& [key, value] : raw->tokens) {
        if (std::find(kSkinTokens.begin(), kSkinTokens.end(), key) == kSkinTokens.end()) {
            problems.push_back("unknown token " + quote_text(key));
        }
    }

    // The skin may be only partly filled when a check failed, so it is handed out only if the list
    // is empty. The id and name move out of `raw` after this point because the checks above still
    // read them.
    if (!problems.empty()) return std::unexpected(std::move(problems));
    skin.id = std::move(raw->id);
    skin.name = std::move(raw->name);
    return skin;
}

// Both lists keep the order of the sources, which also decides which skin select_skin finds first
// should two share an id.
LoadedSkins load_skins(std::span<const SkinSource> sources) {
    LoadedSkins loaded;
    for (const SkinSource& source : sources) {
        auto skin = parse_skin(source.folder, source.text);
        if (skin) {
            loaded.valid.push_back(std::move(*skin));
        } else {
            loaded.rejected.push_back(RejectedSkin{std::string(source.folder), std::move(skin.error())});
        }
    }
    return loaded;
}

LoadedSkins load_builtin_skins() { return load_skins(builtin_skin_sources()); }

// One line for each skin, its problems parted by "; ", as in "rejected dusk: skin name is empty;
// missing token x".
std::string rejected_skin_log_text(const RejectedSkin& rejected) {
    std::string line = "rejected " + rejected.folder + ": ";
    for (std::size_t i = 0; i < rejected.problems.size(); ++i) {
        if (i > 0) line += "; ";
        line += rejected.problems[i];
    }
    return line;
}

void log_rejected_skins(const LoadedSkins& loaded) {
    for (const RejectedSkin& rejected : loaded.rejected) kLog.warning(rejected_skin_log_text(rejected));
}

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const Skin& fallback_skin() {
    static const Skin skin = make_fallback();
    return skin;
}

// Tries the requested id, then "starter", then "default", then the built-in skin; without a
// request it begins at "starter". An unknown id is no error, and an empty list gives the built-in
// skin. The answer is a copy, so it does not depend on `skins` staying alive.
Skin select_skin(std::span<const Skin> skins, std::optional<std::string_view> requested_id) {
    const auto first_with = [&](std::string_view id) -> const Skin* {
        auto found = std::find_if(skins.begin(), skins.end(), [&](const Skin& skin) { return skin.id == id; });
        return found == skins.end() ? nullptr : &*found;
    };
    const Skin* chosen = requested_id ? first_with(*requested_id) : nullptr;
    if (chosen == nullptr) chosen = first_with("starter");
    if (chosen == nullptr) chosen = first_with("default");
    return chosen == nullptr ? fallback_skin() : *chosen;
}

// Empty for an id the page table does not know.
std::string_view navigation_title(std::string_view page_id) {
    // The pages' display names live with the page table.
    if (auto index = page_index(page_id)) return page_info(*index).display_name;
    return {};
}

AppliedSkin applied_skin(const Skin& skin, const PageAvailability& pages) {
    AppliedSkin applied;
    for (std::size_t i = 0; i < kSkinTokenCount; ++i) {
        // Clears whatever stands above the 24 colour bits and sets full opacity: 0x6c8cff becomes
        // 0xFF6C8CFF.
        applied.colours[i] = ThemeColour{kThemeColourMembers[i], 0xFF000000U | (skin.colours[i] & 0xFFFFFFU)};
    }
    applied.nav_layout = std::string(skin_layout_text(skin.layout));
    for (const std::string& id : skin.navigation) {
        // main_page_ready is asked with the destination's index in kPrimaryDestinations, not its
        // place in this skin's order, so reordering the navigation does not mix up the answers. An
        // entry whose page is not ready stays in the list, marked so.
        auto found = std::find(kPrimaryDestinations.begin(), kPrimaryDestinations.end(), id);
        bool ready = false;
        if (found != kPrimaryDestinations.end() && pages.main_page_ready) {
            ready = pages.main_page_ready(static_cast<std::uint8_t>(found - kPrimaryDestinations.begin()));
        }
        applied.nav_items.push_back(NavigationItem{id, std::string(navigation_title(id)), ready});
    }
    // Unlike the primary entries, these are left out altogether unless page_ready confirms them,
    // so those that appear are marked ready. An unset page_ready leaves out all of them.
    for (std::string_view id : kOptionalPages) {
        if (pages.page_ready && pages.page_ready(id)) {
            applied.nav_items.push_back(NavigationItem{std::string(id), std::string(navigation_title(id)), true});
        }
    }
    return applied;
}

// Alpha first, in capitals and padded to eight digits: 0xFF0F1115 gives "#FF0F1115". Without the
// padding a value with a low alpha would come out shorter and read as another form of colour.
std::string argb_text(std::uint32_t argb) { return fmt::format("#{:08X}", argb); }

} // namespace nortavine::desktop
