/*
 * Parses, checks and prints the identifiers used across the program: capability keys, account and
 * profile ids, and media ids. Each parse function cuts the text apart and returns either the id or
 * an IdError that quotes the input and says what was expected. Capability and media parsing end in
 * their make functions, so ids built from parts and ids read from text obey the same rules. The
 * kKinds table ties each media kind to its tag for both reading and printing.
 */
#include "nortavine/contracts/ids.hpp"

#include <array>
#include <charconv>
#include <fmt/format.h>

namespace nortavine {
namespace {

constexpr std::string_view kCapabilityNoun = "capability";
constexpr std::string_view kCapabilityShape = "Name@major, e.g. LibraryActions@1";
constexpr std::string_view kCapabilityRules = "PascalCase name and major version >= 1, e.g. LibraryActions@1";
constexpr std::string_view kMediaNoun = "media id";
constexpr std::string_view kMediaPrefixes = "imdb:tt…, tmdb:movie:… or tmdb:tv:…";
constexpr std::string_view kHexDigits = "32 lowercase hex digits";

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) {
    return is_ascii_digit(c) || is_ascii_upper(c) || (c >= 'a' && c <= 'z');
}

// Accepts "LibraryActions" but not "libraryActions" or "Library_Actions": an ASCII capital first,
// then only ASCII letters and digits.
bool well_formed_name(std::string_view name) {
    if (name.empty() || !is_ascii_upper(name.front())) return false;
    for (char c : name)
        if (!is_ascii_alnum(c)) return false;
    return true;
}

// Reads exactly 32 digits, the first 16 into high and the rest into low, which is the order
// fmt_id128 prints. Capital hex digits are refused, so an id has a single spelling.
template <class Id>
std::expected<Id, IdError> parse_id128(std::string_view text, std::string_view noun) {
    if (text.size() != 32) return std::unexpected(id_error_new(noun, text, kHexDigits));
    Id id;
    for (std::size_t i = 0; i < 32; ++i) {
        char c = text[i];
        unsigned digit;
        if (is_ascii_digit(c)) digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::unexpected(id_error_new(noun, text, kHexDigits));
        auto& half = i < 16 ? id.high : id.low;
        // Each digit moves the earlier ones up four bits: "1f" at the end of a half adds 1 * 16 +
        // 15 = 31.
        half = (half << 4) | digit;
    }
    return id;
}

std::string fmt_id128(std::uint64_t high, std::uint64_t low) {
    return fmt::format("{:016x}{:016x}", high, low);
}

struct KindInfo {
    MediaIdKind kind;
    std::string_view tag;
    std::string_view expected;
};
// A new media kind needs a row here and a case in value_fits; without the row, info_of falls back
// to the first entry and the id would print with the tag "imdb".
constexpr std::array<KindInfo, 5> kKinds{{
    {MediaIdKind::Imdb, "imdb", "\"tt\" followed by digits"},
    {MediaIdKind::TmdbMovie, "tmdb:movie", "digits"},
    {MediaIdKind::TmdbTv, "tmdb:tv", "digits"},
    {MediaIdKind::Channel, "channel", "letters, digits, '-' or '_'"},
    {MediaIdKind::Game, "game", "letters, digits, '-' or '_'"},
}};

// Empty text is no number, so "tmdb:tv:" is refused rather than read as an id without digits.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_ascii_digit(c)) return false;
    return true;
}

bool value_fits(MediaIdKind kind, std::string_view value) {
    switch (kind) {
    // The smallest accepted value is "tt" and one digit, such as "tt1"; the prefix must be lower
    // case.
    case MediaIdKind::Imdb: return value.size() >= 3 && value.starts_with("tt") && all_digits(value.substr(2));
    case MediaIdKind::TmdbMovie:
    case MediaIdKind::TmdbTv: return all_digits(value);
    case MediaIdKind::Channel:
    case MediaIdKind::Game:
        // The limit of 64 counts bytes, and since only ASCII passes the loop below, that equals
        // characters.
        if (value.empty() || value.size() > 64) return false;
        for (char c : value)
            if (!is_ascii_alnum(c) && c != '-' && c != '_') return false;
        return true;
    }
    return false;
}

const KindInfo& info_of(MediaIdKind kind) {
    for (const auto& info : kKinds)
        if (info.kind == kind) return info;
    return kKinds[0];
}

} // namespace

IdError id_error_new(std::string_view what, std::string_view input, std::string_view expected) {
    return IdError{IdError::Form::Malformed, std::string(input), what, expected};
}

