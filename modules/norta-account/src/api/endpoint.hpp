// Where the account website is reached: its origin, the name shown to the user, and whether the
// session token may be sent there at all (WebsiteEndpoint, shared with the bug reports, which go
// to the same website), and the module's addresses on it.
#pragma once

#include "nortavine/network/website.hpp"

#include <string>
#include <string_view>

namespace nortavine::norta_account {

// origin + "/account/api.php?route=" + route, the route exactly as written.
std::string website_api_address(const WebsiteEndpoint& endpoint, std::string_view route);
// origin + "/account/": the page where the user types the TV code.
std::string website_account_page(const WebsiteEndpoint& endpoint);

} // namespace nortavine::norta_account
