// The artwork loader and its image provider on a real runtime, against an HTTP server on
// 127.0.0.1 that the tests start, with the Qt event loop as the UI thread.
#include "artwork/artwork_loader.hpp"
#include "artwork/artwork_provider.hpp"

#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "temp_dir.hpp"
#include "testing/qt_app.hpp"

#include "nortavine/network/request.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QQuickTextureFactory>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace nortavine;
using namespace nortavine::desktop;
using nortavine::testing_support::ScriptedReply;
using nortavine::testing_support::ScriptedServer;
using nortavine::testing_support::TempDir;

namespace {

using scene_support::process_until;
using scene_support::qt_app;

// Lets queued work run for a while (to show that something does not happen).
void settle(std::chrono::milliseconds time = std::chrono::milliseconds(150)) { scene_support::settle(time); }

std::string encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

std::string picture(int width, int height, const char* format = "PNG", QColor colour = QColor(200, 40, 90)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return encode(image, format);
}

ScriptedReply image_reply(std::string body, int status = 200) {
    return ScriptedReply{status, std::move(body), "image/png"};
}

// A real PNG of `width` x `height` pixels that all have the value `pixel` (one byte: 8-bit grey,
// three: 8-bit RGB), written row by row through zlib: a picture of gigabytes costs a few hundred
// kilobytes, and nothing here holds its pixels.
std::string flat_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixel) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto put32 = [](std::string& into, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) into.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    auto chunk = [&png, &put32](const char* type, const std::string& data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        std::string typed = std::string(type, 4) + data;
        png += typed;
        put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string header;
    put32(header, width);
    put32(header, height);
    // Depth 8, grey or RGB, or depth 16 RGBA (eight bytes a pixel); deflate, no filter method, no
    // interlace.
    const char depth = pixel.size() == 8 ? '\x10' : '\x08';
    const char colour = pixel.size() == 8 ? '\x06' : pixel.size() == 3 ? '\x02' : '\x00';
    header += std::string{depth, colour, '\x00', '\x00', '\x00'};
    chunk("IHDR", header);

    z_stream stream{};
    deflateInit(&stream, 9);
    std::vector<unsigned char> row(1, 0); // the filter byte, then the row
    for (std::uint32_t x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    std::string compressed;
    std::vector<unsigned char> out(1 << 16);
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return png;
}

// A real PNG whose pixels need `side` x `side` bytes (8-bit grey), all of them zero: a few
// hundred kilobytes that decode to more than the decoder may allocate.
std::string grey_png_bomb(std::uint32_t side) { return flat_png(side, side, {0}); }

// A grey poster of 11580 x 11580 pixels (134 megapixels: 134 MB as grey, 536 MB as RGBA) that
// compresses to some 130 KB; made once.
const std::string& huge_grey_poster() {
    static const std::string png = flat_png(11580, 11580, {128});
    return png;
}

// A poster whose four quarters have colours of their own, to see that it is reduced as a whole.
const QColor kQuarters[] = {QColor(200, 40, 90), QColor(30, 160, 60), QColor(20, 60, 200), QColor(240, 240, 240)};

std::string quartered_poster(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, kQuarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
    return encode(image, "PNG");
}

void expect_quartered(const QImage& image, QSize size) {
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QColor seen = image.pixelColor(size.width() / 4 + (quarter % 2) * size.width() / 2,
                                             size.height() / 4 + (quarter / 2) * size.height() / 2);
        EXPECT_EQ(seen.rgb(), kQuarters[quarter].rgb()) << "quarter " << quarter;
    }
}

// The process's resident size means nothing under AddressSanitizer or ThreadSanitizer (their
// shadow memory, and the quarantine of freed blocks); without them, the resident high-water mark
// checks the loader's own accounting.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeCounts = false;
#else
constexpr bool kResidentSizeCounts = true;
#endif

// A line of /proc/self/status ("VmHWM", "VmRSS") in bytes; 0 when it cannot be read.
std::size_t process_status_bytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
    return 0;
}

// Sets the resident high-water mark back to the resident size of now and answers that size; none
// in a sanitizer build, or where the system does not allow it.
std::optional<std::size_t> reset_resident_peak() {
    if (!kResidentSizeCounts) return std::nullopt;
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    if (!clear) return std::nullopt;
    return process_status_bytes("VmRSS");
}

std::size_t resident_growth(std::size_t since) {
    const std::size_t peak = process_status_bytes("VmHWM");
    return peak > since ? peak - since : 0;
}

class ArtworkLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app(); }

    void SetUp() override {
        auto started = Runtime::start();
        ASSERT_TRUE(started) << started.error();
        runtime_ = std::move(*started);
    }
    void TearDown() override {
        loader_.reset();
        runtime_->shutdown();
    }

    ArtworkLoader& make_loader(ArtworkLoaderOptions options = {}) {
        if (options.data_folder.empty()) options.data_folder = data_.path();
        loader_ = std::make_unique<ArtworkLoader>(runtime_->handle(), std::move(options));
        return *loader_;
    }

    // The outcome of one request as the caller sees it.
    struct Outcome {
        std::optional<ArtworkPicture> picture;
        bool failed = false;
        bool ended() const { return picture || failed; }
    };

    std::shared_ptr<Outcome> ask(const std::string& address, ArtworkSize size = ArtworkSize::Portrait,
                                 std::uint64_t generation = 0, ArtworkPriority priority = ArtworkPriority::Visible) {
        auto outcome = std::make_shared<Outcome>();
        loader_->request_artwork(
            address, size, generation, [outcome](const ArtworkPicture& picture) { outcome->picture = picture; },
            priority, [outcome] { outcome->failed = true; });
        return outcome;
    }

    std::shared_ptr<Outcome> load(const std::string& address, ArtworkSize size = ArtworkSize::Portrait) {
        auto outcome = ask(address, size);
        EXPECT_TRUE(process_until([&] { return outcome->ended(); })) << "no answer";
        return outcome;
    }

    // What QML gets for `key` from the provider.
    struct Served {
        QImage image;
        QString error;
    };
    std::optional<Served> serve(QQuickAsyncImageProvider& provider, const QString& key, QSize requested = QSize()) {
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(key, requested));
        bool finished = false;
        QObject::connect(response.get(), &QQuickImageResponse::finished, [&finished] { finished = true; });
        if (!process_until([&] { return finished; })) return std::nullopt;
        Served served;
        served.error = response->errorString();
        if (std::unique_ptr<QQuickTextureFactory> factory{response->textureFactory()}) served.image = factory->image();
        return served;
    }

    TempDir data_{"artwork-data"};
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<ArtworkLoader> loader_;
    ScriptedServer server_;
};

