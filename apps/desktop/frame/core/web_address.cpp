#include "frame/core/web_address.hpp"

#include <algorithm>

namespace nortavine::desktop {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A host name: labels of letters, digits and '-', joined by '.', none empty and none starting or
// ending with '-' (a final '.' allowed).
bool valid_host_name(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    if (host.empty()) return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        if (!std::ranges::all_of(label, [](char c) { return is_alpha(c) || is_digit(c) || c == '-'; })) return false;
        start = end + 1;
    }
    return true;
}

// "[" IPv6 "]": hex digits, ':' and '.', with at least one ':'.
bool valid_ip_literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const std::string_view inner = host.substr(1, host.size() - 2);
    return inner.find(':') != std::string_view::npos &&
           std::ranges::all_of(inner, [](char c) { return is_hex(c) || c == ':' || c == '.'; });
}

bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, is_digit)) return false;
    return std::stoi(std::string(port)) <= 65535;
}

// The characters an address may hold after its authority: unreserved, reserved and '%' before
// two hex digits.
bool valid_rest(std::string_view rest) {
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (is_alpha(c) || is_digit(c) || kAllowed.find(c) != std::string_view::npos) continue;
        if (c == '%' && i + 2 < rest.size() && is_hex(rest[i + 1]) && is_hex(rest[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> browser_address(std::string_view address) {
    if (address.empty() || address.size() > kMaxBrowserAddressBytes) return std::nullopt;
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    std::string scheme(address.substr(0, scheme_end));
    std::ranges::transform(scheme, scheme.begin(), lower);
    if (scheme != "http" && scheme != "https") return std::nullopt;

    const std::string_view after = address.substr(scheme_end + 3);
    const std::size_t authority_end = std::min(after.find_first_of("/?#"), after.size());
    const std::string_view authority = after.substr(0, authority_end);
    const std::string_view rest = after.substr(authority_end);
    // A user name or password in front of the host hides where the address leads.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    const std::size_t colon = authority.starts_with('[') ? authority.find("]:") : authority.rfind(':');
    if (colon != std::string_view::npos) {
        const std::size_t split = authority.starts_with('[') ? colon + 1 : colon;
        host = authority.substr(0, split);
        port = authority.substr(split + 1);
        if (!valid_port(port)) return std::nullopt;
    }
    const bool host_ok = host.starts_with('[') ? valid_ip_literal(host) : valid_host_name(host);
    if (!host_ok || !valid_rest(rest)) return std::nullopt;
    return scheme + std::string(address.substr(scheme_end));
}

} // namespace nortavine::desktop
