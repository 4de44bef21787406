#include "nortavine/network/address.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace nortavine;

TEST(PercentEncode, KeepsUnreservedBytesAndEncodesEveryOther) {
    EXPECT_EQ(percent_encode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(percent_encode("a/b?c=d&e#f g"), "a%2Fb%3Fc%3Dd%26e%23f%20g");
    EXPECT_EQ(percent_encode("caf\xC3\xA9"), "caf%C3%A9");
    EXPECT_EQ(percent_encode(std::string_view("\0%", 2)), "%00%25");
    EXPECT_EQ(percent_encode("28,12|35", ","), "28,12%7C35");
    EXPECT_EQ(percent_encode("\xC3\xA9", "\xC3"), "%C3%A9"); // only ASCII can be kept
}

TEST(ServiceAddress, GivenThenEnvironmentThenDefault) {
    constexpr const char* variable = "NORTAVINE_TEST_SERVICE_ADDRESS";
    ::unsetenv(variable);
    struct Case {
        std::optional<std::string> given;
        const char* environment;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, "https://api.example.org"},
        {std::string(), "", "https://api.example.org"},
        {std::nullopt, "http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {std::nullopt, "mirror.example.org", "https://mirror.example.org"},
        {std::string("http://127.0.0.1:9/"), "http://ignored", "http://127.0.0.1:9"},
        {std::string("own.example.org//"), nullptr, "https://own.example.org"},
    };
    for (const auto& c : cases) {
        if (c.environment) ::setenv(variable, c.environment, 1);
        else ::unsetenv(variable);
        EXPECT_EQ(service_address(c.given, variable, "https://api.example.org"), c.expected)
            << c.given.value_or("(none)") << " / " << (c.environment ? c.environment : "(unset)");
    }
    ::unsetenv(variable);
}

TEST(LocalNetworkHost, LoopbackLinkLocalAndPrivateInEveryWrittenForm) {
    const std::pair<std::string_view, bool> cases[] = {
        // Names: localhost and below it, any case, a final dot; other names are not local by
        // themselves.
        {"localhost", true},
        {"LocalHost.", true},
        {"app.localhost", true},
        {"a.b.LOCALHOST", true},
        {"localhost.example.com", false},
        {"notlocalhost", false},
        {"example.com", false},
        {"10.example.com", false},
        {"", false},
        // IPv4 ranges and their edges.
        {"127.0.0.1", true},
        {"127.255.255.254", true},
        {"0.0.0.0", true},
        {"10.0.0.1", true},
        {"10.255.255.255", true},
        {"11.0.0.1", false},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.15.255.255", false},
        {"172.32.0.1", false},
        {"192.168.0.1", true},
        {"192.169.0.1", false},
        {"169.254.169.254", true},
        {"169.255.0.1", false},
        {"93.184.216.34", false},
        {"8.8.8.8", false},
        // The numeric forms libcurl reads: fewer parts, decimal, octal and hex.
        {"127.1", true},
        {"127.0.1", true},
        {"2130706433", true},
        {"0x7f000001", true},
        {"0X7F.0.0.1", true},
        {"0177.0.0.1", true},
        {"017700000001", true},
        {"0", true},
        {"0xa.1", true},
        {"3232235777", true}, // 192.168.1.1
        {"134744072", false}, // 8.8.8.8
        {"127.0.0.1.", true},
        {"1.2.3.4.5", false},
        {"256.0.0.1", false},
        {"127.0.0.08", false}, // not octal, so a name
        {"127..1", false},
        {"0x", false},
        {"4294967296", false},
        // IPv6, with or without brackets and zone.
        {"::1", true},
        {"[::1]", true},
        {"[0:0:0:0:0:0:0:1]", true},
        {"::", true},
        {"fe80::1", true},
        {"[fe80::1%25eth0]", true},
        {"fe80::1%eth0", true},
        {"febf::1", true},
        {"fc00::1", true},
        {"fd12:3456::1", true},
        {"fec0::1", true},
        {"fe00::1", false},
        {"2001:db8::1", false},
        {"[2606:4700::1111]", false},
        {"::ffff:127.0.0.1", true},
        {"[::ffff:7f00:1]", true},
        {"::ffff:192.168.1.1", true},
        {"::ffff:8.8.8.8", false},
        {"::127.0.0.1", true},
        {"::8.8.8.8", false},
        {"[::1", false},
        {"::g", false},
    };
    for (const auto& [host, local] : cases) EXPECT_EQ(is_local_network_host(host), local) << host;
}
