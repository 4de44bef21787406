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
