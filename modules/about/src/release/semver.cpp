/*
 * Turns version text into three numbers and two identifier lists, and orders two such versions.
 * Parsing cuts the text from the right: build after the first '+', then pre-release after the
 * first '-', then the three numbers; one bad piece refuses the whole text. Comparison goes through
 * numbers, pre-release and build in that order, stops at the first difference and answers -1, 0 or
 * 1.
 */
#include "release/semver.hpp"

#include <algorithm>
#include <charconv>

namespace nortavine::about {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_characters(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::optional<std::uint64_t> version_number(std::string_view text) {
    // "0" is accepted but "01" is not, so each number has a single spelling.
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number beyond 64 bits, such as 18446744073709551616, is reported as out of range and
    // refused, not wrapped.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty pieces are kept, "1..2" giving "1", "" and "2", so callers can refuse them. The views
// point into the caller's text.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

// Numeric identifiers compare by value: with leading zeros stripped, the longer is larger.
int compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Comparing digits as text avoids integer overflow for identifiers of any length; "007"
        // and "7" come out equal.
        const auto strip = [](std::string_view s) {
            const auto first = s.find_first_not_of('0');
            return first == std::string_view::npos ? std::string_view() : s.substr(first);
        };
        const auto x = strip(a);
        const auto y = strip(b);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        // With equal lengths, text order is numeric order: "12" before "19".
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
        return 0;
    }
    // A numeric identifier ranks below one with letters or hyphens: "9" before "alpha".
    if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (const int c = compare_identifiers(a[i], b[i]); c != 0) return c;
    if (a.size() == b.size()) return 0;
    // When all shared positions are equal the longer list is larger: alpha before alpha.1.
    return a.size() < b.size() ? -1 : 1;
}

int compare_numbers(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    // Must be cut before '-' is searched for: in "1.0.0+a-b" the hyphen belongs to the build.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        for (const auto part : split_dots(text.substr(plus + 1))) {
            if (!identifier_characters(part)) return std::nullopt;
            version.build.emplace_back(part);
        }
        text = text.substr(0, plus);
    }
    if (const auto minus = text.find('-'); minus != std::string_view::npos) {
        for (const auto part : split_dots(text.substr(minus + 1))) {
            if (!identifier_characters(part)) return std::nullopt;
            // Only pre-release numbers refuse leading zeros; "1.0.0+01" parses, "1.0.0-01" does
            // not.
            if (all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, minus);
    }
    const auto core = split_dots(text);
    if (core.size() != 3) return std::nullopt;
    const auto major = version_number(core[0]);
    const auto minor = version_number(core[1]);
    const auto patch = version_number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compare_semantic_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (const int c = compare_numbers(a.major, b.major); c != 0) return c;
    if (const int c = compare_numbers(a.minor, b.minor); c != 0) return c;
    if (const int c = compare_numbers(a.patch, b.patch); c != 0) return c;
    // A pre-release comes before its release: 1.0.0-rc before 1.0.0.
    if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
    if (const int c = compare_lists(a.pre_release, b.pre_release); c != 0) return c;
    // The last tie-breaker: 1.0.0 ranks below 1.0.0+1.
    return compare_lists(a.build, b.build);
}

} // namespace nortavine::about
