// Text that people typed or named elsewhere and that the app keeps as they meant it: the fields a
// phone sends and the names a website restore brings. What only hides, disguises, reorders or
// stacks the text goes; every real script stays as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nortavine {

// The most combining marks one character carries in kept text. Real writing stacks far fewer:
// Vietnamese two, Hebrew with its points and cantillation five or six, a Myanmar consonant with
// its medials, vowels and tone or a Tibetan stack about as many; a longer run is only piled up to
// climb over the lines around it.
inline constexpr std::size_t kMostMarksPerCharacter = 8;

enum class TextLines : std::uint8_t {
    One,     // a name or a one-line field: no line breaks
    Several, // a text area: line feeds and the line and paragraph separators stay
};

// `text` without:
// - control characters (U+0000 to U+001F, U+007F to U+009F), but for the line feeds of
//   several lines;
// - the line and paragraph separators (U+2028, U+2029) of one line;
// - the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069);
// - the format characters that hide text (without_hidden_format of nortavine/text/hidden.hpp);
// - the fillers that show as nothing: U+3164 HANGUL FILLER, U+FFA0 HALFWIDTH HANGUL FILLER, the
//   Khmer inherent vowels U+17B4 and U+17B5, and the Hangul choseong and jungseong fillers
//   (U+115F, U+1160) except where they stand for the missing part of a syllable of conjoining
//   letters (the choseong filler before a vowel, the jungseong filler after a leading consonant);
// - the object replacement character U+FFFC;
// - the noncharacters (U+FDD0 to U+FDEF, and the last two code points of every plane) and the
//   private-use characters (U+E000 to U+F8FF, U+F0000 to U+10FFFD);
// - every combining mark past the first kMostMarksPerCharacter on one character (the marks that
//   follow it, the joiners between them passed over).
// Everything else stays as it is, ill-formed bytes included.
std::string cleaned_typed_text(std::string_view text, TextLines lines);

} // namespace nortavine
