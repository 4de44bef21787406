/*
 * Joins the endpoint's origin to fixed paths without escaping, so a route must already be fit for
 * a query string.
 */
#include "api/endpoint.hpp"

namespace nortavine::norta_account {

std::string website_api_address(const WebsiteEndpoint& endpoint, std::string_view route) {
    return endpoint.origin + "/account/api.php?route=" + std::string(route);
}

std::string website_account_page(const WebsiteEndpoint& endpoint) { return endpoint.origin + "/account/"; }

} // namespace nortavine::norta_account
