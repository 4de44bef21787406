#include "nortavine/network/website.hpp"

#include "nortavine/network/address.hpp"

namespace nortavine {

namespace {

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// The host of an authority ("host", "host:port", "[v6]:port"), without the port.
std::string_view authority_host(std::string_view authority) {
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return {};
        return authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool valid_port(std::string_view authority, std::string_view host) {
    const std::string_view rest = authority.substr(host.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != ':' || rest.size() > 6) return false;
    for (const char c : rest.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

WebsiteEndpoint website_endpoint(std::string_view origin) {
    WebsiteEndpoint endpoint;
    while (origin.ends_with('/')) origin.remove_suffix(1);
    endpoint.origin = std::string(origin);

    const auto scheme_end = origin.find("://");
    const std::string scheme = scheme_end == std::string_view::npos ? std::string() : lower_ascii(origin.substr(0, scheme_end));
    const std::string_view after = scheme_end == std::string_view::npos ? origin : origin.substr(scheme_end + 3);
    const std::string_view authority = after.substr(0, after.find_first_of("/?#"));
    endpoint.host_name = std::string(after);

    // Only a plain origin: no user name or password in it, nothing after the host but a path.
    const std::string_view host = authority_host(authority);
    const bool plain = !host.empty() && authority.find('@') == std::string_view::npos &&
                       after.find_first_of("?#") == std::string_view::npos && valid_port(authority, host);
    if (!plain) return endpoint;
    if (scheme == "https") endpoint.allowed = true;
    else if (scheme == "http") endpoint.allowed = host == "127.0.0.1" || host == "[::1]";
    return endpoint;
}

WebsiteEndpoint maker_website(const std::optional<std::string>& given) {
    return website_endpoint(service_address(given, kWebsiteOriginVariable, kDefaultWebsiteOrigin));
}

} // namespace nortavine
