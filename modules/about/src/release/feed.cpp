/*
 * Decides which release of a parsed feed may be offered and which addresses belong to the update
 * site. Addresses go through libcurl's URL parser and are compared by scheme, host and effective
 * port, not as text. update_site builds the UpdateSite that the address checks compare against;
 * validate_release then tests the feed's header and one platform's version, address, digest and
 * size, and yields a release only when every test passes. A refusal is an empty result or false,
 * with no reason given.
 */
#include "release/feed.hpp"

#include "release/semver.hpp"

#include "nortavine/network/curl_api.hpp"
#include "nortavine/text/ascii.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

namespace nortavine::about {

namespace {

using ParsedUrl = CurlUrlHandle;

// Copies the part into a std::string because libcurl allocates the text and it has to be released
// with libcurl's own free. A part the address lacks, such as a user name, gives nullopt.
std::optional<std::string> part_of(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_api().url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_api().free(text);
    return result;
}

std::optional<std::uint32_t> port_number(std::string_view text) {
    std::uint32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The end check refuses trailing characters, so "443x" fails instead of reading as 443;
    // "65536" is a valid integer but no port.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > 65535) return std::nullopt;
    return port;
}

// An absolute http or https address, parsed; the path percent-encoded and its dot segments
// resolved. Nothing is readable without libcurl.
ParsedUrl parse_absolute(std::string_view text) {
    // Must come before any other curl_api() call here; the other helpers work on a handle made by
    // this function and so rely on it.
    if (!load_curl_api()) return nullptr;
    ParsedUrl url(curl_api().url());
    if (!url) return url;
    // A string_view need not end in a null character, which url_set expects.
    const std::string owned(text);
    // No flag for guessing or defaulting a scheme is passed, so "host/path" is refused; that is
    // what makes the address absolute.
    if (curl_api().url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_URLENCODE) != CURLUE_OK) url.reset();
    return url;
}

struct Origin {
    std::string scheme;
    std::string host;
    std::uint32_t port = 0;
};

std::optional<Origin> origin_of(CURLU* url) {
    auto scheme = part_of(url, CURLUPART_SCHEME);
    auto host = part_of(url, CURLUPART_HOST);
    auto port = part_of(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    auto number = port_number(*port);
    if (!number) return std::nullopt;
    // Lower-cased because same_origin compares exactly; UpdateSite takes its scheme and host from
    // here too.
    Origin origin{ascii_lower(std::move(*scheme)), ascii_lower(std::move(*host)), *number};
    if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
    return origin;
}

bool same_origin(const Origin& origin, const UpdateSite& site) {
    return origin.scheme == site.scheme && origin.host == site.host && origin.port == site.port;
}

// The text between "//" and the path, where a user name or password would stand.
std::string_view authority_of(std::string_view text) {
    const auto start = text.find("//");
    if (start == std::string_view::npos) return {};
    const auto rest = text.substr(start + 2);
    return rest.substr(0, rest.find_first_of("/?#"));
}

bool is_hex_digest(std::string_view text) {
    // 64 digits are the 32 bytes of a SHA-256 digest. Upper case passes too, and validate_release
    // lowers it before storing.
    return text.size() == 64 && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// The member `key` of `value` when it is an object that has one, else null. Read through the
// object's own map, which also keeps the optimiser from a false null warning on the library's
// iterators.
const nlohmann::json* member(const nlohmann::json& value, const std::string& key) {
    // get_ptr gives null for anything but an object, so a feed that is an array or a plain string
    // ends in a refusal, not an exception.
    const auto* object = value.get_ptr<const nlohmann::json::object_t*>();
    if (!object) return nullptr;
    const auto found = object->find(key);
    // The pointer leads into the caller's document and is valid only while that document lives
    // unchanged.
    return found == object->end() ? nullptr : &found->second;
}

} // namespace

std::optional<UpdateSite> update_site(std::string_view origin_text) {
    auto url = parse_absolute(origin_text);
    if (!url) return std::nullopt;
    auto origin = origin_of(url.get());
    if (!origin) return std::nullopt;
    // The feed address: the origin as parsed, the fixed path, nothing else.
    if (curl_api().url_set(url.get(), CURLUPART_HOST, origin->host.c_str(), 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_SCHEME, origin->scheme.c_str(), 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_PATH, std::string(kFeedPath).c_str(), 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
        curl_api().url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK)
        return std::nullopt;
    auto feed = part_of(url.get(), CURLUPART_URL);
    if (!feed) return std::nullopt;
    return UpdateSite{std::move(origin->scheme), std::move(origin->host), origin->port, std::move(*feed)};
}

bool feed_compatible(const nlohmann::json& feed) {
    const nlohmann::json* schema = member(feed, "schema");
    const nlohmann::json* product = member(feed, "product");
    if (!schema || !product) return false;
    // A number written with a fraction or exponent is read as a float, never as an integer.
    if (!schema->is_number_integer()) return false;
    // Compared in the type the number is stored in: a huge unsigned value is never squeezed into a
    // signed one, and a negative one never becomes a large unsigned one.
    if (schema->is_number_unsigned() ? schema->get<std::uint64_t>() != static_cast<std::uint64_t>(kFeedSchema)
                                     : schema->get<std::int64_t>() != kFeedSchema)
        return false;
    return product->is_string() && product->get_ref<const std::string&>() == kProductId;
}

std::string_view package_suffix(std::string_view platform_key) {
    if (platform_key.size() >= 8 && platform_key.starts_with("windows-")) return ".exe";
    if (platform_key.starts_with("linux-")) return ".deb";
    return ".apk";
}

// Looks at the origin alone: path, query and user information do not matter here, unlike in
// download_address_allowed.
bool on_update_site(std::string_view text, const UpdateSite& site) {
    auto url = parse_absolute(text);
    if (!url) return false;
    const auto origin = origin_of(url.get());
    return origin && same_origin(*origin, site);
}

bool download_address_allowed(std::string_view text, std::string_view platform_key, const UpdateSite& site) {
    // A query or fragment, even an empty one, and any user information are refused as written.
    if (text.find_first_of("?#") != std::string_view::npos) return false;
    if (authority_of(text).find('@') != std::string_view::npos) return false;
    auto url = parse_absolute(text);
    if (!url) return false;
    const auto origin = origin_of(url.get());
    // The port absent (the scheme's own) or written as the site's: the same effective port.
    if (!origin || !same_origin(*origin, site)) return false;
    if (part_of(url.get(), CURLUPART_USER) || part_of(url.get(), CURLUPART_PASSWORD)) return false;
    // The parsed path has its dot segments resolved: "/Updates/nortavine2/../x.deb" is seen as
    // "/Updates/x.deb" and fails the prefix test, which the raw text would have passed.
    const auto path = part_of(url.get(), CURLUPART_PATH);
    return path && path->starts_with(kDownloadPathPrefix) && path->size() > kDownloadPathPrefix.size() &&
           path->ends_with(package_suffix(platform_key));
}

std::optional<UpdateRelease> validate_release(const nlohmann::json& feed, std::string_view platform_key,
                                              std::string_view running_version, const UpdateSite& site) {
    if (!feed_compatible(feed)) return std::nullopt;
    const nlohmann::json* releases = member(feed, "releases");
    // `releases` is an object keyed by platform, so a platform without an entry simply has nothing
    // to offer.
    const nlohmann::json* entry = releases ? member(*releases, std::string(platform_key)) : nullptr;
    if (!entry || !entry->is_object()) return std::nullopt;

    const nlohmann::json* version_member = member(*entry, "version");
    if (!version_member || !version_member->is_string()) return std::nullopt;
    const auto& version_text = version_member->get_ref<const std::string&>();
    // Bounded before parsing, since build identifiers have no length limit of their own and the
    // text ends up in a file name.
    if (version_text.size() > kLongestVersion) return std::nullopt;
    const auto offered = parse_semantic_version(version_text);
    const auto running = parse_semantic_version(running_version);
    if (!offered || !running || !offered->pre_release.empty()) return std::nullopt;
    // Equal versions are refused as well as older ones. Build identifiers count: with 1.2.0
    // running, 1.2.0+1 is newer and passes.
    if (compare_semantic_versions(*offered, *running) <= 0) return std::nullopt;

    const nlohmann::json* url_member = member(*entry, "url");
    if (!url_member || !url_member->is_string()) return std::nullopt;
    const auto& url_text = url_member->get_ref<const std::string&>();
    if (!download_address_allowed(url_text, platform_key, site)) return std::nullopt;

    const nlohmann::json* digest = member(*entry, "sha256");
    const nlohmann::json* size = member(*entry, "size");
    if (!digest || !digest->is_string() || !size || !size->is_number_integer()) return std::nullopt;
    // Written without fraction or exponent (a float otherwise), and not negative.
    if (!size->is_number_unsigned() && size->get<std::int64_t>() < 0) return std::nullopt;
    const auto& digest_text = digest->get_ref<const std::string&>();
    if (!is_hex_digest(digest_text)) return std::nullopt;
    // The cast cannot wrap, because a negative size has already been refused.
    const auto bytes = size->is_number_unsigned() ? size->get<std::uint64_t>()
                                                  : static_cast<std::uint64_t>(size->get<std::int64_t>());
    if (bytes < 1 || bytes > kLargestPackage) return std::nullopt;

    // Version and address are kept as written, while the digest is put in lower case to meet
    // UpdateRelease's rule.
    return UpdateRelease{version_text, url_text, ascii_lower(digest_text), bytes};
}

} // namespace nortavine::about
