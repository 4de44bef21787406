// Pictures for the screens, without Qt: which addresses may be loaded and how, the size a
// picture is reduced to and the reduction itself, the opaque keys that stand for addresses,
// the byte-bounded cache index, and the order in which waiting loads start.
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

// ---- opaque keys

// Where a key's picture comes from: the address and the size class of its first request.
struct PictureOrigin {
    std::string address;
    ArtworkSize size = ArtworkSize::Portrait;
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
// many there are). It keeps only keys and sizes; the pixels live beside it.
class ArtworkCacheIndex {
public:
    explicit ArtworkCacheIndex(std::size_t capacity_bytes) : capacity_(capacity_bytes) {}

    // Stores `key` as `bytes` big (replacing an entry of that key) and marks it most recently
    // used. Answers the keys dropped to stay within the capacity, least recently used first; a
    // picture larger than the whole capacity is not kept and is answered as dropped itself.
    std::vector<std::string> insert(const std::string& key, std::size_t bytes);
    // Marks a key as just used; false when it is not stored.
    bool touch(const std::string& key);
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    void erase(const std::string& key);

    std::size_t bytes() const { return bytes_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::size_t capacity_;
    std::size_t bytes_ = 0;
    std::list<std::string> order_; // most recently used first
    struct Entry {
        std::size_t bytes = 0;
        std::list<std::string>::iterator place;
    };
    std::unordered_map<std::string, Entry> entries_;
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

} // namespace nortavine::desktop
