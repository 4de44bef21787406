/*
 * Cleans typed text in three passes, each working on the output of the one before: characters that
 * show as nothing, then hidden format characters, then excess combining marks. The cap on marks
 * comes last because removing a character can join two runs of marks into one, which must then be
 * counted together. The two passes written here share one walk over the text, and both copy
 * ill-formed bytes through unchanged.
 */
#include "nortavine/text/typed_text.hpp"

#include "nortavine/log/utf8.hpp"
#include "nortavine/text/hidden.hpp"
#include "nortavine/text/unicode.hpp"

#include <unicode/uchar.h>

namespace nortavine {

namespace {

constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;
constexpr char32_t kChoseongFiller = 0x115F;
constexpr char32_t kJungseongFiller = 0x1160;
constexpr char32_t kTypedNonJoiner = 0x200C;
constexpr char32_t kTypedJoiner = 0x200D;

// One character of the text, or one ill-formed sequence (c none then), and its bytes.
struct Piece {
    std::string_view bytes;
    char32_t c = 0;
    bool well_formed = false;
};

// Calls `each(piece)` for every character of the text in turn.
template <class F>
void each_piece(std::string_view text, F&& each) {
    for (std::size_t at = 0; at < text.size();) {
        // The walk moves past an ill-formed sequence by `bad` bytes, so it ends only if `bad` is
        // at least 1 whenever the length is 0.
        std::size_t bad = 0;
        const std::size_t length = utf8_sequence_length(text, at, bad);
        if (length == 0) {
            each(Piece{text.substr(at, bad), 0, false});
            at += bad;
        } else {
            each(Piece{text.substr(at, length), utf8_code_point(text, at, length), true});
            at += length;
        }
    }
}

bool is_bidi_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The mask ignores the plane and the lowest bit, so the last two code points of each plane match:
// 0x1FFFF & 0xFFFE is 0xFFFE.
bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool is_private_use(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD); }

bool is_blank_filler(char32_t c) { return c == 0x3164 || c == 0xFFA0 || c == 0x17B4 || c == 0x17B5; }

// A conjoining vowel other than the filler, and a conjoining leading consonant other than its.
bool is_jungseong(char32_t c) { return (c > kJungseongFiller && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6); }
bool is_choseong(char32_t c) { return (c >= 0x1100 && c < kChoseongFiller) || (c >= 0xA960 && c <= 0xA97C); }

bool is_mark(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// The characters that go whatever stands around them, and the fillers out of their syllable.
std::string without_unshown(std::string_view text, TextLines lines) {
    std::string out;
    out.reserve(text.size());
    const bool several = lines == TextLines::Several;
    char32_t before = 0;
    std::string_view rest = text;
    each_piece(text, [&](const Piece& piece) {
        // Advanced before any test, so that `rest` starts right after the current piece and the
        // leading filler below can look at the character that follows it.
        rest.remove_prefix(piece.bytes.size());
        const char32_t c = piece.c;
        bool dropped = false;
        if (piece.well_formed) {
            const bool line_break = c == U'\n' || c == kLineSeparator || c == kParagraphSeparator;
            // With several lines, '\n' and the two separators stay, but a carriage return is still
            // a control and goes.
            dropped = (is_control(c) && !(several && c == U'\n')) || (line_break && !several) ||
                      is_bidi_control(c) || is_blank_filler(c) || c == 0xFFFC || is_noncharacter(c) ||
                      is_private_use(c);
            // A filler stays only beside the other half of its syllable: U+115F directly before a
            // vowel, U+1160 directly after a leading consonant. Neither range contains a filler,
            // so U+115F U+1160 loses both.
            if (c == kChoseongFiller) {
                std::size_t bad = 0;
                const std::size_t length = utf8_sequence_length(rest, 0, bad);
                dropped = length == 0 || !is_jungseong(utf8_code_point(rest, 0, length));
            } else if (c == kJungseongFiller) {
                dropped = !is_choseong(before);
            }
        }
        if (!dropped) out.append(piece.bytes);
        // Set for dropped characters too, so a consonant counts only when it stood directly before
        // the filler in the input.
        before = piece.well_formed ? c : 0;
    });
    return out;
}

// At most kMostMarksPerCharacter combining marks after each character; the joiners among them
// neither count nor end the run.
std::string with_marks_capped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t marks = 0;
    each_piece(text, [&](const Piece& piece) {
        if (piece.well_formed && is_mark(piece.c)) {
            // This leaves only the lambda: the mark is skipped, the walk goes on and the count
            // keeps rising, so the rest of the run goes too.
            if (++marks > kMostMarksPerCharacter) return;
        } else if (!piece.well_formed || (piece.c != kTypedJoiner && piece.c != kTypedNonJoiner)) {
            marks = 0;
        }
        out.append(piece.bytes);
    });
    return out;
}

} // namespace

std::string cleaned_typed_text(std::string_view text, TextLines lines) {
    return with_marks_capped(without_hidden_format(without_unshown(text, lines)));
}

} // namespace nortavine
