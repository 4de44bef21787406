// Small text rule of the search page's suggestions.
#pragma once

#include <string_view>

namespace nortavine::search {

// Equal when the texts match byte for byte after folding A-Z to a-z; every other byte,
// including those of non-ASCII letters, must match exactly.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

} // namespace nortavine::search
