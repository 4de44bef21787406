#include "nortavine/log/log.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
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
        {"see http://h.example.", "see http://h.example."},
        {"at http://[::1]:8080/x?token=SECRET now", "at http://[::1]:8080/… now"},
        {"two: http://a.example/p?q=1, ftp://b.example/t/TOKEN.", "two: http://a.example/… ftp://b.example/…"},
        {"(stremio://addon.example/TOKEN/manifest.json)", "(stremio://addon.example/…"},
        // What used to end an address is part of it up to the next white space.
        {"get http://h.example/?x=1,password=SECRET done", "get http://h.example/… done"},
        {"get http://h.example/?x=1;password=SECRET done", "get http://h.example/… done"},
        {"get http://h.example/a)SECRET]x\"SECRET'<SECRET> done", "get http://h.example/… done"},
        {"get http://h.example?SECRET", "get http://h.example/…"},
        {"get http://h.example#SECRET", "get http://h.example/…"},
        {"get http://h.example:SECRET/x", "get http://h.example/…"},
        {"get http://h.example,SECRET", "get http://h.example/…"},
        // A user name and password are dropped whatever they hold, spaces included.
        {"get http://user:pa ss@h.example/x done", "get http://h.example/… done"},
        {"get http://us er:p@ss@h.example done", "get http://h.example done"},
        {"get http://user:p,a;s)s@h.example/x", "get http://h.example/…"},
        {"get http://SECRET@h.example", "get http://h.example"},
        // An '@' after the path is no part of the address's authority; the line ends it.
        {"get http://h.example/x then mail bob@SECRET.example", "get http://h.example/… then mail bob@SECRET.example"},
        {"get http://h.example/x?SECRET\nnext line user:pw@z/", "get http://h.example/…\nnext line user:pw@z/"},
        {"get http://h.example/x?SECRET\tnext", "get http://h.example/…\tnext"},
        {"a http://SECRET-only-host-but-no-slash b c", "a http://SECRET-only-host-but-no-slash b c"},
        {"", ""},
        {"http://", "http://"},
        {"http:///SECRET", "http:///…"},
        // Several addresses on one line, each cut on its own; the last '@' before the path wins.
        {"a http://u:p@h1.example/x b https://h2.example:8443?t=1 c rtsp://h3.example",
         "a http://h1.example/… b https://h2.example:8443/… c rtsp://h3.example"},
        {"http://u:a b@h1.example/x http://u:c, d@h2.example/y", "http://h1.example/… http://h2.example/…"},
        {"get http://user:p,w d@h.example/x, next", "get http://h.example/… next"},
        {"http://a@b@c.example/x", "http://c.example/…"},
        {"see http://a.example x://b@c", "see http://a.example x://c"},
        // A line end, LF or CR, bounds the user part; each line's addresses are cut against its own end.
        {"a://h1 b://u:p q@h2\nc://u:x y@h3 d://h4", "a://h1 b://h2\nc://h3 d://h4"},
        {"get http://u:p@h.example/x?SECRET\r\nhttp://v:q r@g.example\rz", "get http://h.example/…\r\nhttp://g.example\rz"},
        {"x://host\r@other.example", "x://host\r@other.example"},
        {"x://u:SECRET\n@h.example", "x://u/…\n@h.example"},
        // An address that ends the text, without a line end.
        {"end http://u:p w@h.example:81/path?x=1", "end http://h.example:81/…"},
        {"end http://u:p w@h.example", "end http://h.example"},
        {"end http://u:SECRET@", "end http://"},
        {"end https://h.example/", "end https://h.example/…"},
        // Without "//" after the scheme: one slash, backslashes (JSON's "\/" too), or the scheme
        // of a stream or reference on its own, or any scheme with a user and password.
        {"get http:/user:secret@h.example/x?q=1 done", "get http:/h.example/… done"},
        {"get http:\\\\user:secret@h.example\\x?q=1 done", "get http:\\\\h.example/… done"},
        {"get http:\\/\\/user:secret@h.example\\/x done", "get http:\\/\\/h.example/… done"},
        {"get http:user:secret@h.example/x?q=1 done", "get http:h.example/… done"},
        {"get HTTPS:user:secret@h.example:8443?q=1", "get HTTPS:h.example:8443/…"},
        {"get rtsp:h.example/live?token=SECRET", "get rtsp:h.example/…"},
        {"get http:user:pa ss@h.example/x done", "get http:h.example/… done"},
        {"get http:us er:secret@h.example\\x done", "get http:h.example/… done"},
        {"get sftp:user:secret@h.example/x done", "get sftp:h.example/… done"},
        {"(file:/home/me/SECRET.mkv)", "(file:/home/…"},
        {"a http:/u:p@h1 b http:\\\\h2\\x c http:u:p@h3/y", "a http:/h1 b http:\\\\h2/… c http:h3/…"},
        {"x://u:p@h0/a then http:u:p@h1", "x://h0/… then http:h1"},
        // What only looks like one stays as it is.
        {"ffmpeg: http: HTTP error 404 Not Found", "ffmpeg: http: HTTP error 404 Not Found"},
        {"(see http:) and http:h.example.", "(see http:) and http:h.example."},
        {"tls: error:0A000086:SSL routines::certificate verify failed",
         "tls: error:0A000086:SSL routines::certificate verify failed"},
        {"at 00:00:04,000 ratio=6:attack=10 [::1]:80 mail bob@h.example",
         "at 00:00:04,000 ratio=6:attack=10 [::1]:80 mail bob@h.example"},
        {"sub-border-style:outline-and-shadow key:value@x", "sub-border-style:outline-and-shadow key:value@x"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(without_addresses(input), expected) << input;
}

