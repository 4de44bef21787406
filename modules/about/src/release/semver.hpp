// Semantic Versioning 2.0.0 versions in their strict form, and their order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::about {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers after '-'
    std::vector<std::string> build;       // dot-separated identifiers after '+'
};

// Three dot-separated numbers without leading zeros, then optionally '-' and the pre-release
// identifiers (letters, digits and '-'; a numeric one without leading zeros), then optionally
// '+' and the build identifiers (letters, digits and '-'). No leading "v", no missing part, no
// empty identifier; none for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Orders by major, minor and patch numerically, then by pre-release (a version without one
// after any with one; identifiers compared in turn, numeric ones numerically and before
// alphanumeric ones, which compare in ASCII order; a shorter list first when all else is equal),
// then by build metadata the same way, none before any.
int compare_semantic_versions(const SemanticVersion& a, const SemanticVersion& b);

} // namespace nortavine::about
