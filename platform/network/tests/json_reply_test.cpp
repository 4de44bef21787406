#include "heap_count.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/http.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {
namespace {

// A JSON array of `unit` as many times as fit in `bytes`; `count` is how many that was.
std::string reply_array_of(std::string_view unit, std::size_t bytes, std::size_t& count) {
    std::string out = "[";
    out.reserve(bytes + unit.size() + 2);
    for (count = 0; out.size() < bytes; ++count) {
        if (count > 0) out += ',';
        out += unit;
    }
    return out + "]";
}

// The lines the log gets while it lives.
class ReplyLogLines {
public:
    ReplyLogLines() {
        log::set_sink([this](std::string_view tag, log::Level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.push_back(fmt::format("[{}] {}", tag, text));
        });
    }
    ~ReplyLogLines() { log::set_sink({}); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// What reading holds besides the value: the parser's own state and the log's line.
constexpr std::size_t kReadingSlack = std::size_t{1} << 20;

// A hostile service's reply: the value keeps what its kind reads (a list cut where it is read, or
// a reply that would hold more than its share fails), and reading it never holds more than a
// small multiple of what is kept. Replies read with the default bounds are as long as a reply may
// be, so that reading which held even a few bytes for each element it skips would show; those
// read as a page are as long as it takes for a reply read whole to hold far past the page's bound.
TEST(JsonReply, HostileRepliesKeepWhatTheirKindReads) {
    constexpr std::size_t kReply = std::size_t{16} << 20;
    struct Case {
        const char* what;
        std::string unit; // the array's element
        std::size_t bytes;
        JsonReplyBounds bounds;
        std::size_t kept; // elements of the top array; 0: the reply fails as too large
    };
    const JsonReplyBounds pages{40, std::size_t{1} << 20, "a page"};
    // 40 lists of 40 empty objects: no list past the page's bound, all of them past its bytes.
    std::string list = "[{}";
    for (int i = 1; i < 40; ++i) list += ",{}";
    list += "]";
    std::string lists_of_lists = "[" + list;
    for (int i = 1; i < 40; ++i) lists_of_lists += "," + list;
    lists_of_lists += "]";
    const Case cases[] = {
        {"16 MiB of empty objects", "{}", kReply, JsonReplyBounds{}, JsonReplyBounds{}.most_elements},
        {"16 MiB of empty texts", "\"\"", kReply, JsonReplyBounds{}, JsonReplyBounds{}.most_elements},
        {"4 MiB of empty objects, read as a page", "{}", kReply / 4, pages, 40},
        {"4 MiB of lists of lists, each within the bound", lists_of_lists, kReply / 4, pages, 0},
        // Read whole, its texts alone would hold twice what reading may hold at most.
        {"8 MiB of long texts", "\"" + std::string(64 * 1024, 'x') + "\"", kReply / 2, pages, 0},
    };
    for (const Case& c : cases) {
        std::size_t count = 0;
        const std::string body = reply_array_of(c.unit, c.bytes, count);
        ReplyLogLines log;
        std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
        auto value = parse_json_reply(body, c.bounds);
        const std::size_t most = heap->most_bytes();
        const std::size_t held = heap->held_bytes();
        heap.reset();
        if (c.kept == 0) {
            ASSERT_FALSE(value) << c.what;
            EXPECT_EQ(value.error(), NetworkError::unexpected(std::string(kReplyHoldsTooMuchText))) << c.what;
            EXPECT_LE(most, 3 * c.bounds.most_kept_bytes + kReadingSlack) << c.what;
            continue;
        }
        ASSERT_TRUE(value) << c.what << ": " << fmt_network_error(value.error());
        ASSERT_TRUE(value->is_array()) << c.what;
        EXPECT_EQ(value->size(), c.kept) << c.what;
        EXPECT_LE(held, c.bounds.most_kept_bytes) << c.what;
        EXPECT_LE(most, 3 * held + kReadingSlack) << c.what << ": " << count << " elements";
        EXPECT_EQ(log.lines(), std::vector<std::string>{fmt::format(
                                   "[network] {} lists more than is read of it: only the first {} of {} were read",
                                   c.bounds.what, c.kept, count)})
            << c.what;
    }
}

// Within its bounds a reply reads as the plain parser reads it, without a word in the log; what
// a cut skips must still be JSON, and its depth is still bounded.
TEST(JsonReply, RepliesWithinBoundsReadWholeAndSkippedPartsAreStillChecked) {
    const std::string body =
        R"({"user":{"username":"sofa-household-with-a-long-name","ids":[1,-2,3.5,true,null]},)"
        R"("seasons":[{"number":1,"episodes":[{"number":1,"title":"A title longer than fifteen"},{"number":2}]}],)"
        R"("empty":{},"none":[],"text":"\u00e9t\u00e9"})";
    {
        ReplyLogLines log;
        auto value = parse_json_reply(body, JsonReplyBounds{5, 64 * 1024, "a reply"});
        ASSERT_TRUE(value) << fmt_network_error(value.error());
        EXPECT_EQ(*value, nlohmann::json::parse(body));
        EXPECT_TRUE(log.lines().empty());
    }
    const JsonReplyBounds two{2, 64 * 1024, "a reply"};
    auto cut = parse_json_reply("[1,2,[3,4],{\"a\":[5]}]", two);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, nlohmann::json::parse("[1,2]"));
    EXPECT_FALSE(parse_json_reply("[1,2,{\"a\":tru}]", two)) << "a skipped element is still read";
    EXPECT_FALSE(parse_json_reply("[1,2,{\"a\":1,\"a\":}]", two));
    auto deep = parse_json_reply("[1,2," + std::string(100'000, '[') + std::string(100'000, ']') + "]", two);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), NetworkError::unexpected("the reply is nested too deeply"));
    EXPECT_FALSE(parse_json_reply(body, JsonReplyBounds{5, 200, "a reply"})) << "past its share of bytes";
}

} // namespace
} // namespace nortavine
