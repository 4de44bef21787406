// The update feed: where it is, what of it is read, and which release entry may be offered.
// Pure functions over the parsed document; nothing here talks to the network.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::about {

inline constexpr std::string_view kProductId = "nortavine2";
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
inline constexpr std::string_view kFeedPath = "/Updates/nortavine2/latest.php";
inline constexpr std::string_view kDownloadPathPrefix = "/Updates/nortavine2/";
inline constexpr std::int64_t kFeedSchema = 1;
inline constexpr std::uint64_t kLargestPackage = 1073741824; // 1 GiB
// The longest version text a release entry may have; it also stands in the package's file name.
inline constexpr std::size_t kLongestVersion = 64;

// The update site: the one origin the feed is read from and every download may come from.
struct UpdateSite {
    std::string scheme; // lower case
    std::string host;   // lower case, as parsed
    std::uint32_t port = 0; // the effective port (the scheme's own when none is written)
    std::string feed_url;   // the origin followed by kFeedPath
};

// The site an origin names ("https://host[:port]", any path dropped); none when it cannot be
// read as an http or https address with a host.
std::optional<UpdateSite> update_site(std::string_view origin);

// The release the last successful check found.
struct UpdateRelease {
    std::string version; // as the feed wrote it
    std::string url;     // as the feed wrote it
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::uint64_t size = 0;
    friend bool operator==(const UpdateRelease&, const UpdateRelease&) = default;
};

// Whether the document is a feed this app understands: `schema` the integer 1 (no fraction or
// exponent) and `product` exactly "nortavine2".
bool feed_compatible(const nlohmann::json& feed);

// The package suffix a platform key's downloads must end with: ".exe" for windows-*, ".deb"
// for linux-*, ".apk" for any other.
std::string_view package_suffix(std::string_view platform_key);

// Whether `url` may be downloaded for the platform: an absolute address on the update site
// (same scheme and host, the port absent or the site's), without user name, password, query or
// fragment, its path under kDownloadPathPrefix and ending with the platform's suffix.
bool download_address_allowed(std::string_view url, std::string_view platform_key, const UpdateSite& site);

// Whether `url` (absolute) is on the update site: same scheme, host and effective port.
bool on_update_site(std::string_view url, const UpdateSite& site);

// The release the feed offers for the platform when it is acceptable in every detail (its
// version a semantic version of at most kLongestVersion characters, without pre-release) and
// newer than the running version; none otherwise (also for an incompatible feed).
std::optional<UpdateRelease> validate_release(const nlohmann::json& feed, std::string_view platform_key,
                                              std::string_view running_version, const UpdateSite& site);

} // namespace nortavine::about
