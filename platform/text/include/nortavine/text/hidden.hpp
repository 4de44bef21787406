// Outside text without the invisible format characters that only hide or disguise what it says,
// while the sequences that need them (emoji joined into one, flags spelled with tags, the
// joiners of scripts that write with them) stay whole.
#pragma once

#include <string>
#include <string_view>

namespace nortavine {

// `text` without:
// - the zero-width space (U+200B), the soft hyphen (U+00AD), the Mongolian vowel separator
//   (U+180E), the word joiner and the invisible operators (U+2060 to U+2064), the deprecated
//   format controls (U+206A to U+206F), the byte-order mark (U+FEFF) and the interlinear
//   annotation marks (U+FFF9 to U+FFFB), wherever they stand;
// - the zero-width joiner (U+200D) and non-joiner (U+200C), except between the parts of an emoji
//   sequence (an Extended_Pictographic character, with its modifier or U+FE0F, before a joiner and
//   one after it) and where the joiner shapes a script (after a virama, or a non-joiner between two
//   letters that would join: the rule of internationalised domain names);
// - the tag characters (U+E0000 to U+E007F), except a run of tags closed by U+E007F right after
//   an emoji (the flags of England, Scotland and Wales).
// Everything else stays as it is, ill-formed bytes included.
std::string without_hidden_format(std::string_view text);

} // namespace nortavine
