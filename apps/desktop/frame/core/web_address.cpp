#include "frame/core/web_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace nortavine::desktop {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The labels of `host` (letters, digits and '-', joined by '.'), none empty and none starting or
// ending with '-'; none when it is not written so.
std::optional<std::vector<std::string_view>> host_labels(std::string_view host) {
    if (host.empty()) return std::nullopt;
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return std::nullopt;
        if (!std::ranges::all_of(label, [](char c) { return is_alpha(c) || is_digit(c) || c == '-'; }))
            return std::nullopt;
        labels.push_back(label);
        start = end + 1;
    }
    return labels;
}

// A label a browser reads as a number: decimal digits, or "0x" and hex digits.
bool numeric_label(std::string_view label) {
    if (label.size() >= 2 && label[0] == '0' && lower(label[1]) == 'x')
        return std::ranges::all_of(label.substr(2), is_hex);
    return std::ranges::all_of(label, is_digit);
}

// 0 to 255 in decimal, without leading zeros.
bool plain_octet(std::string_view label) {
    if (label.empty() || label.size() > 3 || !std::ranges::all_of(label, is_digit)) return false;
    if (label.size() > 1 && label.front() == '0') return false;
    return std::stoi(std::string(label)) <= 255;
}

// A host name (a final '.' allowed), or an IPv4 address written as four decimal parts. A host
// whose last label is a number is an IPv4 address to a browser, which also reads one number
// (2130706433), fewer parts (127.1), octal (0177.0.0.1) and hex (0x7f.1) parts: those other forms
// of an address on this machine or the local network are refused, so that an address cannot
// pass for something it is not.
bool valid_host(std::string_view host) {
    const bool final_dot = host.ends_with('.');
    if (final_dot) host.remove_suffix(1);
    const auto labels = host_labels(host);
    if (!labels) return false;
    if (!numeric_label(labels->back())) return true;
    return !final_dot && labels->size() == 4 && std::ranges::all_of(*labels, plain_octet);
}

// An IPv4 address on this machine or the local network: "this network" 0.0.0.0/8 (which
// reaches this machine), loopback, private and link-local.
bool local_ipv4(std::uint32_t a) {
    const auto in = [a](std::uint32_t network, unsigned bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    return in(0x00000000, 8) || in(0x7F000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) ||
           in(0xC0A80000, 16) || in(0xA9FE0000, 16);
}

// Whether the sixteen bytes of an IPv6 address carry an IPv4 address that leads where it does:
// - any IPv4 address mapped (::ffff:a.b.c.d, ::ffff:0:a.b.c.d) or compatible (::a.b.c.d, but not
//   :: and ::1), or behind a NAT64 prefix: the well-known 64:ff9b::/96, and the local-use
//   64:ff9b:1::/48, whose prefix length the local network chooses, so that where the IPv4 address
//   sits in it (and so whether it is a local one) cannot be read;
// - a local IPv4 address as a 6to4 site's gateway (2002:aabb:ccdd::/48), or as a Teredo server
//   (bits 32 to 63 of 2001::/32) or client (the last 32 bits, inverted).
bool leads_to_ipv4(const std::array<std::uint8_t, 16>& b) {
    const auto zeros = [&](std::size_t from, std::size_t to) {
        return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::uint8_t x) { return x == 0; });
    };
    const auto ipv4 = [&](std::size_t from) {
        return (std::uint32_t{b[from]} << 24) | (std::uint32_t{b[from + 1]} << 16) | (std::uint32_t{b[from + 2]} << 8) |
               b[from + 3];
    };
    const bool nat64_prefix = b[0] == 0 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b;
    const bool mapped = zeros(0, 10) && b[10] == 0xff && b[11] == 0xff;                   // ::ffff:a.b.c.d
    const bool compatible = zeros(0, 12) && !(zeros(12, 15) && b[15] <= 1);               // ::a.b.c.d
    const bool translated = zeros(0, 8) && b[8] == 0xff && b[9] == 0xff && zeros(10, 12); // ::ffff:0:a.b.c.d
    const bool nat64 = nat64_prefix && zeros(4, 12);                                      // 64:ff9b::a.b.c.d
    const bool local_use_nat64 = nat64_prefix && b[4] == 0 && b[5] == 1;                  // 64:ff9b:1::/48
    if (mapped || compatible || translated || nat64 || local_use_nat64) return true;
    if (b[0] == 0x20 && b[1] == 0x02) return local_ipv4(ipv4(2)); // 6to4
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0)   // Teredo
        return local_ipv4(ipv4(4)) || local_ipv4(~ipv4(12));
    return false;
}

// "[" IPv6 "]" written plainly: up to eight groups of one to four hex digits joined by ':', with
// one "::" standing for the groups left out. Refused: one with an IPv4 address inside that leads
// where that IPv4 address does (see leads_to_ipv4), and an IPv4 address written with dots in it
// (::ffff:127.0.0.1).
bool valid_ip_literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const std::string_view inner = host.substr(1, host.size() - 2);
    const auto groups_of = [](std::string_view part, std::vector<std::uint16_t>& out) {
        if (part.empty()) return true;
        std::size_t start = 0;
        while (start <= part.size()) {
            const std::size_t end = std::min(part.find(':', start), part.size());
            const std::string_view group = part.substr(start, end - start);
            if (group.empty() || group.size() > 4 || !std::ranges::all_of(group, is_hex)) return false;
            out.push_back(static_cast<std::uint16_t>(std::stoul(std::string(group), nullptr, 16)));
            start = end + 1;
        }
        return true;
    };
    std::vector<std::uint16_t> head;
    std::vector<std::uint16_t> tail;
    const std::size_t gap = inner.find("::");
    if (gap == std::string_view::npos) {
        if (!groups_of(inner, head) || head.size() != 8) return false;
    } else {
        if (inner.find("::", gap + 1) != std::string_view::npos) return false;
        if (!groups_of(inner.substr(0, gap), head) || !groups_of(inner.substr(gap + 2), tail)) return false;
        if (head.size() + tail.size() > 7) return false;
        head.resize(8 - tail.size(), 0);
        head.insert(head.end(), tail.begin(), tail.end());
    }
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(head[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(head[i] & 0xff);
    }
    return !leads_to_ipv4(bytes);
}

// 1 to 65535: port 0 is no port a browser can reach.
bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, is_digit)) return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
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
    const bool host_ok = host.starts_with('[') ? valid_ip_literal(host) : valid_host(host);
    if (!host_ok || !valid_rest(rest)) return std::nullopt;
    return scheme + std::string(address.substr(scheme_end));
}

} // namespace nortavine::desktop