// One address given whole, spaces and all, keeps its scheme with the slashes after it, and its host.
TEST(LogAddresses, OneAddressKeepsOnlySchemeAndHostWhateverItsShape) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://api.example.org/3/movie?api_key=SECRET", "https://api.example.org/…"},
        {"https://api.example.org", "https://api.example.org"},
        {"http://user:pa ss@h.example:81/a b?q=x y", "http://h.example:81/…"},
        {"http://h.example/x?q=a b=SECRET", "http://h.example/…"},
        {"http://[::1]:8080/x", "http://[::1]:8080/…"},
        {"http:user:secret@h.example/x?q=a b", "http:h.example/…"},
        {"http:/user:secret@h.example/x?q=a b", "http:/h.example/…"},
        {"http:\\\\user:secret@h.example\\x?q=a b", "http:\\\\h.example/…"},
        {"ftp:user:secret@h.example", "ftp:h.example"},
        {"any-scheme:user@h.example/x", "any-scheme:h.example/…"},
        {"//user:secret@h.example/x", "//h.example/…"},
        {"/home/me/SECRET.mkv", "/home/…"},
        {"user:secret@h.example", "user:h.example"},
        {"no scheme user:secret@h.example", "h.example"},
        {"http://h.example:SECRET@", "http://"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(address_for_log(input), expected) << input;
}

