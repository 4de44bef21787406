// What goes to the desktop's browser: well-formed http and https addresses with a host, the
// scheme in any case; every other address is refused.
#include "frame/core/web_address.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace nortavine::desktop::web_address_test
