// ASCII-only case rules: the letters A-Z fold to a-z and every other byte stays as it is,
// the comparison that ids, kinds and SQLite's NOCASE use.
#pragma once

#include <string>
#include <string_view>

namespace nortavine {

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
bool equals_ascii_nocase(std::string_view a, std::string_view b);

} // namespace nortavine
