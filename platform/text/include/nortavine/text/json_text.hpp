// Writing a JSON string by hand, for the few files the app writes compactly in a fixed member
// order without building a document first.
#pragma once

#include <string>
#include <string_view>

namespace nortavine {

// Appends `text` as a JSON string with its quotes: the quote, the backslash and the control
// characters escaped (\b \f \n \r \t by name, the others as \u00XX); every other byte, UTF-8
// included, as it is.
void append_json_string(std::string& out, std::string_view text);

} // namespace nortavine