TEST(LogSanitize, EscapesControlsAndBoundsTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text, é and 日本", "plain text, é and 日本"},
        {"two\nlines\r\tand\x1b[31mred\x7f", "two\\nlines\\r\\tand\\x1b[31mred\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"c1 \xc2\x85 and \xc2\x9b csi", "c1 \\u0085 and \\u009b csi"},
        {"raw \x85 and \x9b bytes", "raw \\x85 and \\x9b bytes"},
        {"bidi \xe2\x80\xae" "evil\xe2\x80\xac \xe2\x81\xa6x\xe2\x81\xa9", "bidi \\u202eevil\\u202c \\u2066x\\u2069"},
        {"not bidi \xe2\x80\xa9 \xe2\x81\xaa", "not bidi \xe2\x80\xa9 \xe2\x81\xaa"},
        {"overlong \xc0\xaf and surrogate \xed\xa0\x80", "overlong \\xc0\\xaf and surrogate \\xed\\xa0\\x80"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        // Addresses are cut before the escaping, so a line end still ends them.
        {"at http://h.example/?SECRET\nnext", "at http://h.example/…\\nnext"},
        {"at http://u:SE\x1b[0mCRET@h.example/x", "at http://h.example/…"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(sanitize(input), expected) << input;

    // A long line is cut on a character boundary and ends in an ellipsis.
    for (const std::string& unit : {std::string("a"), std::string("é"), std::string("日"), std::string("😀"),
                                   std::string("\x01")}) {
        std::string line;
        while (line.size() < 3 * kMaxLineBytes) line += unit;
        const std::string cut = sanitize(line);
        ASSERT_LE(cut.size(), kMaxLineBytes) << unit;
        EXPECT_GE(cut.size(), kMaxLineBytes - 8) << unit;
        ASSERT_TRUE(cut.ends_with("…")) << unit;
        EXPECT_EQ(sanitize(cut.substr(0, cut.size() - 3)), cut.substr(0, cut.size() - 3)) << unit;
    }
    const std::string exact(kMaxLineBytes, 'x');
    EXPECT_EQ(sanitize(exact), exact);
    // An escape is one character: the cut never splits it.
    EXPECT_EQ(sanitize(std::string(kMaxLineBytes - 4, 'x') + "\x01\x01"), std::string(kMaxLineBytes - 4, 'x') + "…");
    // A huge address is cut whole, not the line around it.
    const std::string huge = "open http://h.example/" + std::string(1'000'000, 'p') + " failed";
    EXPECT_EQ(sanitize(huge), "open http://h.example/… failed");
}

TEST(LogSanitize, TakesTheCallersBoundsAndEscapes) {
    const LineForm hex{.max_bytes = 10, .named_escapes = false};
    const std::vector<std::tuple<std::string, LineForm, std::string>> cases = {
        {"a\nb\r\tc", {}, "a\\nb\\r\\tc"},
        {"a\nb\r\tc", {.named_escapes = false}, "a\\x0ab\\x0d\\x09c"},
        {"0123456789", hex, "0123456789"},
        {"0123456789a", hex, "0123456…"},
        {"ab\n\n\n\n", hex, "ab\\x0a…"},
        {"é\xe2\x80\xae" "ab", {.max_bytes = 9}, "é…"},
        {"é\xe2\x80\xae" "ab", {.max_bytes = 10}, "é\\u202eab"},
        // Text past the reading bound is never looked at, and the line says it was cut.
        {"0123456789", {.read_bytes = 4}, "0123…"},
        {"see http://h.example/p", {.read_bytes = 12}, "see http://h…"},
        {"abc", {.read_bytes = 3}, "abc"},
    };
    for (const auto& [input, form, expected] : cases) EXPECT_EQ(sanitize(input, form), expected) << input;
}

// Cutting addresses costs in proportion to the line, not to its square: a line packed with
// addresses and no line end costs about what the same addresses one per line cost.
TEST_F(LogTest, CutsALineFullOfAddressesInLinearTime) {
    set_sink([](std::string_view, Level, std::string_view) {});
    const auto seconds = [](const std::string& text) {
        const auto start = std::chrono::steady_clock::now();
        write("t", Level::Info, text);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Addresses of each shape, and a scheme with user parts that make no address.
    const std::vector<std::pair<std::string_view, std::size_t>> runs = {
        {"a://b@", 64 << 10},  {"a://b@", 1 << 20},   {"http:b@", 256 << 10},
        {"a:/b@", 256 << 10}, {"x:y:z@", 256 << 10}, {"x:y:", 256 << 10},
    };
    for (const auto& [unit, size] : runs) {
        std::string packed;
        std::string one_per_line;
        while (packed.size() < size) {
            packed.append(unit).append(" ");
            one_per_line.append(unit).append("\n");
        }
        double packed_best = std::numeric_limits<double>::infinity();
        double lines_best = packed_best;
        for (int round = 0; round < 3; ++round) {
            lines_best = std::min(lines_best, seconds(one_per_line));
            packed_best = std::min(packed_best, seconds(packed));
        }
        ASSERT_LT(packed_best, 8 * lines_best)
            << unit << ", " << size << " bytes: packed " << packed_best << " s, one per line " << lines_best << " s";
    }
}

TEST_F(LogTest, NoFullAddressReachesTheSink) {
    Logger("addons").error("manifest at https://addon.example/tok3n/manifest.json did not answer");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.find("tok3n"), std::string::npos);
    EXPECT_NE(lines[0].text.find("https://addon.example"), std::string::npos);

    Logger("player").warning("line one\nfake [host] line \xe2\x80\xae{}", std::string(10'000, 'z'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text.find('\n'), std::string::npos);
    EXPECT_TRUE(lines[1].text.starts_with("line one\\nfake [host] line \\u202ezzz")) << lines[1].text.substr(0, 40);
    EXPECT_LE(lines[1].text.size(), kMaxLineBytes);

    // Whatever follows the scheme, a user, a password and a query never reach the sink.
    const std::pair<const char*, const char*> shapes[] = {
        {"https://user:secret@h.example/p?q=querytext", "https://h.example/…"},
        {"http:user:secret@h.example/p?q=querytext", "http:h.example/…"},
        {"http:/user:secret@h.example/p?q=querytext", "http:/h.example/…"},
        {"http:\\\\user:secret@h.example\\p?q=querytext", "http:\\\\h.example/…"},
        {"HTTP:\\/\\/user:secret@h.example\\/p?q=querytext", "HTTP:\\/\\/h.example/…"},
        {"rtmp:user:secret@h.example:1935?q=querytext", "rtmp:h.example:1935/…"},
        {"iptv:user:secret@h.example/p?q=querytext", "iptv:h.example/…"},
    };
    for (const auto& [address, cut] : shapes) {
        lines.clear();
        Logger("player").warning("refused to play {} now", address);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, fmt::format("refused to play {} now", cut)) << address;
        for (const char* part : {"user", "secret", "querytext"})
            EXPECT_EQ(lines[0].text.find(part), std::string::npos) << part << " in " << lines[0].text;
    }
}

} // namespace
} // namespace nortavine::log
