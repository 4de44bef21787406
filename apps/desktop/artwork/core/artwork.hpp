// Pictures for the screens, without Qt: which addresses may be loaded and how, the size a
// picture is reduced to and the reduction itself, the opaque keys that stand for addresses,
// the byte-bounded cache index, the order in which waiting loads start, and the budget of pixels
// the decodes under way share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// ---- addresses

// Bodies and files larger than this are refused (the HTTP client's own reply cap).
inline constexpr std::size_t kArtworkMaxBytes = std::size_t{16} * 1024 * 1024;
// The decoder refuses a picture whose decoding would allocate more than this.
inline constexpr int kArtworkDecodeLimitMiB = 512;
// A picture whose header declares more pixels than this is refused before anything is decoded:
// a PNG of a hundred kilobytes can declare a picture of gigabytes. Posters and backdrops need no
// more than 4096 x 4096.
inline constexpr std::uint64_t kArtworkMaxPixels = std::uint64_t{4096} * 4096;
// A decode holding more pixel bytes than this is a large one (a 4K backdrop in 32 bits holds
// 32 MiB): the large ones are decoded one at a time in a lane of their own, after the pictures
// of ordinary size, which never wait behind them.
inline constexpr std::size_t kArtworkLargeDecodeBytes = std::size_t{48} << 20;
// The fetched bytes (as they came, not decoded) of the large pictures waiting in that lane, at
// most: four bodies of the largest size taken, or some dozens of real posters and backdrops. None
// of them holds one of the loads in flight. One fetched while its bytes would not fit lets them go
// and is fetched again, by the lane, when there is room.
inline constexpr std::size_t kArtworkLargeLaneBytes = 4 * kArtworkMaxBytes;
// The pixels the decodes under way hold together, at most (see ArtworkDecodeBudget).
inline constexpr std::size_t kArtworkDecodeBudgetBytes = std::size_t{256} << 20;

enum class ArtworkSource : std::uint8_t {
    LocalFile, // an absolute path; read only when it is a regular file inside the data folder
    Web,       // http or https
    Reference, // plex://, jellyfin://, iptv://: resolved by the module that owns it, at fetch time
    Refused,   // anything else: other schemes, relative paths, empty or with control characters
};

// What kind of address `address` is. Schemes are compared without case.
ArtworkSource classify_artwork_address(std::string_view address);

// Reads a local picture: `file` must lead (after every link is followed) to a regular file
// inside `data_folder`, of at most `max_bytes`. The error text never names the file.
std::expected<std::string, std::string> read_local_artwork(const std::filesystem::path& file,
                                                           const std::filesystem::path& data_folder,
                                                           std::size_t max_bytes = kArtworkMaxBytes);

// ---- sizes

// The size class the caller asks for: cards, rows and logos are portrait, heroes and
// backdrops wide.
enum class ArtworkSize : std::uint8_t { Portrait, Wide };

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// 1600 x 900 for wide, 360 x 540 for portrait.
PictureSize artwork_box(ArtworkSize size);

// The size a picture is reduced to so it fits the box: unchanged when it already fits (never
// enlarged); otherwise scaled by the smaller of the two ratios, each side rounded to the
// nearest (halves away from zero) and at least 1.
PictureSize reduced_size(PictureSize picture, PictureSize box);

// Box reduction of 4-byte pixels (each byte a channel, whatever their order): every source
// pixel adds to exactly one destination pixel, which is the rounded mean of the pixels that
// fall into it. `to` is at most `from` in both sides. Strides are in bytes.
void box_reduce_pixels(const std::uint8_t* source, std::size_t source_stride, PictureSize from,
                       std::uint8_t* destination, std::size_t destination_stride, PictureSize to);

// The source rows [first, end) whose pixels destination row `row` of that reduction averages,
// `from` rows reduced to `to`; each source row falls into exactly one destination row.
std::pair<std::uint32_t, std::uint32_t> box_source_rows(std::uint32_t row, std::uint32_t from, std::uint32_t to);

