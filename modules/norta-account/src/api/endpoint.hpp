// Where the account website is reached: its origin, the name shown to the user, and whether the
// session token may be sent there at all.
#pragma once

#include <string>
#include <string_view>

namespace nortavine::norta_account {

// The public account website, unless the module's option or NORTAVINE_WEBSITE_URL names another.
inline constexpr std::string_view kDefaultWebsiteOrigin = "https://nortavine.app";
inline constexpr std::string_view kWebsiteOriginVariable = "NORTAVINE_WEBSITE_URL";

struct WebsiteEndpoint {
    std::string origin;    // scheme and host (and port), no trailing '/'
    std::string host_name; // the origin without its scheme, as texts name the website
    // The token may go there: https, or plain http to 127.0.0.1 or ::1 only (local testing).
    // Every call to an origin that is not allowed fails before anything is sent.
    bool allowed = false;
};

WebsiteEndpoint website_endpoint(std::string_view origin);

// origin + "/account/api.php?route=" + route, the route exactly as written.
std::string website_api_address(const WebsiteEndpoint& endpoint, std::string_view route);
// origin + "/account/": the page where the user types the TV code.
std::string website_account_page(const WebsiteEndpoint& endpoint);

} // namespace nortavine::norta_account
