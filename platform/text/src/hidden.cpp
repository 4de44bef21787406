/*
 * Decodes the text into units, settles for each whether it stays, then joins the bytes of the kept
 * ones. Runs of tag characters are settled in a first pass and the joiners in a second, because a
 * joiner may follow a flag spelled with tags, and ends_emoji then reads the verdict stored on the
 * closing tag. ICU's character properties tell what counts as an emoji or a joining letter.
 */
#include "nortavine/text/hidden.hpp"

#include "nortavine/log/utf8.hpp"

#include <unicode/uchar.h>

#include <cstddef>
#include <vector>

namespace nortavine {

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;
constexpr char32_t kCancelTag = 0xE007F;
constexpr char32_t kIllFormed = 0xFFFD;

// One character of the text (or one ill-formed sequence) and its bytes.
struct Unit {
    char32_t c = 0;
    std::size_t at = 0;
    std::size_t length = 0;
    // Starts true, so ordinary characters stay without either pass touching them.
    bool kept = true;
};

bool always_hidden(char32_t c) {
    return c == 0x00AD || c == 0x180E || c == 0x200B || (c >= 0x2060 && c <= 0x2064) || (c >= 0x206A && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool is_tag(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }
bool is_tag_spec(char32_t c) { return c >= 0xE0020 && c <= 0xE007E; }

bool pictographic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC); }
bool emoji_modifier(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER); }
// Combining class 9 is the one Unicode gives to viramas, whatever the script.
bool virama(char32_t c) { return u_getCombiningClass(static_cast<UChar32>(c)) == 9; }
int joining_type(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE); }

// Whether the units up to and including `last` end an emoji: a pictographic character, maybe
// followed by its presentation selector or skin-tone modifier, or a kept tag sequence.
bool ends_emoji(const std::vector<Unit>& units, std::size_t last) {
    // Walks back until a unit decides: for U+2764 U+FE0F it steps over the selector and finds the
    // heart. `at` is one past the unit looked at, so the unsigned index stops at 0 without
    // wrapping.
    std::size_t at = last + 1;
    while (at > 0) {
        const Unit& unit = units[at - 1];
        if (pictographic(unit.c)) return true;
        // The tag pass must have settled this closing tag already; it runs left to right, so
        // earlier runs are done when a later one asks.
        if (unit.c == kCancelTag) return unit.kept;
        if (unit.c != kEmojiPresentation && !emoji_modifier(unit.c)) return false;
        --at;
    }
    return false;
}

// A non-joiner between a letter that joins on its left side and one that joins on its right,
// transparent marks between them passed over.
bool in_joining_context(const std::vector<Unit>& units, std::size_t joiner) {
    std::size_t before = joiner;
    while (before > 0 && joining_type(units[before - 1].c) == U_JT_TRANSPARENT) --before;
    if (before == 0) return false;
    const int left = joining_type(units[before - 1].c);
    if (left != U_JT_LEFT_JOINING && left != U_JT_DUAL_JOINING) return false;
    std::size_t after = joiner + 1;
    while (after < units.size() && joining_type(units[after].c) == U_JT_TRANSPARENT) ++after;
    if (after == units.size()) return false;
    const int right = joining_type(units[after].c);
    return right == U_JT_RIGHT_JOINING || right == U_JT_DUAL_JOINING;
}

bool joiner_kept(const std::vector<Unit>& units, std::size_t at) {
    const char32_t c = units[at].c;
    if (at == 0) return false;
    // A joiner needs an emoji on both sides here; at the end of the text it can stay only through
    // the virama rule below.
    if (c == kZeroWidthJoiner && at + 1 < units.size() && pictographic(units[at + 1].c) && ends_emoji(units, at - 1))
        return true;
    if (virama(units[at - 1].c)) return true;
    return c == kZeroWidthNonJoiner && in_joining_context(units, at);
}

} // namespace

std::string without_hidden_format(std::string_view text) {
    std::vector<Unit> units;
    bool any = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t bad = 0;
        const std::size_t length = utf8_sequence_length(text, at, bad);
        // An ill-formed sequence is judged as U+FFFD, which no rule drops, while its own bytes are
        // what gets copied.
        Unit unit{length == 0 ? kIllFormed : utf8_code_point(text, at, length), at, length == 0 ? bad : length, true};
        any = any || always_hidden(unit.c) || unit.c == kZeroWidthJoiner || unit.c == kZeroWidthNonJoiner ||
              is_tag(unit.c);
        units.push_back(unit);
        at += unit.length;
    }
    if (!any) return std::string(text);

    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!is_tag(units[i].c)) continue;
        // A run of tags: kept whole when it spells a flag after an emoji, else dropped whole.
        std::size_t end = i;
        while (end < units.size() && is_tag_spec(units[end].c)) ++end;
        const bool closed = end < units.size() && units[end].c == kCancelTag;
        const bool kept = closed && end > i && i > 0 && ends_emoji(units, i - 1);
        // The last unit this run settles. A black flag, five tags and U+E007F give i = 1 and end =
        // 6, so units 1 to 6 share one verdict. Without the closing tag the run stops at end - 1,
        // and a tag that cannot spell anything, such as U+E0001, is a run of its own.
        const std::size_t last = closed ? end : (end == i ? i : end - 1);
        for (std::size_t j = i; j <= last; ++j) units[j].kept = kept;
        i = last;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit& unit = units[i];
        if (always_hidden(unit.c)) unit.kept = false;
        else if (unit.c == kZeroWidthJoiner || unit.c == kZeroWidthNonJoiner) unit.kept = joiner_kept(units, i);
    }
    std::string out;
    out.reserve(text.size());
    for (const Unit& unit : units)
        if (unit.kept) out.append(text.substr(unit.at, unit.length));
    return out;
}

} // namespace nortavine
