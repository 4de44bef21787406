#include "artwork/core/artwork.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace nortavine::desktop;

namespace {

// ---- addresses

TEST(ArtworkAddress, EachAddressIsLoadedOnlyTheWayItsKindAllows) {
    struct Case {
        const char* address;
        ArtworkSource expected;
    };
    const Case cases[] = {
        {"https://image.tmdb.org/t/p/w342/a.jpg", ArtworkSource::Web},
        {"http://127.0.0.1:8080/poster.png", ArtworkSource::Web},
        {"HTTPS://Example.org/A.webp", ArtworkSource::Web},
        {"http://user@host/p.png", ArtworkSource::Web},
        {"plex://a1b2/library/metadata/7/thumb", ArtworkSource::Reference},
        {"Jellyfin://srv/Items/1/Images/Primary", ArtworkSource::Reference},
        {"iptv://provider-1/logo/5", ArtworkSource::Reference},
        {"/home/u/.local/share/nortavine/logos/a.png", ArtworkSource::LocalFile},
        {"ftp://example.org/a.jpg", ArtworkSource::Refused},
        {"file:///etc/passwd", ArtworkSource::Refused},
        {"data:image/png;base64,AAAA", ArtworkSource::Refused},
        {"posters/x.jpg", ArtworkSource::Refused},
        {"C:\\Users\\x\\poster.jpg", ArtworkSource::Refused},
        {"//server/share/a.png", ArtworkSource::Refused},
        {"http://", ArtworkSource::Refused},
        {"http:///a.png", ArtworkSource::Refused},
        {"https://example.org/a b.png", ArtworkSource::Refused},
        {"https://example.org/a.png\r\nX: y", ArtworkSource::Refused},
        {"", ArtworkSource::Refused},
        {"javascript:alert(1)", ArtworkSource::Refused},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_artwork_address(c.address), c.expected) << c.address;
}

class LocalArtwork : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("artwork-core-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "data" / "logos");
        std::filesystem::create_directories(root_ / "outside");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path write(const std::filesystem::path& relative, const std::string& bytes) {
        const auto path = root_ / relative;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path root_;
};

TEST_F(LocalArtwork, ReadsOnlyRegularFilesInsideTheDataFolderWithinTheCap) {
    const auto data = root_ / "data";
    const auto inside = write("data/logos/a.png", "picture");
    const auto outside = write("outside/secret.png", "secret");
    std::filesystem::create_symlink(outside, data / "logos" / "link-out.png");
    std::filesystem::create_symlink(inside, data / "logos" / "link-in.png");
    ::mkfifo((data / "logos" / "pipe.png").c_str(), 0600);
    write("data/logos/big.png", std::string(101, 'x'));

    auto read = read_local_artwork(inside, data, 100);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, "picture");
    // A link that stays inside is read; one that leads out is refused as outside.
    EXPECT_EQ(read_local_artwork(data / "logos" / "link-in.png", data, 100).value_or(""), "picture");

    struct Refusal {
        std::filesystem::path file;
        const char* reason;
    };
    const Refusal refusals[] = {
        {outside, "not inside the data folder"},
        {data / "logos" / "link-out.png", "not inside the data folder"},
        {data / "logos" / ".." / ".." / "outside" / "secret.png", "not inside the data folder"},
        {data, "not inside the data folder"},
        {data / "logos", "not a regular file"},
        {data / "logos" / "pipe.png", "not a regular file"},
        {data / "logos" / "big.png", "larger than the limit"},
        {data / "logos" / "missing.png", "could not be read"},
        {"logos/a.png", "not inside the data folder"},
    };
    for (const auto& r : refusals) {
        auto refused = read_local_artwork(r.file, data, 100);
        ASSERT_FALSE(refused) << r.file;
        EXPECT_NE(refused.error().find(r.reason), std::string::npos) << r.file << ": " << refused.error();
        // The text never names the file.
        EXPECT_EQ(refused.error().find(root_.string()), std::string::npos) << refused.error();
        EXPECT_EQ(refused.error().find(".png"), std::string::npos) << refused.error();
    }
}

// ---- sizes

TEST(ArtworkSizes, PicturesAreReducedToFitTheirBoxAndNeverEnlarged) {
    struct Case {
        ArtworkSize size;
        PictureSize picture;
        PictureSize expected;
    };
    const Case cases[] = {
        {ArtworkSize::Wide, {1601, 900}, {1600, 899}},
        {ArtworkSize::Wide, {1600, 900}, {1600, 900}},
        {ArtworkSize::Wide, {3840, 2160}, {1600, 900}},
        {ArtworkSize::Wide, {800, 2000}, {360, 900}},
        {ArtworkSize::Portrait, {3000, 200}, {360, 24}},
        {ArtworkSize::Portrait, {10000, 1}, {360, 1}},
        {ArtworkSize::Portrait, {1, 10000}, {1, 540}},
        {ArtworkSize::Portrait, {600, 900}, {360, 540}},
        {ArtworkSize::Portrait, {200, 300}, {200, 300}},
        {ArtworkSize::Portrait, {361, 540}, {360, 539}},
    };
    for (const auto& c : cases) {
        const auto got = reduced_size(c.picture, artwork_box(c.size));
        EXPECT_EQ(got, c.expected) << c.picture.width << "x" << c.picture.height << " -> " << got.width << "x"
                                   << got.height;
    }
    EXPECT_EQ(artwork_box(ArtworkSize::Wide), (PictureSize{1600, 900}));
    EXPECT_EQ(artwork_box(ArtworkSize::Portrait), (PictureSize{360, 540}));
}

std::vector<std::uint8_t> reduce(const std::vector<std::uint8_t>& pixels, PictureSize from, PictureSize to) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(to.width) * to.height * 4, 0xAB);
    box_reduce_pixels(pixels.data(), from.width * 4, from, out.data(), to.width * 4, to);
    return out;
}