// ---- one load per address, in the order asked

TEST_F(ArtworkLoaderTest, RequestsForOneAddressShareOneFetchAndAreAnsweredInOrder) {
    server_.serve("/a.png", image_reply(picture(300, 450)));
    server_.hold("/a.png");
    make_loader();
    std::vector<std::uint64_t> answered;
    std::vector<QString> keys;
    for (std::uint64_t generation : {7, 8, 9}) {
        loader_->request_artwork(server_.address() + "/a.png", ArtworkSize::Portrait, generation,
                         [&](const ArtworkPicture& picture) {
                             answered.push_back(picture.generation);
                             keys.push_back(picture.key);
                         });
    }
    ASSERT_TRUE(server_.wait_for("/a.png"));
    settle();
    server_.release();
    ASSERT_TRUE(process_until([&] { return answered.size() == 3; }));
    EXPECT_EQ(server_.hits("/a.png"), 1);
    EXPECT_EQ(answered, (std::vector<std::uint64_t>{7, 8, 9}));
    EXPECT_TRUE(keys[0] == keys[1] && keys[1] == keys[2]);

    // Cached now: answered before request returns, with no fetch.
    bool at_once = false;
    loader_->request_artwork(server_.address() + "/a.png", ArtworkSize::Portrait, 10,
                     [&](const ArtworkPicture& picture) { at_once = picture.generation == 10 && picture.key == keys[0]; });
    EXPECT_TRUE(at_once);
    EXPECT_EQ(server_.hits("/a.png"), 1);
}

// What a page about to be shown reads: a held picture as a request would answer it, and for
// anything else nothing, with no load started.
TEST_F(ArtworkLoaderTest, AHeldPictureIsReadWithoutALoadAndAnotherStartsNone) {
    server_.serve("/a.png", image_reply(picture(300, 450)));
    server_.serve("/b.png", image_reply(picture(300, 450)));
    make_loader();
    const auto loaded = load(server_.address() + "/a.png");
    ASSERT_TRUE(loaded->picture);

    const auto held = loader_->held_artwork(server_.address() + "/a.png", ArtworkSize::Portrait, 4);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->key, loaded->picture->key);
    EXPECT_EQ(held->url, loaded->picture->url);
    EXPECT_EQ(held->generation, 4u);
    EXPECT_FALSE(held->image.isNull());

    EXPECT_FALSE(loader_->held_artwork(server_.address() + "/b.png", ArtworkSize::Portrait, 4));
    EXPECT_FALSE(loader_->held_artwork("ftp://127.0.0.1/poster.jpg", ArtworkSize::Portrait, 4));
    settle();
    EXPECT_EQ(loader_->loads_in_flight(), 0u);
    EXPECT_EQ(server_.hits("/a.png"), 1);
    EXPECT_EQ(server_.hits("/b.png"), 0);
}

// While a page's first frame is being made the pictures' bytes still come, but nothing is decoded
// until the last hold goes; a picture already held is answered at once all the same.
TEST_F(ArtworkLoaderTest, DecodingWaitsWhileHeldAndTheBytesStillCome) {
    server_.serve("/cached.png", image_reply(picture(300, 450)));
    server_.serve("/a.png", image_reply(picture(300, 450)));
    server_.serve("/b.png", image_reply(picture(300, 450)));
    make_loader();
    ASSERT_TRUE(load(server_.address() + "/cached.png")->picture);

    loader_->hold_decodes();
    loader_->hold_decodes();
    const auto a = ask(server_.address() + "/a.png");
    const auto b = ask(server_.address() + "/b.png");
    const auto cached = ask(server_.address() + "/cached.png");
    EXPECT_TRUE(cached->picture) << "a held picture needs no decoding";
    ASSERT_TRUE(server_.wait_for("/a.png"));
    ASSERT_TRUE(server_.wait_for("/b.png"));
    settle();
    EXPECT_FALSE(a->ended());
    EXPECT_FALSE(b->ended());

    loader_->release_decodes();
    settle();
    EXPECT_FALSE(a->ended()) << "one hold is still there";

    loader_->release_decodes();
    ASSERT_TRUE(process_until([&] { return a->ended() && b->ended(); }));
    EXPECT_TRUE(a->picture);
    EXPECT_TRUE(b->picture);
    EXPECT_EQ(server_.hits("/a.png"), 1);
    EXPECT_EQ(loader_->loads_in_flight(), 0u);

    // A release with no hold left changes nothing: the next picture is decoded as it comes.
    loader_->release_decodes();
    server_.serve("/c.png", image_reply(picture(300, 450)));
    EXPECT_TRUE(load(server_.address() + "/c.png")->picture);
}

TEST_F(ArtworkLoaderTest, LoadsInFlightAreBounded) {
    const std::vector<std::string> paths = {"/1", "/2", "/3", "/4", "/5", "/6"};
    for (const auto& path : paths) {
        server_.serve(path, image_reply(picture(20, 30)));
        server_.hold(path);
    }
    ArtworkLoaderOptions options;
    options.max_in_flight = 3;
    make_loader(std::move(options));
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& path : paths) outcomes.push_back(ask(server_.address() + path));
    ASSERT_TRUE(server_.wait_for_requests(3));
    settle();
    // What the server saw, in order ("+" arrived, "-" answered), for a count that is not three.
    std::string seen;
    for (const std::string& event : server_.events()) seen += event + " ";
    EXPECT_EQ(server_.requests().size(), 3u) << seen;
    EXPECT_EQ(loader_->loads_in_flight(), 3u);
    server_.release();
    ASSERT_TRUE(process_until([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); });
    }));
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome->picture);
    EXPECT_LE(server_.most_in_flight(), 3);
    EXPECT_EQ(loader_->most_loads_in_flight(), 3u);
    EXPECT_EQ(loader_->loads_in_flight(), 0u);
}