// The pixel bytes a decode of a picture of `declared` pixels into `target` (RGBA) holds at most:
// the whole picture as its reader decodes it (`bytes_per_pixel`, at least the 4 a scaling reader
// works in) and the picture made of it.
std::size_t artwork_decode_bytes(PictureSize declared, std::uint32_t bytes_per_pixel, PictureSize target);

// ---- opaque keys

// Where a key's picture comes from: the address and the size class of its first request; the
// largest size it has been shown at (0 x 0 until it is shown), so that a picture loaded again is
// decoded at that size and not at its class's; and whether the bytes fetched for it were refused
// (not a picture the loader decodes, too large, broken), so that it is not fetched again.
struct PictureOrigin {
    std::string address;
    ArtworkSize size = ArtworkSize::Portrait;
    PictureSize shown;
    bool refused = false;
};

// The keys that stand for addresses in picture urls (image://artwork/<key>). A key is 32 hex
// digits drawn at random: it neither contains nor reveals the address, and the same address
// keeps its key while it is known. The table is bounded by a count; the least recently used
// keys go first.
class PictureKeys {
public:
    explicit PictureKeys(std::size_t max_keys = 65536, std::function<std::uint64_t()> random = {});

    // The key of `address`, made on first use with `size` as the picture's class (a later
    // request for the same address keeps the first class). Answers the key and the keys that
    // were dropped to make room.
    std::pair<std::string, std::vector<std::string>> key_for(std::string_view address, ArtworkSize size);
    // The origin of a key, or none for a key never handed out or dropped since.
    std::optional<PictureOrigin> origin(std::string_view key);
    // The key's picture is shown at `size`: its shown size grows to cover it (each side the larger
    // of the two). Nothing for an unknown key.
    void note_shown(std::string_view key, PictureSize size);
    // The key's bytes were refused: its origin says so while the key is known. Nothing for an
    // unknown key.
    void note_refused(std::string_view key);
    std::size_t size() const { return by_key_.size(); }

private:
    struct Entry {
        std::string key;
        PictureOrigin origin;
    };
    std::string new_key();

    std::size_t max_keys_;
    std::function<std::uint64_t()> random_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> by_address_;
    std::unordered_map<std::string, std::list<Entry>::iterator> by_key_;
};

// ---- the cache index

// The least-recently-used order of the decoded pictures, bounded by their bytes (not by how
// many there are). It keeps only keys and sizes; the pixels live beside it. A key may be kept
// (`keep`, as often as it is released): a kept picture is never pushed out, though its bytes
// count, so the pictures that are not kept make room first and alone.
class ArtworkCacheIndex {
public:
    explicit ArtworkCacheIndex(std::size_t capacity_bytes) : capacity_(capacity_bytes) {}

    // Stores `key` as `bytes` big (replacing an entry of that key) and marks it most recently
    // used. Answers the keys dropped to stay within the capacity, least recently used first; a
    // picture larger than the whole capacity is not kept and is answered as dropped itself.
    std::vector<std::string> insert(const std::string& key, std::size_t bytes);
    // A stored key's picture is now `bytes` big (made smaller in place); its place in the order
    // stays. Answers the keys dropped if it grew past the capacity.
    std::vector<std::string> resize(const std::string& key, std::size_t bytes);
    // Marks a key as just used; false when it is not stored.
    bool touch(const std::string& key);
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    void erase(const std::string& key);

    // Keeps `key` from being pushed out, stored yet or not; `release` undoes one `keep`. A key
    // released for the last time goes only when room is next needed (a view that is shown again
    // asks for its pictures once more before any load ends).
    void keep(const std::string& key);
    void release(const std::string& key);
    bool kept(const std::string& key) const { return keeps_.count(key) != 0; }

    std::size_t bytes() const { return bytes_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return entries_.size(); }

private:
    // Drops the least recently used keys that are not kept until `extra` more bytes fit.
    std::vector<std::string> make_room(std::size_t extra);

