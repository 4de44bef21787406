/*
 * Turns what a user types into a manifest address, builds the request addresses under it, and
 * answers questions about what a manifest offers. Addresses are handled as text: split_query sets
 * the query aside so that path edits cannot touch it, and the query is put back at the end.
 * addon_resource_url expects a manifest address in the shape normalize_addon_url gives, ending in
 * the manifest suffix before any query. The functions share no state and report failure through
 * their return values.
 */
#include "nortavine/addons/address.hpp"

#include "nortavine/text/unicode.hpp"

#include <algorithm>

namespace nortavine {

namespace {

constexpr std::string_view kManifestSuffix = "/manifest.json";

struct SplitAddress {
    std::string_view base;
    // Empty and absent differ: "a.b?" gives an empty query and keeps its '?' when rebuilt, "a.b"
    // gives none.
    std::optional<std::string_view> query;
};

// Both parts view the caller's text, which must outlive them. Only the first '?' splits; later
// ones stay in the query.
SplitAddress split_query(std::string_view address) {
    const std::size_t mark = address.find('?');
    if (mark == std::string_view::npos) return {address, std::nullopt};
    return {address.substr(0, mark), address.substr(mark + 1)};
}

// ':' stays literal, so an id such as "tt1:2:3" passes through percent_escape unchanged. Bytes
// from 0x80 up are outside the ranges and get escaped.
bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == ':';
}

} // namespace

std::optional<std::string> normalize_addon_url(std::string_view entered) {
    const std::string_view trimmed = trim_unicode_white_space(entered);
    if (trimmed.empty() || contains_unicode_white_space(trimmed)) return std::nullopt;

    std::string address;
    if (trimmed.starts_with("stremio://")) {
        address = "https://";
        address += trimmed.substr(10);
    } else if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
        address = trimmed;
    } else {
        address = "https://";
        address += trimmed;
    }

    // The query is split off before slashes are trimmed, so "a.b/?x=/" keeps the slash in its
    // query.
    auto [base, query] = split_query(address);
    while (base.ends_with('/')) base.remove_suffix(1);

    const std::size_t scheme_end = base.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const std::string_view after = base.substr(scheme_end + 3);
    const std::string_view host = after.substr(0, std::min(after.find('/'), after.find("://")));
    if (host.empty() || host.find('.') == std::string_view::npos) return std::nullopt;

    std::string out(base);
    if (!base.ends_with(kManifestSuffix)) out += kManifestSuffix;
    if (query) {
        out += '?';
        out += *query;
    }
    return out;
}

std::string percent_escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The index into kHex must not be negative, which a signed char could make it. 0xC3 gives
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (is_unreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string addon_resource_url(std::string_view manifest_url, std::string_view resource, std::string_view type,
                               std::string_view id, const std::vector<AddonExtra>& extras) {
    auto [path, query] = split_query(manifest_url);
    if (path.ends_with(kManifestSuffix)) path.remove_suffix(kManifestSuffix.size());

    std::string out(path);
    out += '/';
    out += resource;
    out += '/';
    out += percent_escape(type);
    out += '/';
    out += percent_escape(id);
    if (!extras.empty()) {
        out += '/';
        for (std::size_t i = 0; i < extras.size(); ++i) {
            if (i > 0) out += '&';
            // Names and values are escaped one by one, so a '&', '=' or '/' inside them cannot be
            // read as a separator.
            out += percent_escape(extras[i].name);
            out += '=';
            out += percent_escape(extras[i].value);
        }
    }
    out += ".json";
    if (query) {
        out += '?';
        out += *query;
    }
    return out;
}

// One matching entry is enough; an entry that fails on type or id does not rule out a later one of
// the same name.
bool manifest_supports(const Manifest& manifest, std::string_view resource, std::string_view type,
                       std::string_view id) {
    for (const ResourceEntry& entry : manifest.resources) {
        if (entry.name() != resource) continue;
        const ResourceEntry::Detailed* detailed = entry.detailed();

        // An entry's own list replaces the manifest's rather than adding to it, even when it is
        // empty.
        const std::vector<std::string>& types =
            detailed && detailed->types ? *detailed->types : manifest.types;
        if (std::find(types.begin(), types.end(), type) == types.end()) continue;

        const std::optional<std::vector<std::string>>& prefixes =
            detailed && detailed->id_prefixes ? detailed->id_prefixes : manifest.id_prefixes;
        // No prefix list at either level admits any id, while a list that is present but empty
        // admits none.
        if (prefixes && std::none_of(prefixes->begin(), prefixes->end(),
                                     [&](const std::string& prefix) { return id.starts_with(prefix); })) {
            continue;
        }
        return true;
    }
    return false;
}

std::vector<std::string> catalog_genre_options(const ManifestCatalog& catalog) {
    const auto genre = std::find_if(catalog.extra.begin(), catalog.extra.end(),
                                    [](const CatalogExtra& extra) { return extra.name == "genre"; });
    if (genre != catalog.extra.end() && !genre->options.empty()) return genre->options;
    return catalog.genres;
}

bool catalog_requires_extra(const ManifestCatalog& catalog) {
    return std::any_of(catalog.extra.begin(), catalog.extra.end(),
                       [](const CatalogExtra& extra) { return extra.is_required; });
}

bool catalog_has_extra(const ManifestCatalog& catalog, std::string_view name) {
    return std::any_of(catalog.extra.begin(), catalog.extra.end(),
                       [&](const CatalogExtra& extra) { return extra.name == name; });
}

std::string addon_url_for_log(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return "(invalid address)";
    std::string_view authority = url.substr(scheme_end + 3);
    // The cut comes before the search for '@', so an '@' in the path is not taken for the end of
    // the user part.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host has colons of its own, so it ends at ']' and not at the first ':'.
    if (host.starts_with('[')) {
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return "(invalid address)";
    std::string out(url.substr(0, scheme_end));
    out += "://";
    out += host;
    return out;
}

} // namespace nortavine
