// What goes to the desktop's browser: well-formed http and https addresses with a host, the
// scheme in any case; every other address is refused.
#include "frame/core/web_address.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nortavine::desktop::web_address_test {
namespace {

TEST(BrowserAddress, WebAddressesWithAHostAreOpened) {
    struct Case {
        std::string address;
        std::string opened;
    };
    const Case cases[] = {
        {"https://nortavine.app", "https://nortavine.app"},
        {"http://example.org/", "http://example.org/"},
        {"HTTPS://Trakt.tv/activate?code=AB12", "https://Trakt.tv/activate?code=AB12"},
        {"Http://127.0.0.1:8080/a/b", "http://127.0.0.1:8080/a/b"},
        {"https://[::1]:443/x", "https://[::1]:443/x"},
        {"https://example.org/search?q=a%20b&lang=en#top", "https://example.org/search?q=a%20b&lang=en#top"},
        {"https://sub.example-site.co.uk./path_(1)~x;y=z,w*!$'+", "https://sub.example-site.co.uk./path_(1)~x;y=z,w*!$'+"},
        {"https://example.org?only=query", "https://example.org?only=query"},
        // Plain dotted quads and plainly written IPv6 addresses.
        {"http://192.168.0.10/", "http://192.168.0.10/"},
        {"http://0.0.0.0:80", "http://0.0.0.0:80"},
        {"http://255.255.255.255/", "http://255.255.255.255/"},
        {"http://[2001:db8::8a2e:370:7334]/", "http://[2001:db8::8a2e:370:7334]/"},
        {"http://[2001:0DB8:0:0:0:0:0:1]/", "http://[2001:0DB8:0:0:0:0:0:1]/"},
        {"http://[fe80::1]/", "http://[fe80::1]/"},
        {"http://[::]/", "http://[::]/"},
        // Numbers in a name that does not end in one.
        {"https://127.0.0.1.example.org/", "https://127.0.0.1.example.org/"},
        {"https://0x7f.example.org/", "https://0x7f.example.org/"},
        {"https://1password.com/", "https://1password.com/"},
        // A name in punycode is a host name like any other; the edges of the port range.
        {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/"},
        {"http://example.org:1/", "http://example.org:1/"},
        {"http://example.org:65535/", "http://example.org:65535/"},
    };
    for (const Case& c : cases) {
        const auto opened = browser_address(c.address);
        ASSERT_TRUE(opened) << c.address;
        EXPECT_EQ(*opened, c.opened);
    }
    const std::string longest = "https://example.org/" + std::string(kMaxBrowserAddressBytes - 20, 'a');
    EXPECT_TRUE(browser_address(longest));
}

TEST(BrowserAddress, AnythingElseIsRefused) {
    const std::string refused[] = {
        "",
        "nortavine.app",
        "file:///etc/passwd",
        "file://localhost/etc/passwd",
        "javascript:alert(1)",
        "javascript://example.org/%0aalert(1)",
        "data:text/html,<b>x</b>",
        "ftp://example.org/file",
        "mailto:someone@example.org",
        "https://",
        "https:///path",
        "https://?q=1",
        "https:example.org",
        "https://:8080/",
        " https://example.org",
        "https://example.org ",
        "https://exa mple.org/",
        "https://example.org/a b",
        "https://example.org/\nSet-Cookie: x",
        "https://example.org/\r\n",
        "https://example.org/\t",
        "-https://example.org/",
        "--help",
        "https://-example.org/",
        "https://example..org/",
        "https://user:secret@example.org/",
        "https://example.org@evil.example/",
        "https://example.org:99999/",
        "https://example.org:80a/",
        "https://example.org:/",
        "https://example.org:0/",
        "https://example.org:00000/",
        "http://127.0.0.1:0/",
        "http://[::1]:0/",
        "https://[zz::1]/",
        // Other ways of writing an IPv4 address, which a browser reads as 127.0.0.1 or another
        // address hidden from a plain reading.
        "http://2130706433/",
        "http://0x7f000001/",
        "http://0x7f.1/",
        "http://0177.0.0.1/",
        "http://127.1/",
        "http://127.0.1/",
        "http://127.0.0.01/",
        "http://127.0.0.1./",
        "http://127.0.0.256/",
        "http://1.2.3.4.5/",
        "http://0x7f.0x0.0x0.0x1/",
        "http://example.0x7f/",
        "http://example.123/",
        // IPv6 with an IPv4 address inside, and IPv6 not written plainly.
        "http://[::ffff:127.0.0.1]/",
        "http://[::ffff:7f00:1]/",
        "http://[0:0:0:0:0:ffff:7f00:1]/",
        "http://[::127.0.0.1]/",
        "http://[::7f00:1]/",
        "http://[::ffff:0:7f00:1]/",
        "http://[64:ff9b::7f00:1]/",
        "http://[::1.2]/",
        "http://[1::2::3]/",
        "http://[1:2:3:4:5:6:7:8:9]/",
        "http://[1:2:3:4:5:6:7]/",
        "http://[1:2:3:4:5:6:7::8]/",
        "http://[00001::1]/",
        "http://[:1::1]/",
        "http://[1::1:]/",
        "https://ex\xc3\xa4mple.org/",
        "https://example.org/\xc3\xa4",
        "https://example.org/%zz",
        "https://example.org/%4",
        "https://example.org/\"onclick",
        "https://example.org/<script>",
        "https://example.org/a\\b",
        "https://example.org/`id`",
        "https://example.org/a|b",
        std::string("https://example.org/\0x", 22),
        "https://example.org/" + std::string(kMaxBrowserAddressBytes, 'a'),
    };
    for (const std::string& address : refused) EXPECT_FALSE(browser_address(address)) << address;
}

// "[" + the sixteen bytes as eight groups + "]".
std::string ipv6_literal(const std::array<std::uint8_t, 16>& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < 16; i += 2) {
        char group[8];
        std::snprintf(group, sizeof group, "%s%x", i == 0 ? "" : ":", (bytes[i] << 8) | bytes[i + 1]);
        text += group;
    }
    return text + "]";
}

// The IPv6 forms that carry an IPv4 address: a 6to4 gateway, and a Teredo server and client
// (whose address is inverted).
std::vector<std::string> ipv6_forms_of(std::uint32_t ipv4) {
    const std::array<std::uint8_t, 4> v{static_cast<std::uint8_t>(ipv4 >> 24), static_cast<std::uint8_t>(ipv4 >> 16),
                                        static_cast<std::uint8_t>(ipv4 >> 8), static_cast<std::uint8_t>(ipv4)};
    const auto with = [](std::array<std::uint8_t, 16> bytes) { return ipv6_literal(bytes); };
    const auto inv = [&](std::size_t i) { return static_cast<std::uint8_t>(~v[i]); };
    return {
        with({0x20, 0x02, v[0], v[1], v[2], v[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
        with({0x20, 0x01, 0, 0, v[0], v[1], v[2], v[3], 0, 0, 0xf2, 0x27, 0x40, 0x73, 0x3f, 0xfe}),
        with({0x20, 0x01, 0, 0, 0x41, 0x36, 0xe3, 0x78, 0x80, 0, 0xf2, 0x27, inv(0), inv(1), inv(2), inv(3)}),
    };
}

// An IPv6 address that leads to an IPv4 address on this machine or the local network is refused
// like that IPv4 address written in another form; the same forms of an address elsewhere open.
// Behind the local-use NAT64 prefix the IPv4 address may sit in several places (the network
// chooses the prefix length), so every address there is refused.
TEST(BrowserAddress, IPv6FormsOfALocalIPv4AddressAreRefused) {
    const std::uint32_t local[] = {
        0x7F000001, // 127.0.0.1
        0x7F0A0B0C, // 127.10.11.12
        0x00000000, // 0.0.0.0
        0x0A000001, // 10.0.0.1
        0xAC1F0001, // 172.31.0.1
        0xC0A80101, // 192.168.1.1
        0xA9FEA9FE, // 169.254.169.254
    };
    for (const std::uint32_t ipv4 : local)
        for (const std::string& host : ipv6_forms_of(ipv4))
            EXPECT_FALSE(browser_address("http://" + host + "/")) << host;

    const std::uint32_t elsewhere[] = {
        0x08080808, // 8.8.8.8
        0xC0000201, // 192.0.2.1
        0xAC200001, // 172.32.0.1, just past the private 172.16.0.0/12
        0x0B000001, // 11.0.0.1
    };
    for (const std::uint32_t ipv4 : elsewhere)
        for (const std::string& host : ipv6_forms_of(ipv4))
            EXPECT_TRUE(browser_address("http://" + host + "/")) << host;

    const std::string local_use_nat64[] = {
        "[64:ff9b:1::7f00:1]", "[64:ff9b:1::808:808]", "[64:ff9b:1:7f00:0:100::]", "[64:ff9b:1:0:7f:0:1::]",
        "[64:FF9B:0001:ffff:ffff:ffff:ffff:ffff]",
    };
    for (const std::string& host : local_use_nat64) EXPECT_FALSE(browser_address("http://" + host + "/")) << host;
    // Next to it, and under the well-known prefix outside the NAT64 form, is no NAT64 address.
    EXPECT_TRUE(browser_address("http://[64:ff9b:2::7f00:1]/"));
    EXPECT_TRUE(browser_address("http://[64:ff9b:0:0:1::7f00:1]/"));
}

} // namespace
} // namespace nortavine::desktop::web_address_test
