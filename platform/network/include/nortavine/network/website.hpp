// The maker's website, as this process reaches it: the account website and the bug reports both
// go there, so its origin is resolved in this one place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortavine {

// The public website, unless a caller's option or NORTAVINE_WEBSITE_URL names another.
inline constexpr std::string_view kDefaultWebsiteOrigin = "https://nortavine.app";
inline constexpr std::string_view kWebsiteOriginVariable = "NORTAVINE_WEBSITE_URL";

struct WebsiteEndpoint {
    std::string origin;    // scheme and host (and port), no trailing '/'
    std::string host_name; // the origin without its scheme, as texts name the website
    // Anything may go there: https, or plain http to 127.0.0.1 or ::1 only (local testing).
    // Every call to an origin that is not allowed fails before anything is sent.
    bool allowed = false;
};

// What `origin` names and whether it may be reached.
WebsiteEndpoint website_endpoint(std::string_view origin);

// The website: `given` when set and not empty, else NORTAVINE_WEBSITE_URL when set and not empty,
// else the public website. A bare host name means https.
WebsiteEndpoint maker_website(const std::optional<std::string>& given = std::nullopt);

} // namespace nortavine
