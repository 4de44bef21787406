// The one loader of every picture the screens show (posters, backdrops, logos, stills).
//
// A caller on the UI thread asks for an address with a size class, a priority and its own
// generation counter. The loader reads the bytes on the runtime (the shared HTTP client for
// http and https, the blocking pool for a file in the data folder, the owning module's
// AddressAccess for a reference), decodes and box-reduces them on the blocking pool within one
// budget of pixels that the decodes under way share, keeps the picture in a cache bounded by
// bytes, and calls the caller back on the UI thread with the picture, its opaque key and its url
// (image://artwork/<key>) and the generation it was asked with; the caller drops a picture whose
// generation is old. One load per address is in flight
// at a time, at most `max_in_flight` loads at once, pictures on screen first.
//
// The address never leaves the loader: QML sees only the key, and nothing here logs.
#pragma once

#include "artwork/core/artwork.hpp"

#include "nortavine/contracts/service.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class QQuickAsyncImageProvider;
class QQmlEngine;

namespace nortavine {
class ModuleHost;
}

namespace nortavine::desktop {

// The address to fetch for a reference (plex://, jellyfin://, iptv://), asked of its owner at
// the moment of the fetch; or why not. The answer is used for that one request only.
using ArtworkResolver = std::function<Task<std::expected<std::string, std::string>>(std::string reference)>;

// A resolver that asks the module owning the reference through the host's registry, for the
// identity signed in at that moment.
ArtworkResolver host_artwork_resolver(const ModuleHost& host);

struct ArtworkLoaderOptions {
    std::filesystem::path data_folder;                   // local pictures are read only inside it
    // Decoded pixels kept, at most, besides the first pictures of the last views (each picture at
    // the size it is shown at: some 350 cards).
    std::size_t cache_bytes = std::size_t{32} << 20;
    std::size_t opening_views = 3;                       // the views whose first pictures are kept
    std::size_t opening_pictures = 64;                   // the pictures kept per view
    std::size_t max_in_flight = 8;                       // loads running at once
    int decode_limit_mib = kArtworkDecodeLimitMiB;       // the decoder's allocation bound
    std::size_t decode_budget_bytes = kArtworkDecodeBudgetBytes; // pixels the decodes under way hold together
    std::size_t large_lane_bytes = kArtworkLargeLaneBytes; // fetched bytes the large pictures' lane keeps
    ArtworkResolver resolve;                             // none: references are refused
};

// What a caller receives on the UI thread.
struct ArtworkPicture {
    std::uint64_t generation = 0; // the caller's, as given with the request
    QString key;                  // opaque
    QUrl url;                     // image://artwork/<key>
    QImage image;                 // RGBA8888, within the size class's box
};

// The url QML shows a key's picture by.
QUrl artwork_url(const QString& key);

// A fetched and decoded picture, or why not (a text nothing shows or logs).
using ArtworkLoadResult = std::expected<QImage, std::string>;

// A decoded picture as the store holds it: the pixels, and the size the whole picture has within
// its class's box (larger than the pixels when they were decoded or made smaller for the size
// they are shown at).
struct HeldPicture {
    QImage image;
    QSize whole;
    // Whether the pixels cover `shown` as the whole picture scaled to cover it would (never
    // enlarged); an invalid or empty `shown` is covered by anything.
    bool covers(const QSize& shown) const;
};

// The decoded pixels one loader holds: those of its cache and those of the decodes under way (the
// pictures the readers give and those made of them), and the most it has held at once. For tests
// and measurements; any thread.
class ArtworkPixelMeter {
public:
    // Pixels a decode holds until the hold goes (nothing without a meter).
    class Hold {
    public:
        Hold() = default;
        Hold(ArtworkPixelMeter* meter, std::size_t bytes);
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

    private:
        ArtworkPixelMeter* meter_ = nullptr;
        std::size_t bytes_ = 0;
    };

    void set_cached(std::size_t bytes);
    // Everything held at once, at most.
    std::size_t most() const;
    // What the decodes under way held at once, at most.
    std::size_t most_decoding() const;

private:
    void change(std::size_t added, std::size_t removed);

