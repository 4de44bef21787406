// Language codes as people read them: the English name of an ISO 639 code, from ICU's data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortavine {

// The English name of a language code, in UTF-8: an ISO 639-1 code ("ja"), or an ISO 639-2
// code in its T or B form ("fra" and "fre", "deu" and "ger", "zho" and "chi"), any case.
// A script or region may follow, with '-' or '_' (language, then a 4-letter script, then a
// region of 2 letters or 3 digits: "pt-BR", "en_US", "zh-Hant-TW"); it gives the variety's
// own English name when there is one ("Brazilian Portuguese", "Latin American Spanish",
// "Simplified Chinese"), else the language's name alone ("Portuguese" for "pt-AO"), so the
// answer is always one name, never a name with a region in brackets.
// Nothing for a code ICU has no name for, for a code that names no language (see below), and
// for anything else (other lengths, other characters, other subtags): such text is never
// handed to ICU.
std::optional<std::string> english_language_name(std::string_view code);

// ISO 639-2's codes for "no language" ("und" undetermined, "mis" uncoded, "zxx" no linguistic
// content), any case, alone or with a script or region after them.
bool is_no_language_code(std::string_view code);

} // namespace nortavine