TEST_F(ArtworkLoaderTest, VisiblePicturesStartFirst) {
    for (const char* path : {"/s1", "/s2", "/s3", "/s4", "/v1", "/v2"}) server_.serve(path, image_reply(picture(20, 30)));
    server_.hold("/s1");
    ArtworkLoaderOptions options;
    options.max_in_flight = 1; // one at a time, so the server sees the order they start in
    make_loader(std::move(options));
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const char* path : {"/s1", "/s2", "/s3", "/s4"})
        outcomes.push_back(ask(server_.address() + path, ArtworkSize::Portrait, 0, ArtworkPriority::Soon));
    outcomes.push_back(ask(server_.address() + "/v1"));
    outcomes.push_back(ask(server_.address() + "/v2", ArtworkSize::Portrait, 0, ArtworkPriority::Soon));
    // /v2 comes on screen while it waits: it moves up, behind /v1.
    outcomes.push_back(ask(server_.address() + "/v2"));
    ASSERT_TRUE(server_.wait_for("/s1"));
    server_.release();
    ASSERT_TRUE(process_until([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); });
    }));
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome->picture);
    EXPECT_EQ(server_.targets(), (std::vector<std::string>{"/s1", "/v1", "/v2", "/s2", "/s3", "/s4"}));
}

// ---- sizes

TEST_F(ArtworkLoaderTest, PicturesAreDecodedByContentAndReducedIntoTheirBox) {
    struct Case {
        const char* path;
        std::string body;
        ArtworkSize size;
        QSize expected;
    };
    const Case cases[] = {
        {"/wide.png", picture(1601, 900), ArtworkSize::Wide, {1600, 899}},
        {"/exact.png", picture(1600, 900), ArtworkSize::Wide, {1600, 900}},
        {"/strip.png", picture(3000, 200), ArtworkSize::Portrait, {360, 24}},
        {"/line.png", picture(10000, 1), ArtworkSize::Portrait, {360, 1}},
        {"/small.png", picture(200, 300), ArtworkSize::Portrait, {200, 300}},
        // Formats are taken from the bytes, not from the name or the content type.
        {"/named.png", picture(600, 900, "JPEG"), ArtworkSize::Portrait, {360, 540}},
        {"/poster.jpg", picture(720, 1080, "WEBP"), ArtworkSize::Portrait, {360, 540}},
    };
    for (const auto& c : cases) server_.serve(c.path, ScriptedReply{200, c.body, "text/plain"});
    make_loader();
    for (const auto& c : cases) {
        const auto outcome = load(server_.address() + c.path, c.size);
        ASSERT_TRUE(outcome->picture) << c.path;
        EXPECT_EQ(outcome->picture->image.size(), c.expected) << c.path;
        EXPECT_EQ(outcome->picture->image.format(), QImage::Format_RGBA8888) << c.path;
        // The colour survives the reduction (JPEG and WebP within their loss).
        const QColor middle = outcome->picture->image.pixelColor(c.expected.width() / 2, c.expected.height() / 2);
        EXPECT_NEAR(middle.red(), 200, 6) << c.path;
        EXPECT_NEAR(middle.green(), 40, 6) << c.path;
    }
    // The screens' single fetch: its flag chooses the wide class.
    server_.serve("/hero.png", image_reply(picture(3200, 1800)));
    std::optional<ArtworkPicture> hero;
    spawn_artwork_fetch(*loader_, server_.address() + "/hero.png", true, 3,
                        [&hero](const ArtworkPicture& loaded) { hero = loaded; });
    ASSERT_TRUE(process_until([&] { return hero.has_value(); }));
    EXPECT_EQ(hero->image.size(), QSize(1600, 900));
    EXPECT_EQ(hero->generation, 3u);
    // The first request decides the class: asked again as portrait, the wide picture is given.
    const auto again = load(server_.address() + "/wide.png", ArtworkSize::Portrait);
    ASSERT_TRUE(again->picture);
    EXPECT_EQ(again->picture->image.size(), QSize(1600, 899));
    EXPECT_EQ(server_.hits("/wide.png"), 1);
}

// ---- failures and refusals

TEST_F(ArtworkLoaderTest, ANotFoundPictureIsAskedForAgainNextTime) {
    server_.script("/late.png", {image_reply("{}", 404), image_reply(picture(10, 10))});
    make_loader();
    const auto first = load(server_.address() + "/late.png");
    EXPECT_TRUE(first->failed);
    EXPECT_FALSE(first->picture);
    const auto second = load(server_.address() + "/late.png");
    EXPECT_TRUE(second->picture);
    EXPECT_EQ(server_.hits("/late.png"), 2);
}

TEST_F(ArtworkLoaderTest, RefusesWhatItMustNotReadOrDecode) {
    const auto data = data_.path();
    TempDir elsewhere("artwork-elsewhere");
    const std::string png = picture(40, 60);
    std::filesystem::create_directories(data / "logos");
    std::ofstream(data / "logos" / "ok.png", std::ios::binary) << png;
    std::ofstream(elsewhere.path() / "private.png", std::ios::binary) << png;
    std::filesystem::create_symlink(elsewhere.path() / "private.png", data / "logos" / "out.png");

    server_.serve("/big.png", image_reply(png + std::string(kArtworkMaxBytes + 1 - png.size(), '\0')));
    server_.serve("/bomb.png", image_reply(grey_png_bomb(24000)));
    server_.serve("/plain.bmp", image_reply(encode(QImage(8, 8, QImage::Format_RGB32), "BMP")));
    server_.serve("/text.png", image_reply("<html>not a picture</html>"));
    server_.serve("/broken.png", image_reply(png.substr(0, png.size() / 2)));
    server_.serve("/fine.png", image_reply(png));
    make_loader();

    // Inside the data folder a picture loads; so does a picture just under the body cap.
    EXPECT_TRUE(load((data / "logos" / "ok.png").string())->picture);
    EXPECT_TRUE(load(server_.address() + "/fine.png")->picture);

    const std::string refused[] = {
        (elsewhere.path() / "private.png").string(), // outside the data folder
        (data / "logos" / "out.png").string(),       // a link inside that leads out
        (data / "logos" / "missing.png").string(),
        (data / "logos").string(), // a folder
        "ftp://127.0.0.1/poster.jpg",
        "file://" + (data / "logos" / "ok.png").string(),
        "logos/ok.png",
        "plex://server-1/library/metadata/1/thumb", // no module resolves references here
        server_.address() + "/big.png",              // 16 MiB and one byte
        server_.address() + "/bomb.png",             // past the decoder's allocation limit
        server_.address() + "/plain.bmp",            // a format the loader does not take
        server_.address() + "/text.png",
        server_.address() + "/broken.png",
    };
    for (const auto& address : refused) {
        const auto outcome = load(address);
        EXPECT_TRUE(outcome->failed) << address;
        EXPECT_FALSE(outcome->picture) << address;
    }
    EXPECT_EQ(loader_->cached_bytes(), 2 * 40 * 60 * 4u);
}

