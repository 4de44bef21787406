/*
 * Makes catalogue names distinguishable in two passes over the whole list: the first adds the
 * source to shared names, the second numbers what still reads alike. Both compare a normalised
 * reading and leave the displayed letters as they were.
 */
#include "application/catalog_names.hpp"

#include <array>
#include <cstddef>
#include <map>
#include <utility>

namespace nortavine::catalogs {
namespace {

// How a name reads: trimmed, ASCII letters lowered.
std::string reading(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text reads as empty; without this return the substr below would start at npos and
    // throw.
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::string_view kFamily = "CatalogSource";

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kKnownSources{{
    {"Tmdb", "TMDB"},
    {"Trakt", "Trakt"},
    {"Simkl", "Simkl"},
    {"Mdblist", "MDBList"},
    {"Plex", "Plex"},
    {"Jellyfin", "Jellyfin"},
    {"Collections", "Collections"},
}};

} // namespace

std::string catalog_source_name(std::string_view capability_name) {
    if (!capability_name.starts_with(kFamily)) return {};
    const std::string_view suffix = capability_name.substr(kFamily.size());
    for (const auto& [known, name] : kKnownSources)
        if (suffix == known) return std::string(name);
    // A bare family name leaves an empty suffix, which is returned as such.
    return std::string(suffix);
}

void name_alike_catalogs(std::vector<std::string>& names, const std::vector<std::string>& sources) {
    std::map<std::string, std::size_t> sharing;
    // Counted before any renaming, so changing the first of two equal names does not make the
    // second look unique.
    for (const auto& name : names) ++sharing[reading(name)];

    for (std::size_t i = 0; i < names.size() && i < sources.size(); ++i) {
        if (sharing[reading(names[i])] < 2 || reading(sources[i]).empty()) continue;
        // For a blank name the search gives npos, and adding 1 wraps to 0, which clears the name.
        names[i].erase(names[i].find_last_not_of(" \t") + 1);
        names[i] += " \u00B7 ";
        names[i] += sources[i];
    }

    std::map<std::string, std::size_t> seen;
    for (auto& name : names) {
        // Three entries reading "top" get counts 1, 2 and 3, so the last two gain (2) and (3).
        const std::size_t count = ++seen[reading(name)];
        if (count > 1) name += " (" + std::to_string(count) + ")";
    }
}

} // namespace nortavine::catalogs
