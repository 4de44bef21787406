// The figures a bench's measuring process hands to the process that reports them: named numbers
// written as one line of "name=value" words, read back, and the median of several rounds.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace nortavine::bench {

using Figures = std::map<std::string, double>;

inline std::string print(const Figures& figures) {
    std::string line;
    for (const auto& [name, value] : figures) line += fmt::format("{}={:.3f} ", name, value);
    return line;
}

// Nothing when a word is not "name=value" or there is none.
inline std::optional<Figures> parse(const std::string& text) {
    Figures figures;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) return std::nullopt;
        figures[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
    }
    if (figures.empty()) return std::nullopt;
    return figures;
}

// The upper median (0 for none).
inline double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace nortavine::bench