// A picture whose bytes the loader cannot take is refused from then on without a fetch, however
// often its card asks again (a row made again by scrolling, a page loaded again); a failed fetch
// is asked for again (above).
TEST_F(ArtworkLoaderTest, APictureItCannotDecodeIsNotFetchedAgain) {
    const std::string png = picture(40, 60);
    const std::pair<const char*, std::string> cases[] = {
        {"/text.png", "<html>not a picture</html>"},
        {"/plain.bmp", encode(QImage(8, 8, QImage::Format_RGB32), "BMP")},
        {"/broken.png", png.substr(0, png.size() / 2)},
        {"/bomb.png", grey_png_bomb(24000)},
    };
    for (const auto& [path, body] : cases) server_.serve(path, image_reply(body));
    make_loader();
    for (const auto& [path, body] : cases) EXPECT_TRUE(load(server_.address() + path)->failed) << path;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [path, body] : cases) {
            const auto again = ask(server_.address() + path);
            EXPECT_TRUE(again->failed) << path << ": refused before the request returns";
            ASSERT_TRUE(process_until([&] { return again->ended(); })) << path;
            EXPECT_EQ(server_.hits(path), 1) << path;
        }
    }
    EXPECT_EQ(loader_->loads_in_flight(), 0u);
}

TEST_F(ArtworkLoaderTest, ReferencesAreResolvedAtEachFetchAndNeverReachTheUrlOrTheLog) {
    nortavine::testing_support::LogCapture logs;
    server_.serve("/thumb/1", image_reply(picture(30, 45)));
    std::vector<std::string> asked;
    ArtworkLoaderOptions options;
    options.cache_bytes = 30 * 45 * 4; // room for one picture
    options.opening_pictures = 0;      // and none kept for the view
    const std::string origin = server_.address();
    options.resolve = [&asked, origin](std::string reference) -> Task<std::expected<std::string, std::string>> {
        asked.push_back(reference);
        if (reference == "plex://server-1/thumb/1") co_return origin + "/thumb/1?X-Plex-Token=SECRET";
        if (reference == "plex://server-1/elsewhere") co_return std::string("ftp://127.0.0.1/x");
        co_return std::unexpected(std::string("not signed in"));
    };
    make_loader(std::move(options));
    const auto loaded = load("plex://server-1/thumb/1");
    ASSERT_TRUE(loaded->picture);
    for (const QString& shown : {loaded->picture->key, loaded->picture->url.toString()}) {
        EXPECT_FALSE(shown.contains(QStringLiteral("SECRET"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("thumb"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("127.0.0.1"))) << shown.toStdString();
    }
    EXPECT_EQ(loaded->picture->url, QUrl(QStringLiteral("image://artwork/") + loaded->picture->key));
    EXPECT_EQ(server_.requests_to("/thumb/1").at(0).target, "/thumb/1?X-Plex-Token=SECRET");
    // A resolution that fails or leads off the web refuses the picture.
    EXPECT_TRUE(load("plex://server-2/thumb/1")->failed);
    EXPECT_TRUE(load("plex://server-1/elsewhere")->failed);
    EXPECT_EQ(server_.hits("/thumb/1"), 1);
    // Evicted (the last refusal took no room, so evict by loading another picture) and asked
    // again: resolved again, not from anything kept.
    server_.serve("/other.png", image_reply(picture(30, 45)));
    ASSERT_TRUE(load(server_.address() + "/other.png")->picture);
    ASSERT_TRUE(load("plex://server-1/thumb/1")->picture);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "plex://server-1/thumb/1"), 2);
    EXPECT_EQ(server_.hits("/thumb/1"), 2);
    for (const auto& line : logs.lines()) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("thumb"), std::string::npos) << line;
    }
}

// ---- pictures that would not fit in memory

// A page's first row of eight grey posters of 11580 x 11580 pixels (134 megapixels, some 130 KB
// each on the wire), asked for at once: each is refused from its header before any pixel is
// decoded, so the loader's pixels stay within the cache bound plus 64 MiB; asked for again they
// fail at once, with no fetch; and an ordinary poster shows after them as before.
TEST_F(ArtworkLoaderTest, EightHugePostersAskedAtOnceStayWithinTheMemoryBound) {
    const std::string& huge = huge_grey_poster();
    ASSERT_LT(huge.size(), std::size_t{256} << 10);
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back("/huge/" + std::to_string(i) + ".png");
        server_.serve(paths.back(), image_reply(huge));
        server_.hold(paths.back());
    }
    server_.serve("/poster.png", image_reply(quartered_poster(600, 900)));
    make_loader();
    const std::size_t bound = loader_->cache_capacity() + (std::size_t{64} << 20);
    const auto resident = reset_resident_peak();

    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& path : paths) outcomes.push_back(ask(server_.address() + path));
    ASSERT_TRUE(server_.wait_for_requests(paths.size()));
    server_.release(); // all eight bodies at once
    ASSERT_TRUE(process_until(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); }); },
        std::chrono::seconds(120)));
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome->failed);
    EXPECT_LE(loader_->most_pixel_bytes(), bound);
    if (resident) {
        EXPECT_LE(resident_growth(*resident), bound) << "the process's resident peak";
    }

    for (const auto& path : paths) {
        const auto again = ask(server_.address() + path);
        EXPECT_TRUE(again->failed) << path << ": refused before the request returns";
        ASSERT_TRUE(process_until([&] { return again->ended(); }, std::chrono::seconds(60))) << path;
        EXPECT_EQ(server_.hits(path), 1) << path;
    }

    const auto poster = load(server_.address() + "/poster.png");
    ASSERT_TRUE(poster->picture);
    expect_quartered(poster->picture->image, QSize(360, 540));
    std::unique_ptr<QQuickAsyncImageProvider> provider(loader_->make_image_provider());
    const auto card = serve(*provider, poster->picture->key, QSize(123, 185));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->image.size(), QSize(123, 185));
}

