// Which addresses the app hands to the desktop's browser: a well-formed http or https address
// with a host, and nothing else (no other scheme, no user name or password, no port 0, no white
// space or control characters, nothing but the characters an address may hold, at most 2048
// bytes). A host is written plainly: no other form of an IPv4 address, and no IPv6 address that
// carries an IPv4 address on this machine or the local network.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr std::size_t kMaxBrowserAddressBytes = 2048;

// The address as the browser gets it (its scheme in lower case), or none when it is refused.
std::optional<std::string> browser_address(std::string_view address);

} // namespace nortavine::desktop
