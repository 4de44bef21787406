#include "frame/core/web_address.hpp"

#include <algorithm>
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

// "[" IPv6 "]" written plainly: up to eight groups of one to four hex digits joined by ':', with
// one "::" standing for the groups left out. Refused: an IPv4 address inside one, written with
// dots (::ffff:127.0.0.1) or in hex (::ffff:7f00:1, ::7f00:1, 64:ff9b::7f00:1), which leads where
// that IPv4 address does.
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
    const auto zeros = [&](std::size_t from, std::size_t to) {
        return std::all_of(head.begin() + static_cast<std::ptrdiff_t>(from), head.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::uint16_t g) { return g == 0; });
    };
    const bool mapped = zeros(0, 5) && head[5] == 0xffff;                            // ::ffff:a.b.c.d
    const bool compatible = zeros(0, 6) && !(head[6] == 0 && head[7] <= 1);          // ::a.b.c.d
    const bool translated = zeros(0, 4) && head[4] == 0xffff && head[5] == 0;         // ::ffff:0:a.b.c.d
    const bool nat64 = head[0] == 0x64 && head[1] == 0xff9b && zeros(2, 6);          // 64:ff9b::a.b.c.d
    return !mapped && !compatible && !translated && !nat64;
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
    const bool host_ok = host.starts_with('[') ? valid_ip_literal(host) : valid_host(host);
    if (!host_ok || !valid_rest(rest)) return std::nullopt;
    return scheme + std::string(address.substr(scheme_end));
}

} // namespace nortavine::desktop