// A picture just under the bound on pixels (4096 x 4096, 16.7 megapixels) is decoded into its
// class's box: read straight at that size where its reader can (RGB PNG, JPEG), else decoded in
// its own pixels (one byte each for grey) and reduced from them, with no copy of the whole
// picture in other pixels.
TEST_F(ArtworkLoaderTest, APictureJustUnderThePixelBoundIsDecodedAtItsTarget) {
    QImage grey(4096, 4096, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    struct Case {
        const char* path;
        std::string body;
        ArtworkSize size;
        QSize expected;
        QColor colour;
        std::size_t decoding; // what the decodes may have held at once so far, rows converted aside
    };
    const std::size_t rows = std::size_t{2} << 20; // the rows converted to RGBA at a time
    const Case cases[] = {
        {"/colour.png", flat_png(4096, 4096, {200, 40, 90}), ArtworkSize::Portrait, {360, 360}, QColor(200, 40, 90),
         2 * 360 * 360 * 4 + rows},
        {"/wide.png", flat_png(4095, 2730, {200, 40, 90}), ArtworkSize::Wide, {1350, 900}, QColor(200, 40, 90),
         2 * 1350 * 900 * 4 + rows},
        {"/grey.jpg", encode(grey, "JPEG"), ArtworkSize::Portrait, {360, 360}, QColor(128, 128, 128),
         2 * 1350 * 900 * 4 + rows},
        {"/grey.png", flat_png(4096, 4096, {128}), ArtworkSize::Portrait, {360, 360}, QColor(128, 128, 128),
         4096 * 4096 + 360 * 360 * 4 + rows},
    };
    grey = QImage();
    for (const auto& c : cases) server_.serve(c.path, image_reply(c.body));
    make_loader();
    const std::size_t bound = loader_->cache_capacity() + (std::size_t{64} << 20);
    const auto resident = reset_resident_peak();
    for (const auto& c : cases) {
        const auto outcome = load(server_.address() + c.path, c.size);
        ASSERT_TRUE(outcome->picture) << c.path;
        EXPECT_EQ(outcome->picture->image.size(), c.expected) << c.path;
        EXPECT_EQ(outcome->picture->image.format(), QImage::Format_RGBA8888) << c.path;
        const QColor middle = outcome->picture->image.pixelColor(c.expected.width() / 2, c.expected.height() / 2);
        EXPECT_NEAR(middle.red(), c.colour.red(), 3) << c.path;
        EXPECT_NEAR(middle.green(), c.colour.green(), 3) << c.path;
        EXPECT_NEAR(middle.blue(), c.colour.blue(), 3) << c.path;
        EXPECT_LE(loader_->most_decoding_bytes(), c.decoding) << c.path;
    }
    EXPECT_LE(loader_->most_pixel_bytes(), bound);
    if (resident) {
        EXPECT_LE(resident_growth(*resident), bound) << "the process's resident peak";
    }
}

// Sixteen pictures just under the bound on pixels in 16-bit RGBA (128 MiB each to decode) are
// asked for, then an ordinary poster: the large ones give their places among the loads back and
// wait in a lane of their own, decoded one at a time, so the poster is fetched and decoded at once
// while they are still queued; then every large one loads too, each fetched once (the lane keeps
// the bytes of those waiting for it), within the budget of pixels.
TEST_F(ArtworkLoaderTest, AnOrdinaryPosterNeverWaitsBehindHugePictures) {
    const std::string huge = flat_png(4096, 4095, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff});
    std::vector<std::string> paths;
    for (int i = 0; i < 16; ++i) {
        paths.push_back("/huge/" + std::to_string(i) + ".png");
        server_.serve(paths.back(), image_reply(huge));
    }
    server_.serve("/poster.png", image_reply(quartered_poster(300, 450)));
    make_loader();
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& path : paths) outcomes.push_back(ask(server_.address() + path));
    ASSERT_TRUE(server_.wait_for_requests(8)) << "the huge pictures are being fetched";

    const auto asked = std::chrono::steady_clock::now();
    const auto poster = ask(server_.address() + "/poster.png");
    ASSERT_TRUE(process_until([&] { return poster->ended(); }, std::chrono::seconds(120)));
    const auto took = std::chrono::steady_clock::now() - asked;
    const auto still_queued =
        std::count_if(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return !outcome->ended(); });
    ASSERT_TRUE(poster->picture);
    expect_quartered(poster->picture->image, QSize(300, 450));
    // What shows the poster did not wait is the order: at most the one large picture already
    // being decoded ended before it. The time only bounds a wait for a place among the loads; it
    // leaves room for a machine that shares its cores with the large decode beside the poster.
    EXPECT_GE(still_queued, 15) << "the huge pictures were decoded before the poster";
    EXPECT_LT(took, std::chrono::seconds(5))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

    ASSERT_TRUE(process_until(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); }); },
        std::chrono::seconds(600)));
    int fetches = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(outcomes[i]->picture) << paths[i];
        EXPECT_EQ(outcomes[i]->picture->image.size(), QSize(360, 360)) << paths[i];
        fetches += server_.hits(paths[i]);
    }
    EXPECT_EQ(fetches, static_cast<int>(paths.size())) << "the large pictures were fetched " << fetches << " times";
    EXPECT_EQ(server_.hits("/poster.png"), 1);
    EXPECT_LE(loader_->most_decoding_bytes(), kArtworkDecodeBudgetBytes);
    EXPECT_EQ(loader_->loads_in_flight(), 0u);
}

// Large pictures whose bytes do not fit in the lane's budget (here: room for one body only) let
// them go and are fetched again, one at a time, when the lane is empty: each still loads, fetched
// twice at most.
TEST_F(ArtworkLoaderTest, LargePicturesBeyondTheLanesBytesAreFetchedAgainAndLoad) {
    const std::string huge = flat_png(4096, 4095, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff});
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("/beyond/" + std::to_string(i) + ".png");
        server_.serve(paths.back(), image_reply(huge));
        server_.hold(paths.back());
    }
    ArtworkLoaderOptions options;
    options.large_lane_bytes = 1;
    make_loader(std::move(options));
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& path : paths) outcomes.push_back(ask(server_.address() + path));
    ASSERT_TRUE(server_.wait_for_requests(paths.size()));
    server_.release();
    ASSERT_TRUE(process_until(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); }); },
        std::chrono::seconds(600)));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(outcomes[i]->picture) << paths[i];
        EXPECT_EQ(outcomes[i]->picture->image.size(), QSize(360, 360)) << paths[i];
        EXPECT_LE(server_.hits(paths[i]), 2) << paths[i];
    }
    EXPECT_EQ(loader_->loads_in_flight(), 0u);
}