    mutable std::mutex mutex_;
    std::size_t cached_ = 0;
    std::size_t decoding_ = 0;
    std::size_t most_ = 0;
    std::size_t most_decoding_ = 0;
};

// A blank picture of 32-bit `format` whose pixels have pages of their own, given back to the
// system as soon as its last copy goes (pictures kept for a while come and go by the hundred:
// from the allocator's heaps, their freed pages would stay with the process); an ordinary one for
// other formats or when no pages are to be had.
QImage artwork_image_with_own_pages(const QSize& size, QImage::Format format);
// `picture` copied into pixels with pages of their own (itself when it is not of 32 bits).
QImage artwork_in_own_pages(const QImage& picture);

// The size `whole` is scaled to so that it covers `shown` (each side at least as long), never
// enlarged; `whole` itself for an invalid or empty `shown`.
QSize cover_size(const QSize& whole, const QSize& shown);


// Decodes `bytes` by their content (PNG, JPEG or WebP only) into RGBA8888 within the class's box.
// A picture whose header declares more than kArtworkMaxPixels pixels, or that would take more than
// `limit_mib` to decode, is refused before anything is decoded. Where the reader scales as it
// reads, it reads straight at the size in the box; otherwise the picture is decoded whole in its
// reader's own pixels and box-reduced from them, converted a band of rows at a time, so no copy of
// the whole picture in other pixels is ever made. `meter` counts the pixels held meanwhile.
ArtworkLoadResult decode_artwork(const std::string& bytes, ArtworkSize size, int limit_mib = kArtworkDecodeLimitMiB,
                                 ArtworkPixelMeter* meter = nullptr);
// The same, decoded straight at the size that covers `shown` (when smaller than the picture in
// its box: the decoder does less and nothing larger is made); `whole` says the size in the box.
std::expected<HeldPicture, std::string> decode_artwork_at(const std::string& bytes, ArtworkSize size, QSize shown,
                                                          int limit_mib = kArtworkDecodeLimitMiB,
                                                          ArtworkPixelMeter* meter = nullptr);

// What a load needs on the runtime; shared by every load of one loader.
struct ArtworkFetchSettings {
    std::filesystem::path data_folder;
    int decode_limit_mib = kArtworkDecodeLimitMiB;
    ArtworkResolver resolve;
    std::shared_ptr<ArtworkPixelMeter> meter; // none: the decodes are not measured
};

// The bytes of one address: a file in the data folder, a reference resolved by its owner, or a
// GET through the shared HTTP client (an error status fails; bodies over 16 MiB are refused).
Task<std::expected<std::string, std::string>> fetch_artwork_bytes(RuntimeHandle runtime, std::string address,
                                                                  std::shared_ptr<const ArtworkFetchSettings> settings);

// One whole load on the runtime: the bytes, then the decoding on the blocking pool.
Task<ArtworkLoadResult> fetch_artwork(RuntimeHandle runtime, std::string address, ArtworkSize size,
                                      std::shared_ptr<const ArtworkFetchSettings> settings);

// The decoded pictures and the keys, shared by the loader (UI thread) and the image provider
// (the QML image reader's thread) under one lock. A picture is held at the largest size it has
// been shown at (the provider makes it smaller once it knows), so the bytes the cache counts are
// those of the cards and not of the pictures' own sizes.
class ArtworkStore {
public:
    explicit ArtworkStore(std::size_t cache_bytes, std::size_t opening_views = 3, std::size_t opening_pictures = 64,
                          std::shared_ptr<ArtworkPixelMeter> meter = {})
        : index_(cache_bytes), openings_(opening_views, opening_pictures), meter_(std::move(meter)) {}

    // The key of an address (made on first use with `size` as its class) and the class its
    // picture has (the first one asked for).
    std::pair<std::string, ArtworkSize> key_for(const std::string& address, ArtworkSize size);
    std::optional<PictureOrigin> origin(const std::string& key);
    // The cached picture of a key, marked as just used.
    std::optional<QImage> find(const std::string& key);
    std::optional<HeldPicture> held(const std::string& key);
    void insert(const std::string& key, const HeldPicture& picture);
    void insert(const std::string& key, const QImage& image) { insert(key, HeldPicture{image, image.size()}); }
    // The key's picture is shown at `shown` (noted for the loads to come); answers the largest size
    // it has been shown at.
    QSize note_shown(const std::string& key, const QSize& shown);
    // The store holds `smaller` instead of `from` when it still holds `from` (not a picture
    // stored since).
    void hold_smaller(const std::string& key, const QImage& from, const QImage& smaller);
    // The bytes fetched for the key were refused: it fails at once from now on, while it is known.
    void note_refused(const std::string& key);
    // `view` (the generation of a caller's view) asked for the key: the first pictures of the
    // last views are kept when others are pushed out.
    void asked(std::uint64_t view, const std::string& key);

