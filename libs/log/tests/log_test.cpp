#include "nortavine/log/log.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace nortavine::log {
namespace {

struct Captured {
    std::string tag;
    Level level;
    std::string text;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_minimum_level(Level::Debug);
        set_sink([this](std::string_view tag, Level level, std::string_view text) {
            std::lock_guard lock(mutex);
            lines.push_back({std::string(tag), level, std::string(text)});
        });
    }
    void TearDown() override {
        set_sink({});
        set_minimum_level(Level::Info);
    }
    std::mutex mutex;
    std::vector<Captured> lines;
};

TEST_F(LogTest, RoutesTagLevelAndFormattedText) {
    constexpr Logger logger("storage");
    logger.warning("could not open {} ({})", "history", 5);
    logger.info("plain text with {braces}");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].tag, "storage");
    EXPECT_EQ(lines[0].level, Level::Warning);
    EXPECT_EQ(lines[0].text, "could not open history (5)");
    EXPECT_EQ(lines[1].text, "plain text with {braces}");
}

TEST_F(LogTest, DropsLinesBelowTheMinimumLevel) {
    set_minimum_level(Level::Warning);
    Logger logger("network");
    logger.debug("d");
    logger.info("i {}", 1);
    logger.error("e");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "e");
}

TEST(LogAddresses, KeepOnlySchemeAndHost) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no address here", "no address here"},
        {"fetch https://api.example.org/3/movie?api_key=SECRET failed",
         "fetch https://api.example.org/… failed"},
        {"https://user:pass@host.example:8443/x", "https://host.example:8443/…"},
        {"see http://h.example", "see http://h.example"},
        {"two: http://a.example/p?q=1, ftp://b.example/t/TOKEN.", "two: http://a.example/…, ftp://b.example/…"},
        {"(stremio://addon.example/TOKEN/manifest.json)", "(stremio://addon.example/…)"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(without_addresses(input), expected) << input;
}

TEST_F(LogTest, NoFullAddressReachesTheSink) {
    Logger("addons").error("manifest at https://addon.example/tok3n/manifest.json did not answer");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.find("tok3n"), std::string::npos);
    EXPECT_NE(lines[0].text.find("https://addon.example"), std::string::npos);
}

} // namespace
} // namespace nortavine::log