// The decodes under way share one budget of pixels: with room for one 2000 x 2000 picture at a
// time, six asked at once all load, one decode after the other; with less room than one picture
// needs, each still loads, alone.
TEST_F(ArtworkLoaderTest, DecodesUnderWayShareOneBudgetOfPixels) {
    const std::string png = flat_png(2000, 2000, {90});
    // Its grey pixels, what is made of them and the rows converted to RGBA at a time.
    const std::size_t one = 2000 * 2000 + 360 * 360 * 4 + (std::size_t{2} << 20);
    const std::size_t budgets[] = {std::size_t{20} << 20, std::size_t{1} << 20};
    std::size_t asked = 0;
    for (const std::size_t budget : budgets) {
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i) {
            paths.push_back("/budget-" + std::to_string(budget) + "/" + std::to_string(i) + ".png");
            server_.serve(paths.back(), image_reply(png));
            server_.hold(paths.back());
        }
        ArtworkLoaderOptions options;
        options.decode_budget_bytes = budget;
        make_loader(std::move(options));
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (const auto& path : paths) outcomes.push_back(ask(server_.address() + path));
        asked += paths.size();
        ASSERT_TRUE(server_.wait_for_requests(asked)) << budget;
        server_.release();
        ASSERT_TRUE(process_until(
            [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->ended(); }); },
            std::chrono::seconds(60)))
            << budget;
        for (const auto& outcome : outcomes) {
            ASSERT_TRUE(outcome->picture) << budget;
            EXPECT_EQ(outcome->picture->image.size(), QSize(360, 360)) << budget;
        }
        EXPECT_LE(loader_->most_decoding_bytes(), one) << budget << ": one decode at a time";
    }
}

// ---- the cache and the provider

TEST_F(ArtworkLoaderTest, TheCacheIsBoundedByBytesAndAnEvictedPictureIsFetchedAgainWhenShown) {
    const std::size_t backdrop = 1600 * 900 * 4;
    for (const char* path : {"/b1", "/b2", "/b3"}) server_.serve(path, image_reply(picture(1600, 900)));
    ArtworkLoaderOptions options;
    options.cache_bytes = backdrop * 5 / 2;
    make_loader(std::move(options));
    std::vector<QString> keys;
    for (const char* path : {"/b1", "/b2", "/b3"}) {
        const auto outcome = load(server_.address() + path, ArtworkSize::Wide);
        ASSERT_TRUE(outcome->picture);
        keys.push_back(outcome->picture->key);
        EXPECT_LE(loader_->cached_bytes(), loader_->cache_capacity());
    }
    EXPECT_EQ(loader_->cached_bytes(), 2 * backdrop);

    std::unique_ptr<QQuickAsyncImageProvider> provider(loader_->make_image_provider());
    // /b3 is cached: served without a fetch.
    auto cached = serve(*provider, keys[2]);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->image.size(), QSize(1600, 900));
    EXPECT_EQ(server_.hits("/b3"), 1);
    // /b1 was evicted (least recently used): served after a second fetch, with its own class.
    auto again = serve(*provider, keys[0]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->error.isEmpty()) << again->error.toStdString();
    EXPECT_EQ(again->image.size(), QSize(1600, 900));
    EXPECT_EQ(server_.hits("/b1"), 2);
    EXPECT_LE(loader_->cached_bytes(), loader_->cache_capacity());
    // A key never handed out is an error, not a hang.
    auto unknown = serve(*provider, QStringLiteral("00000000000000000000000000000000"));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->error.isEmpty());
    EXPECT_TRUE(unknown->image.isNull());
    // A picture that can no longer be fetched fails its response too.
    server_.serve("/b2", image_reply("{}", 404));
    auto gone = serve(*provider, keys[1]);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->error.isEmpty());
}

// A card shows its poster at its own size: the cache holds that, not the picture's 300 x 450; a
// picture loaded again is decoded at that size; shown larger elsewhere, it is loaded again larger.
TEST_F(ArtworkLoaderTest, APictureIsHeldAtTheSizeItIsShownAt) {
    server_.serve("/poster.jpg", image_reply(picture(300, 450, "JPEG")));
    for (const char* path : {"/o1.png", "/o2.png"}) server_.serve(path, image_reply(picture(300, 450)));
    ArtworkLoaderOptions options;
    options.cache_bytes = 300 * 450 * 4 + 1000; // one whole poster
    options.opening_pictures = 0;
    make_loader(std::move(options));
    const auto loaded = load(server_.address() + "/poster.jpg");
    ASSERT_TRUE(loaded->picture);
    EXPECT_EQ(loaded->picture->image.size(), QSize(300, 450)) << "shown nowhere yet: kept whole";
    EXPECT_EQ(loader_->cached_bytes(), 300 * 450 * 4u);

    std::unique_ptr<QQuickAsyncImageProvider> provider(loader_->make_image_provider());
    const QSize card(123, 185);
    auto shown = serve(*provider, loaded->picture->key, card);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image.size(), card);
    EXPECT_EQ(loader_->cached_bytes(), 123 * 185 * 4u) << "held at the card's size";
    // The same picture shown as before, and its corners cut from what is held: the same pixels
    // as from the whole picture.
    auto again = serve(*provider, loaded->picture->key, card);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->image, shown->image);
    EXPECT_EQ(server_.hits("/poster.jpg"), 1);
    // The controller's requests take what is held, at once.
    const auto asked = ask(server_.address() + "/poster.jpg");
    ASSERT_TRUE(asked->picture);
    EXPECT_EQ(asked->picture->image.size(), card);

    // Pushed out by whole pictures, then shown again: fetched again and decoded at the card's size.
    ASSERT_TRUE(load(server_.address() + "/o1.png")->picture);
    ASSERT_TRUE(load(server_.address() + "/o2.png")->picture);
    auto reloaded = serve(*provider, loaded->picture->key, card);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->image.size(), card);
    EXPECT_EQ(server_.hits("/poster.jpg"), 2);
    EXPECT_EQ(loader_->cached_bytes(), 123 * 185 * 4u) << "decoded at the card's size, nothing larger kept";

    // Shown larger (a details page): loaded again at that size, and held at it from then on.
    const QSize large(200, 300);
    auto larger = serve(*provider, loaded->picture->key, large);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->image.size(), large);
    EXPECT_EQ(server_.hits("/poster.jpg"), 3);
    auto card_again = serve(*provider, loaded->picture->key, card);
    ASSERT_TRUE(card_again);
    EXPECT_EQ(card_again->image.size(), card);
    EXPECT_EQ(server_.hits("/poster.jpg"), 3) << "a card is cut from the larger picture held";
}

