/*
 * Compares two texts with both characters lowered at each step, so "Dune" matches "DUNE" and texts
 * of different lengths never match.
 */
#include "text.hpp"

#include <algorithm>

namespace nortavine::search {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

} // namespace nortavine::search