TEST(ArtworkSizes, BoxReductionAveragesEachSourcePixelIntoExactlyOneTarget) {
    // 4 x 2 pixels, channel values chosen so each target's mean is exact.
    const std::vector<std::uint8_t> pixels = {
        0,   0,   0,   0,   100, 100, 100, 100, 10, 20, 30, 40, 50, 60, 70, 80,   // row 0
        200, 200, 200, 200, 100, 100, 100, 100, 10, 20, 30, 40, 50, 60, 70, 80,   // row 1
    };
    EXPECT_EQ(reduce(pixels, {4, 2}, {2, 1}), (std::vector<std::uint8_t>{100, 100, 100, 100, 30, 40, 50, 60}));
    // Same size: a copy.
    EXPECT_EQ(reduce(pixels, {4, 2}, {4, 2}), pixels);
    // 3 columns into 2: source column x goes to x * 2 / 3, so columns 0 and 1 together and
    // column 2 alone (each source pixel used once).
    const std::vector<std::uint8_t> three = {9, 9, 9, 9, 1, 1, 1, 1, 4, 4, 4, 4};
    EXPECT_EQ(reduce(three, {3, 1}, {2, 1}), (std::vector<std::uint8_t>{5, 5, 5, 5, 4, 4, 4, 4}));

    // A large uniform picture stays uniform and every target pixel is written, whatever the ratio.
    const PictureSize from{1601, 7};
    std::vector<std::uint8_t> flat(static_cast<std::size_t>(from.width) * from.height * 4);
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<std::uint8_t>(17 + i % 4);
    for (const PictureSize to : {PictureSize{1600, 7}, PictureSize{360, 1}, PictureSize{1, 1}, PictureSize{7, 3}}) {
        const auto out = reduce(flat, from, to);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], 17 + i % 4) << to.width << "x" << to.height << " at " << i;
    }
}