// A grid notes the size its card shows a poster at before asking for it: the first load decodes
// it straight at that size (the largest noted), and the card is served from it without a second
// fetch or a second scaling; nothing noted, it is kept whole as before.
TEST_F(ArtworkLoaderTest, APictureNotedAsShownIsDecodedAtThatSizeOnItsFirstLoad) {
    const QSize card(123, 185);
    struct Case {
        const char* path;
        std::vector<QSize> noted;
        QSize held;
    };
    const std::vector<Case> cases = {
        {"/whole.jpg", {}, {300, 450}},
        {"/empty.jpg", {QSize()}, {300, 450}},
        {"/card.jpg", {card}, card},
        {"/card.png", {card}, card},
        {"/larger.jpg", {QSize(200, 300), card}, {200, 300}},
    };
    make_loader();
    std::unique_ptr<QQuickAsyncImageProvider> provider(loader_->make_image_provider());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool jpeg = std::string_view(c.path).ends_with(".jpg");
        server_.serve(c.path, image_reply(picture(300, 450, jpeg ? "JPEG" : "PNG")));
        const std::string address = server_.address() + c.path;
        for (const QSize& size : c.noted) loader_->note_shown(address, ArtworkSize::Portrait, size);
        const auto loaded = load(address);
        ASSERT_TRUE(loaded->picture);
        EXPECT_EQ(loaded->picture->image.size(), c.held);
        auto shown = serve(*provider, loaded->picture->key, card);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->image.size(), card);
        EXPECT_EQ(server_.hits(c.path), 1);
    }
    // A refused address notes nothing and is still refused.
    loader_->note_shown("file:///etc/passwd", ArtworkSize::Portrait, card);
    EXPECT_TRUE(load("file:///etc/passwd")->failed);
}

// The first pictures a page asked for stay while another page loads many more, so the page shown
// again has them at once; the pictures of a view three views back may go.
TEST_F(ArtworkLoaderTest, TheFirstPicturesOfTheLastViewsStayWhenManyOthersAreLoaded) {
    for (int i = 0; i < 12; ++i) server_.serve("/p" + std::to_string(i) + ".png", image_reply(picture(30, 45)));
    const std::size_t one = 30 * 45 * 4;
    ArtworkLoaderOptions options;
    options.cache_bytes = 3 * one;
    options.opening_views = 2;
    options.opening_pictures = 2;
    make_loader(std::move(options));
    const auto address = [this](int i) { return server_.address() + "/p" + std::to_string(i) + ".png"; };
    const auto load_in = [&](std::uint64_t view, int i) {
        auto outcome = ask(address(i), ArtworkSize::Portrait, view);
        EXPECT_TRUE(process_until([&] { return outcome->ended(); }));
        return outcome->picture.has_value();
    };
    // Page 1 shows p0 and p1 first; page 2 loads p2 to p9, many more than the cache holds.
    for (int i : {0, 1}) ASSERT_TRUE(load_in(1, i));
    for (int i = 2; i < 10; ++i) ASSERT_TRUE(load_in(2, i));
    // Page 1 shown again (a new view): its pictures come at once, without a fetch.
    for (int i : {0, 1}) {
        const auto outcome = ask(address(i), ArtworkSize::Portrait, 3);
        EXPECT_TRUE(outcome->picture) << "p" << i << " answered before the request returns";
        EXPECT_EQ(server_.hits("/p" + std::to_string(i) + ".png"), 1);
    }
    // Page 2's first pictures stayed too; its later ones did not.
    EXPECT_TRUE(ask(address(2), ArtworkSize::Portrait, 3)->picture);
    EXPECT_FALSE(ask(address(5), ArtworkSize::Portrait, 4)->picture);
    // Views 3 and 4 are now the last two: page 2's first pictures may go, and go when room is needed.
    ASSERT_TRUE(load_in(4, 10));
    ASSERT_TRUE(load_in(4, 11));
    EXPECT_FALSE(ask(address(3), ArtworkSize::Portrait, 4)->picture);
}

// ---- generations and the loader's end