    std::size_t capacity_;
    std::size_t bytes_ = 0;
    std::list<std::string> order_; // most recently used first
    struct Entry {
        std::size_t bytes = 0;
        std::list<std::string>::iterator place;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::size_t> keeps_; // key -> how often it is kept
};

// The pictures each recent view asked for first: what a page shows on its first screen, and
// shows again at once when the user comes back to it, however many pictures were loaded
// meanwhile. The last `views` views (told apart by the generation they ask with) keep their
// first `per_view` distinct pictures; an older view lets its pictures go.
class ArtworkOpenings {
public:
    explicit ArtworkOpenings(std::size_t views = 3, std::size_t per_view = 64)
        : max_views_(views == 0 ? 1 : views), per_view_(per_view) {}

    struct Change {
        bool kept = false;                // the key is now kept for `view` (once more)
        std::vector<std::string> released; // keys a view that left lets go, once per view that kept them
    };
    // `view` asks for `key`.
    Change asked(std::uint64_t view, const std::string& key);

private:
    struct View {
        std::uint64_t id = 0;
        std::vector<std::string> keys;
    };
    std::size_t max_views_;
    std::size_t per_view_;
    std::list<View> views_; // the most recent first
};

// ---- the order of loads

// How soon a load is wanted: a picture on screen before one that is only about to be.
enum class ArtworkPriority : std::uint8_t { Visible = 0, Soon = 1 };

// The loads waiting to start and the bound on those in flight. Visible pictures start first,
// then the oldest request; an address waits once, and asking for it again as more urgent moves
// it up, behind the loads that were already that urgent.
class ArtworkSchedule {
public:
    explicit ArtworkSchedule(std::size_t max_in_flight) : max_in_flight_(max_in_flight == 0 ? 1 : max_in_flight) {}

    // Queues `address`, or moves it up when it is waiting with a less urgent priority.
    void push(const std::string& address, ArtworkPriority priority);
    // The next address to load when fewer than the bound are in flight (it then counts as in
    // flight), or none.
    std::optional<std::string> start_next();
    // One load in flight has ended.
    void finished();

    std::size_t in_flight() const { return in_flight_; }
    std::size_t waiting() const { return queue_.size(); }
    std::size_t max_in_flight() const { return max_in_flight_; }

private:
    using Place = std::pair<ArtworkPriority, std::uint64_t>;
    std::size_t max_in_flight_;
    std::size_t in_flight_ = 0;
    std::uint64_t next_sequence_ = 0;
    std::map<Place, std::string> queue_;
    std::unordered_map<std::string, Place> places_;
};

// ---- the decode budget

// The pixel bytes the decodes under way hold, within one budget shared by every load. Decodes
// start in the order they ask: one that would pass the budget waits, and so does every one that
// asks after it, until enough of those under way have ended. One that needs more than the whole
// budget starts when it is first in line and nothing else is under way, so no decode waits
// forever.
class ArtworkDecodeBudget {
public:
    explicit ArtworkDecodeBudget(std::size_t capacity_bytes) : capacity_(capacity_bytes) {}

    // `id` (not under way nor waiting) asks for `bytes`: true when it may start now, and it then
    // holds them; otherwise it waits its turn.
    bool ask(const std::string& id, std::size_t bytes);
    // `id` (not under way nor waiting) takes `bytes` when they fit now and nobody waits: true, and
    // it then holds them; otherwise nothing changes and it does not wait in line (the large
    // decodes ask again as others end, so the ordinary ones never queue behind them).
    bool take_if_free(const std::string& id, std::size_t bytes);
    // `id` has ended, or no longer waits: its bytes are free. Answers the decodes that may start
    // now, in the order they asked.
    std::vector<std::string> end(const std::string& id);

    std::size_t in_use() const { return in_use_; }
    std::size_t most_in_use() const { return most_in_use_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t under_way() const { return under_way_.size(); }
    std::size_t waiting() const { return waiting_.size(); }

private:
    bool fits(std::size_t bytes) const;
    void start(const std::string& id, std::size_t bytes);

    std::size_t capacity_;
    std::size_t in_use_ = 0;
    std::size_t most_in_use_ = 0;
    std::unordered_map<std::string, std::size_t> under_way_;
    std::list<std::pair<std::string, std::size_t>> waiting_; // in the order asked
};

} // namespace nortavine::desktop