// Reduced a band of rows at a time, each destination row takes its own run of source rows: every
// source row in exactly one, in order, and what a decode holds counts the whole picture in its
// reader's pixels (at least 4 bytes each) and what is made of it.
TEST(ArtworkSizes, EachSourceRowFallsInOneDestinationRowAndADecodeCountsTheWholePicture) {
    const std::pair<std::uint32_t, std::uint32_t> reductions[] = {{7, 7}, {7, 3}, {6000, 360}, {11580, 540}, {1, 1}, {900, 899}};
    for (const auto& [from, to] : reductions) {
        std::uint32_t next = 0;
        for (std::uint32_t row = 0; row < to; ++row) {
            const auto [first, end] = box_source_rows(row, from, to);
            EXPECT_EQ(first, next) << from << " into " << to << ", row " << row;
            EXPECT_LT(first, end) << from << " into " << to << ", row " << row;
            next = end;
        }
        EXPECT_EQ(next, from) << from << " into " << to;
    }

    struct Case {
        PictureSize declared;
        std::uint32_t bytes_per_pixel;
        PictureSize target;
        std::size_t expected;
    };
    const Case cases[] = {
        {{6000, 6000}, 4, {360, 360}, 144'000'000 + 518'400},
        {{6000, 6000}, 1, {360, 360}, 144'000'000 + 518'400}, // grey, scaled in 32 bits
        {{6000, 6000}, 8, {360, 360}, 288'000'000 + 518'400}, // 16 bits a channel
        {{300, 450}, 4, {300, 450}, 2 * 540'000},
        {{11580, 11580}, 1, {540, 540}, std::size_t{536'385'600} + 1'166'400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(artwork_decode_bytes(c.declared, c.bytes_per_pixel, c.target), c.expected) << c.declared.width;
}

// ---- keys

TEST(PictureKeysTest, KeysAreRandomStableAndRevealNothingOfTheAddress) {
    PictureKeys keys;
    const std::string token_address = "https://plex.example:32400/photo/?url=/library/7/thumb&X-Plex-Token=SECRET123";
    const auto [key, dropped] = keys.key_for(token_address, ArtworkSize::Wide);
    EXPECT_TRUE(dropped.empty());
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    for (const char* part : {"SECRET", "plex", "example", "thumb", "library"})
        EXPECT_EQ(key.find(part), std::string::npos) << part;
    EXPECT_EQ(keys.key_for(token_address, ArtworkSize::Portrait).first, key);
    // The first class asked for stays the picture's class.
    const auto origin = keys.origin(key);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->address, token_address);
    EXPECT_EQ(origin->size, ArtworkSize::Wide);
    EXPECT_FALSE(keys.origin("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(keys.origin(token_address));

    // Addresses byte for byte: case and trailing slashes count.
    std::set<std::string> distinct;
    for (const char* address : {"https://a/x.png", "https://a/X.png", "https://a/x.png/", "https://a/x.png?b=1&a=2",
                                "https://a/x.png?a=2&b=1"})
        distinct.insert(keys.key_for(address, ArtworkSize::Portrait).first);
    EXPECT_EQ(distinct.size(), 5u);
    // Two tables (two runs of the app) give the same address different keys.
    PictureKeys other;
    EXPECT_NE(other.key_for(token_address, ArtworkSize::Wide).first, key);
}

TEST(PictureKeysTest, TheLeastRecentlyUsedKeysGoPastTheBound) {
    PictureKeys keys(3);
    const auto a = keys.key_for("https://h/a", ArtworkSize::Portrait).first;
    const auto b = keys.key_for("https://h/b", ArtworkSize::Portrait).first;
    keys.key_for("https://h/c", ArtworkSize::Portrait);
    ASSERT_TRUE(keys.origin(a)); // a used again: b is now the oldest
    const auto [d, dropped] = keys.key_for("https://h/d", ArtworkSize::Portrait);
    EXPECT_EQ(dropped, (std::vector<std::string>{b}));
    EXPECT_FALSE(keys.origin(b));
    EXPECT_TRUE(keys.origin(a));
    EXPECT_EQ(keys.size(), 3u);
    // Asked again, the address gets a fresh key.
    EXPECT_NE(keys.key_for("https://h/b", ArtworkSize::Portrait).first, b);
}

// ---- cache index

TEST(ArtworkCacheIndexTest, EvictsByBytesLeastRecentlyUsedFirst) {
    const std::size_t poster = 360 * 540 * 4;    // 777,600
    const std::size_t backdrop = 1600 * 900 * 4; // 5,760,000
    ArtworkCacheIndex index(2 * backdrop);
    // Many small pictures fit where a count bound would have stopped at a few.
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(index.insert("p" + std::to_string(i), poster).empty());
    EXPECT_EQ(index.size(), 14u);
    EXPECT_EQ(index.bytes(), 14 * poster);
    ASSERT_TRUE(index.touch("p0")); // p0 used again: p1 is the oldest now
    const auto dropped = index.insert("wide", backdrop);
    EXPECT_EQ(dropped, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    EXPECT_LE(index.bytes(), index.capacity());
    EXPECT_TRUE(index.contains("p0"));
    EXPECT_FALSE(index.contains("p1"));

    // Replacing a key counts its bytes once.
    const auto before = index.bytes();
    EXPECT_TRUE(index.insert("p0", poster).empty());
    EXPECT_EQ(index.bytes(), before);

    // A picture larger than the whole bound is not kept and pushes nothing out.
    EXPECT_EQ(index.insert("huge", 3 * backdrop), (std::vector<std::string>{"huge"}));
    EXPECT_FALSE(index.contains("huge"));
    EXPECT_EQ(index.bytes(), before);
    EXPECT_FALSE(index.touch("huge"));

    index.erase("wide");
    EXPECT_EQ(index.bytes(), before - backdrop);
}

TEST(ArtworkCacheIndexTest, KeptPicturesStayAndTheOthersMakeRoom) {
    ArtworkCacheIndex index(4 * 100);
    index.keep("a"); // kept before it is stored, as a view asks before the load ends
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_TRUE(index.insert(key, 100).empty());
    ASSERT_TRUE(index.touch("b"));
    // a is the oldest but kept: c, the oldest of the others, goes.
    EXPECT_EQ(index.insert("e", 100), (std::vector<std::string>{"c"}));
    EXPECT_EQ(index.insert("f", 150), (std::vector<std::string>{"d", "b"}));
    EXPECT_TRUE(index.contains("a"));
    // Kept twice, released once: still kept.
    index.keep("a");
    index.release("a");
    EXPECT_TRUE(index.kept("a"));
    // Only kept pictures left to push out: they stay and count, and the new one is stored past
    // the bound until something can go.
    index.keep("e");
    index.keep("f");
    EXPECT_TRUE(index.insert("g", 200).empty());
    EXPECT_TRUE(index.contains("a") && index.contains("e") && index.contains("f") && index.contains("g"));
    EXPECT_EQ(index.bytes(), 550u);
    // Released for the last time, a counts again and goes when there is no room.
    index.erase("g");
    EXPECT_TRUE(index.insert("h", 50).empty());
    EXPECT_EQ(index.bytes(), 400u);
    index.release("a");
    EXPECT_FALSE(index.kept("a"));
    EXPECT_TRUE(index.contains("a")) << "released, it goes only when room is needed";
    EXPECT_EQ(index.insert("i", 100), (std::vector<std::string>{"a"}));
    EXPECT_LE(index.bytes(), index.capacity());
}

TEST(ArtworkCacheIndexTest, APictureMadeSmallerKeepsItsPlaceAndCountsItsNewBytes) {
    ArtworkCacheIndex index(1000);
    EXPECT_TRUE(index.insert("whole", 600).empty());
    EXPECT_TRUE(index.insert("next", 300).empty());
    EXPECT_TRUE(index.resize("whole", 100).empty());
    EXPECT_EQ(index.bytes(), 400u);
    // Room for what the smaller picture gave back; "whole" is still the oldest.
    EXPECT_TRUE(index.insert("more", 600).empty());
    EXPECT_EQ(index.insert("last", 100), (std::vector<std::string>{"whole"}));
    EXPECT_TRUE(index.resize("unknown", 5).empty());
}

TEST(ArtworkOpeningsTest, TheLastViewsKeepTheirFirstPictures) {
    ArtworkOpenings openings(2, 2);
    using Released = std::vector<std::string>;
    struct Step {
        std::uint64_t view;
        const char* key;
        bool kept;
        Released released;
    };
    const std::vector<Step> steps{
        {1, "a", true, {}},
        {1, "a", false, {}},   // once per view
        {1, "b", true, {}},
        {1, "c", false, {}},   // past its first two
        {2, "a", true, {}},    // another view keeps the same picture once more
        {2, "d", true, {}},
        {1, "b", false, {}},   // an older view asking again is no new view
        {3, "e", true, {"a", "b"}}, // a third view: the oldest lets go
        {2, "x", false, {}},
        {4, "f", true, {"a", "d"}},
    };
    for (const Step& step : steps) {
        const auto change = openings.asked(step.view, step.key);
        EXPECT_EQ(change.kept, step.kept) << step.view << " " << step.key;
        EXPECT_EQ(change.released, step.released) << step.view << " " << step.key;
    }
}

TEST(PictureKeysTest, AKeyRemembersTheLargestSizeItWasShownAt) {
    PictureKeys keys;
    const auto key = keys.key_for("https://h/p", ArtworkSize::Portrait).first;
    EXPECT_EQ(keys.origin(key)->shown, (PictureSize{0, 0}));
    keys.note_shown(key, {123, 185});
    keys.note_shown(key, {100, 150});
    EXPECT_EQ(keys.origin(key)->shown, (PictureSize{123, 185}));
    keys.note_shown(key, {240, 100});
    EXPECT_EQ(keys.origin(key)->shown, (PictureSize{240, 185}));
    keys.note_shown("unknown", {1, 1});
}

// A picture whose bytes were refused stays refused while its key is known; the address asked for
// again after its key went is a new picture.
TEST(PictureKeysTest, ARefusedPictureIsRememberedWhileItsKeyIsKnown) {
    PictureKeys keys(2);
    const auto bad = keys.key_for("https://h/bad", ArtworkSize::Portrait).first;
    const auto good = keys.key_for("https://h/good", ArtworkSize::Portrait).first;
    EXPECT_FALSE(keys.origin(bad)->refused);
    keys.note_refused(bad);
    keys.note_refused("unknown");
    EXPECT_TRUE(keys.origin(bad)->refused);
    EXPECT_FALSE(keys.origin(good)->refused);
    EXPECT_EQ(keys.key_for("https://h/bad", ArtworkSize::Wide).first, bad);
    EXPECT_TRUE(keys.origin(bad)->refused);
    // Pushed out by two others, then asked for again: loaded again.
    ASSERT_TRUE(keys.origin(good));
    keys.key_for("https://h/c", ArtworkSize::Portrait);
    keys.key_for("https://h/d", ArtworkSize::Portrait);
    EXPECT_FALSE(keys.origin(bad));
    const auto again = keys.key_for("https://h/bad", ArtworkSize::Portrait).first;
    EXPECT_FALSE(keys.origin(again)->refused);
}

// ---- order of loads

std::vector<std::string> drain(ArtworkSchedule& schedule) {
    std::vector<std::string> order;
    while (auto next = schedule.start_next()) order.push_back(*next);
    return order;
}

TEST(ArtworkScheduleTest, VisibleFirstThenOldestWithinTheBound) {
    ArtworkSchedule schedule(2);
    schedule.push("a", ArtworkPriority::Soon);
    schedule.push("b", ArtworkPriority::Soon);
    schedule.push("c", ArtworkPriority::Visible);
    schedule.push("d", ArtworkPriority::Soon);
    schedule.push("e", ArtworkPriority::Visible);
    schedule.push("a", ArtworkPriority::Soon);    // already waiting: keeps its place
    schedule.push("d", ArtworkPriority::Visible); // now on screen: moves up, after c and e
    EXPECT_EQ(schedule.waiting(), 5u);

    EXPECT_EQ(drain(schedule), (std::vector<std::string>{"c", "e"}));
    EXPECT_EQ(schedule.in_flight(), 2u);
    EXPECT_FALSE(schedule.start_next());
    schedule.finished();
    EXPECT_EQ(drain(schedule), (std::vector<std::string>{"d"}));
    schedule.push("f", ArtworkPriority::Visible);
    schedule.finished();
    schedule.finished();
    EXPECT_EQ(drain(schedule), (std::vector<std::string>{"f", "a"}));
    schedule.finished();
    schedule.finished();
    EXPECT_EQ(drain(schedule), (std::vector<std::string>{"b"}));
    EXPECT_EQ(schedule.waiting(), 0u);
    // Once started, an address may be queued again (a later load of it).
    schedule.push("c", ArtworkPriority::Soon);
    EXPECT_EQ(schedule.waiting(), 1u);
}

// ---- the decode budget

// Decodes start in the order they ask, within the budget: one that would pass it waits, those
// asking after it wait behind it even when they would fit, and one larger than the whole budget
// starts once it is alone.
TEST(ArtworkDecodeBudgetTest, DecodesStartInTheOrderAskedWithinTheBudget) {
    ArtworkDecodeBudget budget(100);
    struct Step {
        const char* id;
        std::size_t bytes; // asks for them; 0: the decode ends (or stops waiting)
        std::vector<std::string> started;
        std::size_t in_use;
    };
    const Step steps[] = {
        {"a", 60, {"a"}, 60},
        {"b", 30, {"b"}, 90},
        {"c", 50, {}, 90},        // would pass the budget: waits
        {"d", 5, {}, 90},         // would fit, but asked after c: waits behind it
        {"b", 0, {}, 60},         // c still does not fit
        {"a", 0, {"c", "d"}, 55}, // both, in the order asked
        {"e", 250, {}, 55},       // more than the whole budget: waits until it is alone
        {"f", 1, {}, 55},
        {"c", 0, {}, 5},
        {"d", 0, {"e"}, 250},
        {"e", 0, {"f"}, 1},
        {"g", 99, {"g"}, 100},
        {"h", 1, {}, 100},
        {"h", 0, {}, 100},        // stops waiting
        {"f", 0, {}, 99},
        {"g", 0, {}, 0},
    };
    for (const Step& step : steps) {
        std::vector<std::string> started;
        if (step.bytes == 0) {
            started = budget.end(step.id);
        } else if (budget.ask(step.id, step.bytes)) {
            started.push_back(step.id);
        }
        EXPECT_EQ(started, step.started) << step.id << " " << step.bytes;
        EXPECT_EQ(budget.in_use(), step.in_use) << step.id << " " << step.bytes;
    }
    EXPECT_EQ(budget.most_in_use(), 250u);
    EXPECT_EQ(budget.under_way(), 0u);
    EXPECT_EQ(budget.waiting(), 0u);
}

} // namespace