std::string fmt_id_error(const IdError& error) {
    if (error.form == IdError::Form::Empty) return "identifier is empty";
    std::string quoted = "\"";
    for (unsigned char c : error.input) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') quoted += "\\n";
        else if (c == '\r') quoted += "\\r";
        else if (c == '\t') quoted += "\\t";
        else if (c < 0x20 || c == 0x7f) quoted += fmt::format("\\u{{{:x}}}", c);
        else quoted += static_cast<char>(c);
    }
    quoted += '"';
    return fmt::format("invalid {} {}: expected {}", error.what, quoted, error.expected);
}

std::expected<CapabilityKey, IdError> make_capability_key(std::string_view name, std::uint32_t major) {
    // The major version arrives in 32 bits and is checked before the cast to 16; otherwise 65537
    // would wrap round to 1.
    if (!well_formed_name(name) || major < 1 || major > 0xFFFF)
        return std::unexpected(id_error_new(kCapabilityNoun, fmt::format("{}@{}", name, major), kCapabilityRules));
    return CapabilityKey{std::string(name), static_cast<std::uint16_t>(major)};
}

std::expected<CapabilityKey, IdError> parse_capability_key(std::string_view text) {
    auto shape_error = [&] { return std::unexpected(id_error_new(kCapabilityNoun, text, kCapabilityShape)); };
    auto at = text.find('@');
    if (at == std::string_view::npos) return shape_error();
    std::string_view name = text.substr(0, at);
    std::string_view digits = text.substr(at + 1);
    // One leading plus is accepted, so "LibraryActions@+2" reads as major 2. It has to go first
    // because neither all_digits nor from_chars takes a plus.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !all_digits(digits)) return shape_error();
    std::uint32_t major = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), major);
    // Catches numbers too large for 32 bits through ec, and those above 65535 through the last
    // test. Major 0 passes here and is refused by make_capability_key, whose message names the
    // rule instead of the shape.
    if (ec != std::errc{} || end != digits.data() + digits.size() || major > 0xFFFF) return shape_error();
    return make_capability_key(name, major);
}

std::string fmt_capability_key(const CapabilityKey& key) { return fmt::format("{}@{}", key.name, key.major); }

// The name must be longer than the prefix: "RatingsImdb" belongs to the family "Ratings", but a
// capability named just "Ratings" does not.
bool has_family_prefix(const CapabilityKey& key, std::string_view prefix) {
    return key.name.size() > prefix.size() && std::string_view(key.name).starts_with(prefix);
}

std::expected<AccountId, IdError> parse_account_id(std::string_view text) {
    return parse_id128<AccountId>(text, "account id");
}
std::expected<ProfileId, IdError> parse_profile_id(std::string_view text) {
    return parse_id128<ProfileId>(text, "profile id");
}
std::string fmt_account_id(const AccountId& id) { return fmt_id128(id.high, id.low); }
std::string fmt_account_id(const ProfileId& id) { return fmt_id128(id.high, id.low); }

std::string_view media_id_tag(MediaIdKind kind) { return info_of(kind).tag; }

// The value is checked before it is moved into the id, so the error can still quote it.
std::expected<MediaId, IdError> make_media_id(MediaIdKind kind, std::string value) {
    if (!value_fits(kind, value)) return std::unexpected(id_error_new(kMediaNoun, value, info_of(kind).expected));
    return MediaId{kind, std::move(value)};
}

std::expected<MediaId, IdError> parse_media_id(std::string_view text) {
    // "tmdb:movie" and "tmdb:tv" must be tried before anything shorter could match.
    for (const auto& info : kKinds) {
        // The size test comes first, so reading the character after the tag stays within the text.
        // For "tmdb:movie:603" the ':' is at index 10 and the value is "603". Once a tag matches,
        // its kind is final, and a bad value gives that kind's error.
        if (text.size() > info.tag.size() && text.starts_with(info.tag) && text[info.tag.size()] == ':')
            return make_media_id(info.kind, std::string(text.substr(info.tag.size() + 1)));
    }
    return std::unexpected(id_error_new(kMediaNoun, text, kMediaPrefixes));
}

std::string fmt_media_id(const MediaId& id) { return fmt::format("{}:{}", media_id_tag(id.kind), id.value); }

bool allowed_for_kids(const std::vector<std::string>& genres) {
    // Only a is lowered, so b must be given in lower case.
    auto equals_folded = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != b[i]) return false;
        }
        return true;
    };
    // One matching genre is enough, whatever the others are, and a title without genres is not
    // allowed. The whole name must match: "Family" counts, "Family Drama" does not.
    for (const auto& genre : genres)
        if (equals_folded(genre, "animation") || equals_folded(genre, "family")) return true;
    return false;
}

} // namespace nortavine
