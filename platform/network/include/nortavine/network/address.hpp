// Small helpers for building request addresses, kept apart from the HTTP client so that code
// which only builds addresses compiles without curl and JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortavine {

// Every byte except the unreserved A-Z a-z 0-9 - . _ ~ (and the ASCII characters in `keep`) as
// %XX (upper-case hex): one path segment or query value that cannot change the address around
// it.
std::string percent_encode(std::string_view text, std::string_view keep = {});

// The origin an outside service is reached at: `given` when set and not empty, else the
// environment variable when set and not empty, else the public default. A bare host name
// ("api.example.org") means https; trailing '/' are dropped.
std::string service_address(const std::optional<std::string>& given, std::string_view environment_variable,
                            std::string_view public_default);

// Whether `host` names this machine or the local network by itself: a loopback, link-local,
// private or unique-local address, the unspecified address, or "localhost" and the names below
// it. `host` is written as in an address: an IPv6 literal with or without its brackets and zone,
// IPv4 in any numeric form libcurl reads (one to four parts, each decimal, octal or hex), an
// IPv4-mapped or -compatible IPv6 literal counting as its IPv4 address, and a final dot allowed.
// Any other name is not local by itself; it is judged by the address it resolves to.
bool is_local_network_host(std::string_view host);

} // namespace nortavine