    std::size_t bytes() const;
    std::size_t capacity() const;
    std::size_t pictures() const;

private:
    void drop(const std::vector<std::string>& keys); // under the lock
    void measure();                                   // under the lock

    mutable std::mutex mutex_;
    PictureKeys keys_;
    ArtworkCacheIndex index_;
    ArtworkOpenings openings_;
    std::unordered_map<std::string, HeldPicture> images_;
    std::shared_ptr<ArtworkPixelMeter> meter_;
};

// Called once on the UI thread with a loaded picture; never for a failed load.
using ArtworkCallback = std::function<void(const ArtworkPicture&)>;

class ArtworkLoader {
public:
    using Failed = std::function<void()>;

    // Made and used on the UI thread, which must run a Qt event loop; results come back to it
    // through queued calls.
    ArtworkLoader(RuntimeHandle runtime, ArtworkLoaderOptions options);
    // Loads still running are cancelled; their callbacks are never called.
    ~ArtworkLoader();
    ArtworkLoader(const ArtworkLoader&) = delete;
    ArtworkLoader& operator=(const ArtworkLoader&) = delete;

    // Asks for the picture at `address`. A cached picture is handed to `done` before this
    // returns; otherwise `done` runs later on the UI thread, after the one load of that address
    // (shared with every other request for it, each answered with its own generation, in the
    // order asked). A refused address or a failed load calls `failed` instead, when given. A
    // picture whose bytes were refused (not a picture the loader decodes, too large, broken) is
    // refused at once from then on, with no fetch, while its key is known; of any other failure
    // nothing is kept, so asking again loads again.
    void request_artwork(std::string address, ArtworkSize size, std::uint64_t generation, ArtworkCallback done,
                 ArtworkPriority priority = ArtworkPriority::Visible, Failed failed = {});

    // The picture at `address` when the cache holds it, noted as asked for by `generation` as a
    // request would be; nothing is loaded. A page about to be shown puts the pictures it already
    // has into its cards before they are made.
    std::optional<ArtworkPicture> held_artwork(const std::string& address, ArtworkSize size, std::uint64_t generation);

    // The picture at `address` is to be shown at `shown` pixels (a card's artwork): its loads
    // from now on decode it straight at that size, as a picture loaded again after it was shown
    // is, instead of whole and then scaled again when the card asks for it. The largest size
    // noted for it stays.
    void note_shown(const std::string& address, ArtworkSize size, QSize shown);

    // Decoding waits while held (a page's first frame being made would lose the processor to it);
    // the bytes are still fetched meanwhile. Each hold is released once; the decodes held start
    // when the last hold goes, in the order their bytes came.
    void hold_decodes();
    void release_decodes();

    // The image provider for image://artwork/; the engine takes it over. It serves cached
    // pictures at once and loads evicted ones again.
    QQuickAsyncImageProvider* make_image_provider() const;
    // Registers that provider under "artwork" with `engine`.
    void install_image_provider(QQmlEngine& engine) const;

    // For tests and measurements.
    std::size_t cached_bytes() const;
    std::size_t cache_capacity() const;
    std::size_t loads_in_flight() const;
    std::size_t most_loads_in_flight() const;
    // The most decoded pixels held at once (the cache's and the decodes'), and the decodes' alone.
    std::size_t most_pixel_bytes() const;
    std::size_t most_decoding_bytes() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// One load as the screens' code asks for it: `wide` chooses the wide class (the hero's images,
// the details backdrop and logo), otherwise the portrait class.
void spawn_artwork_fetch(ArtworkLoader& loader, std::string address, bool wide, std::uint64_t generation,
                         ArtworkCallback done);

} // namespace nortavine::desktop
