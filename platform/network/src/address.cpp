/*
 * Tells whether a host names this machine or the local network, percent-encodes text and picks a
 * service's origin. The host check works on the text alone and looks nothing up: an address goes
 * through a numeric parser to a test of its bits, and of the names only localhost and those under
 * it count as local. IPv6 addresses that carry an IPv4 one are judged by the IPv4 ranges, so both
 * families follow one list. Nothing here keeps state, though the origin may come from the process
 * environment.
 */
#include "nortavine/network/address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace nortavine {

namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string normalised_origin(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    if (address.find("://") == std::string::npos) address.insert(0, "https://");
    return address;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// One part of a numeric IPv4 address as inet_aton reads it: 0x.. hex, 0.. octal, else decimal.
std::optional<std::uint64_t> ipv4_part(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned base = 10;
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() > 1 && part[0] == '0') {
        // A leading zero means octal, so "010" is 8, and "09" is refused by the digit check below.
        base = 8;
        part.remove_prefix(1);
    }
    if (part.empty()) return std::nullopt; // "0x" alone
    std::uint64_t value = 0;
    for (const char c : part) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        if (digit >= base) return std::nullopt;
        value = value * base + digit;
        // Checked after every digit, so the value stays within 32 bits and the next multiplication
        // cannot overflow.
        if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    return value;
}

// A numeric IPv4 address of one to four parts, the last filling the bytes left ("127.1").
std::optional<std::uint32_t> numeric_ipv4(std::string_view text) {
    std::array<std::uint64_t, 4> parts{};
    std::size_t count = 0;
    for (;;) {
        const auto dot = text.find('.');
        if (count == parts.size()) return std::nullopt;
        const auto part = ipv4_part(text.substr(0, dot));
        if (!part) return std::nullopt;
        parts[count++] = *part;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    std::uint32_t address = 0;
    // Every part but the last is one byte, placed from the top: "127.1" gives 0x7F000000 here, and
    // the last part makes it 0x7F000001.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF) return std::nullopt;
        address |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    }
    const unsigned last_bits = 32 - 8 * static_cast<unsigned>(count - 1);
    // With a single part all 32 bits are its own, and ipv4_part has already bounded it; with two
    // parts the last must fit in 24 bits.
    if (last_bits < 32 && parts[count - 1] >= (std::uint64_t{1} << last_bits)) return std::nullopt;
    return address | static_cast<std::uint32_t>(parts[count - 1]);
}

bool is_local_ipv4(std::uint32_t a) {
    const auto in = [a](std::uint32_t network, unsigned bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    return in(0x00000000, 8) ||  // 0.0.0.0/8, which reaches this machine
           in(0x7F000000, 8) ||  // 127.0.0.0/8
           in(0x0A000000, 8) ||  // 10.0.0.0/8
           in(0xAC100000, 12) || // 172.16.0.0/12
           in(0xC0A80000, 16) || // 192.168.0.0/16
           in(0xA9FE0000, 16);   // 169.254.0.0/16
}

// Expects the bytes in network order, as inet_pton writes them, so b[0] is the most significant.
bool is_local_ipv6(const in6_addr& address) {
    const std::uint8_t* b = address.s6_addr;
    const auto zeros = [b](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (b[i] != 0) return false;
        return true;
    };
    const auto embedded = [b] {
        return (std::uint32_t{b[12]} << 24) | (std::uint32_t{b[13]} << 16) | (std::uint32_t{b[14]} << 8) | b[15];
    };
    if (zeros(10) && b[10] == 0xFF && b[11] == 0xFF) return is_local_ipv4(embedded()); // ::ffff:a.b.c.d
    if (zeros(12)) return embedded() <= 1 || is_local_ipv4(embedded());              // ::, ::1, ::a.b.c.d
    return (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) || // fe80::/10 link-local
           (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) || // fec0::/10, the former site-local
           (b[0] & 0xFE) == 0xFC;                     // fc00::/7 unique-local
}

} // namespace

// Takes a host without its port: any colon marks IPv6, and text that then fails to parse counts as
// not local.
bool is_local_network_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.find(':') != std::string_view::npos) {
        // IPv6; the zone ("%25eth0" in an address, "%eth0" elsewhere) plays no part.
        if (const auto zone = host.find('%'); zone != std::string_view::npos) host = host.substr(0, zone);
        in6_addr address{};
        const std::string text(host);
        return ::inet_pton(AF_INET6, text.c_str(), &address) == 1 && is_local_ipv6(address);
    }
    // A fully qualified name may end in one dot, so "localhost." is treated as "localhost".
    if (host.ends_with('.')) host.remove_suffix(1);
    if (host.empty()) return false;
    if (iequals(host, "localhost")) return true;
    if (host.size() > 10 && iequals(host.substr(host.size() - 10), ".localhost")) return true;
    const auto ipv4 = numeric_ipv4(host);
    return ipv4 && is_local_ipv4(*ipv4);
}

std::string percent_encode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // `keep` can spare ASCII characters only; other bytes are always escaped, so "é" in UTF-8
        // becomes "%C3%A9". A '%' not in `keep` becomes "%25", so encoding twice changes the text.
        if (is_unreserved(c) || (c < 0x80 && keep.find(ch) != std::string_view::npos)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string service_address(const std::optional<std::string>& given, std::string_view environment_variable,
                            std::string_view public_default) {
    if (given && !given->empty()) return normalised_origin(*given);
    const std::string name(environment_variable);
    if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0')
        return normalised_origin(value);
    // Returned as it stands, unlike the other two sources, so the caller supplies it with its
    // scheme and without a trailing '/'.
    return std::string(public_default);
}

} // namespace nortavine