TEST_F(ArtworkLoaderTest, EachCallerGetsItsOwnGenerationSoAStalePictureIsDropped) {
    server_.serve("/p.png", image_reply(picture(30, 45)));
    server_.hold("/p.png");
    make_loader();
    // A caller in the way the controller's appliers work: a picture lands only while the view
    // that asked is still the one shown.
    std::uint64_t view_generation = 1;
    std::vector<std::uint64_t> landed;
    std::vector<std::uint64_t> dropped;
    auto apply = [&](const ArtworkPicture& picture) {
        (picture.generation == view_generation ? landed : dropped).push_back(picture.generation);
    };
    loader_->request_artwork(server_.address() + "/p.png", ArtworkSize::Portrait, view_generation, apply);
    ASSERT_TRUE(server_.wait_for("/p.png"));
    view_generation = 2; // the user moved on; the next view asks for the same picture
    loader_->request_artwork(server_.address() + "/p.png", ArtworkSize::Portrait, view_generation, apply);
    server_.release();
    ASSERT_TRUE(process_until([&] { return landed.size() + dropped.size() == 2; }));
    EXPECT_EQ(landed, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(dropped, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(server_.hits("/p.png"), 1);
}

TEST_F(ArtworkLoaderTest, ALoaderThatGoesNeverCallsBack) {
    server_.serve("/slow.png", image_reply(picture(30, 45)));
    server_.hold("/slow.png");
    make_loader();
    const auto outcome = ask(server_.address() + "/slow.png");
    ASSERT_TRUE(server_.wait_for("/slow.png"));
    loader_.reset();
    server_.release();
    settle(std::chrono::milliseconds(300));
    EXPECT_FALSE(outcome->ended());
}

} // namespace

namespace nortavine::desktop {

TEST(ArtworkShape, IdsNameTheKeyTheCornerAndTheEdge) {
    struct Case {
        const char* id;
        const char* key;
        int corner;
        bool edge;
    };
    const Case cases[] = {
        {"0f3a", "0f3a", 0, false},
        {"0f3a?corner=12", "0f3a", 12, false},
        {"0f3a?other=1&corner=8", "0f3a", 8, false},
        {"0f3a?corner=twelve", "0f3a", 0, false},
        {"0f3a?corner=-4", "0f3a", 0, false},
        {"0f3a?corner=100000", "0f3a", 256, false},
        {"0f3a?corner=12&edge=1", "0f3a", 12, true},
        {"0f3a?edge=1&corner=12", "0f3a", 12, true},
        {"0f3a?corner=12&edge=0", "0f3a", 12, false},
        {"0f3a?corner=12&edge=10", "0f3a", 12, false},
    };
    for (const Case& c : cases) {
        const ArtworkAsk ask = parse_artwork_id(QString::fromUtf8(c.id));
        EXPECT_EQ(ask.key, c.key) << c.id;
        EXPECT_EQ(ask.corner, c.corner) << c.id;
        EXPECT_EQ(ask.edge, c.edge) << c.id;
    }
}

// A card's picture comes at the card's size (scaled down to cover it, never up) and, with a
// corner, cut to exactly that size around its centre with the corners see-through.
TEST(ArtworkShape, PicturesComeAtTheSizeAskedWithTheirCornersRounded) {
    QImage poster(240, 360, QImage::Format_RGB32);
    poster.fill(Qt::red);
    QImage wide(640, 360, QImage::Format_RGB32);
    wide.fill(Qt::blue);

    const QImage plain = shape_artwork(poster, QSize(123, 185), 0);
    EXPECT_GE(plain.width(), 123);
    EXPECT_GE(plain.height(), 185);
    EXPECT_LT(plain.width(), 240) << "scaled down";
    EXPECT_EQ(shape_artwork(poster, QSize(), 12).size(), poster.size()) << "no size asked: the picture as it is";
    EXPECT_EQ(shape_artwork(poster, QSize(480, 720), 0).size(), poster.size()) << "never scaled up";

    const QImage card = shape_artwork(poster, QSize(123, 185), 12);
    ASSERT_EQ(card.size(), QSize(123, 185));
    EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0) << "the corner is see-through";
    EXPECT_EQ(qAlpha(card.pixel(122, 184)), 0);
    EXPECT_EQ(card.pixelColor(61, 92), QColor(Qt::red)) << "the middle is the picture";
    EXPECT_EQ(qAlpha(card.pixel(12, 0)), 255) << "the edge past the corner is the picture";
    EXPECT_EQ(card.pixelColor(61, 0), QColor(Qt::red)) << "no edge drawn unless asked";

    // A card's resting edge: white at 8 % over the picture's outermost pixels, the rest untouched.
    const QImage edged = shape_artwork(poster, QSize(123, 185), 12, true);
    ASSERT_EQ(edged.size(), QSize(123, 185));
    for (const QPoint at : {QPoint(61, 0), QPoint(0, 92), QPoint(122, 92), QPoint(61, 184)}) {
        const QColor edge = edged.pixelColor(at);
        EXPECT_EQ(edge.red(), 255) << at.x() << "," << at.y();
        EXPECT_NEAR(edge.green(), 20, 2) << at.x() << "," << at.y();
        EXPECT_NEAR(edge.blue(), 20, 2) << at.x() << "," << at.y();
    }
    EXPECT_EQ(edged.pixelColor(61, 1), QColor(Qt::red)) << "one pixel wide";
    EXPECT_EQ(edged.pixelColor(61, 92), QColor(Qt::red));
    EXPECT_EQ(qAlpha(edged.pixel(0, 0)), 0) << "the corner stays see-through";

    // A wide picture in a poster's frame is cut around its middle to fill the frame.
    const QImage cut = shape_artwork(wide, QSize(123, 185), 12);
    ASSERT_EQ(cut.size(), QSize(123, 185));
    EXPECT_EQ(cut.pixelColor(61, 92), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(cut.pixel(61, 0)), 255) << "no empty band: the frame is filled";
}

namespace {

// Whether the page at `address` is mapped into the process.
bool page_mapped(const void* address) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page - 1));
    return ::msync(start, page, MS_ASYNC) == 0;
}

} // namespace

TEST(ArtworkPages, KeptPicturesHaveOwnPagesThatGoWithTheirLastCopy) {
    struct Case {
        const char* name;
        QImage::Format format;
    };
    for (const Case& c : {Case{"RGBA", QImage::Format_RGBA8888}, Case{"premultiplied", QImage::Format_ARGB32_Premultiplied},
                          Case{"RGB32", QImage::Format_RGB32}}) {
        SCOPED_TRACE(c.name);
        QImage original(123, 185, c.format);
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) original.setPixelColor(x, y, QColor(x * 2, y, (x + y) % 256));
        const uchar* bits = nullptr;
        {
            QImage moved = artwork_in_own_pages(original);
            ASSERT_FALSE(moved.isNull());
            EXPECT_EQ(moved.format(), c.format);
            EXPECT_EQ(moved, original) << "the same pixels";
            EXPECT_NE(moved.constBits(), original.constBits());
            bits = moved.constBits();
            const QImage copy = moved; // shares the pages
            moved = QImage();
            EXPECT_TRUE(page_mapped(bits)) << "a copy still holds them";
            EXPECT_EQ(copy, original);
        }
        EXPECT_FALSE(page_mapped(bits)) << "given back with the last copy";
    }

    QImage blank = artwork_image_with_own_pages(QSize(64, 32), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(blank.size(), QSize(64, 32));
    blank.fill(Qt::transparent);
    EXPECT_EQ(qAlpha(blank.pixel(63, 31)), 0) << "writable to its last pixel";

    // Pictures of other depths are left as they are.
    QImage grey(40, 40, QImage::Format_Grayscale8);
    grey.fill(7);
    EXPECT_EQ(artwork_in_own_pages(grey).constBits(), grey.constBits());
    EXPECT_EQ(artwork_image_with_own_pages(QSize(8, 8), QImage::Format_Grayscale8).format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(artwork_in_own_pages(QImage()).isNull());
}

} // namespace nortavine::desktop
