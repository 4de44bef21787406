// The anime id index's contents and the texts they are read from and written to: the mapping
// table (TSV), the English-dub list (JSON) and the saved copy (`anime-english-dubs.json`).
// Pure functions.
#pragma once

#include "nortavine/contracts/services/anime_index.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::anime {

// Key texts are the text forms of media ids: "imdb:tt…", "tmdb:movie:…", "tmdb:tv:…". One flat
// table answers both questions: open addressing over one array of slots (hash, where the key
// lies in one shared text, its length and its two flags), so a lookup hashes the key once and
// usually reads one slot and one key.
class AnimeKeys {
public:
    void add_anime(std::string_view key) { add(key, kAnime); }
    void add_dubbed(std::string_view key) { add(key, kDubbed); }

    AnimeInfo find(std::string_view key) const {
        if (slots_.empty()) return AnimeInfo{};
        const std::uint64_t hash = hash_of(key);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.bits == 0) return AnimeInfo{};
            if (slot.hash == hash && length_of(slot) == key.size() &&
                std::string_view(text_.data() + slot.offset, key.size()) == key)
                return AnimeInfo{(slot.bits & kAnimeBit) != 0, (slot.bits & kDubbedBit) != 0};
        }
    }
    std::size_t anime_count() const { return anime_; }
    std::size_t dubbed_count() const { return dubbed_; }

    // Calls `visit(key, info)` for every key, in no particular order.
    template <class F>
    void each(F&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.bits == 0) continue;
            visit(std::string_view(text_.data() + slot.offset, length_of(slot)),
                  AnimeInfo{(slot.bits & kAnimeBit) != 0, (slot.bits & kDubbedBit) != 0});
        }
    }
    void reserve(std::size_t keys);
    // What the table holds on the heap: its keys' text and its slots, room to grow included.
    std::size_t held_bytes() const { return text_.capacity() + slots_.capacity() * sizeof(Slot); }

    // The same keys with the same answers.
    friend bool operator==(const AnimeKeys& a, const AnimeKeys& b);

private:
    // `bits`: the key's length in the low 30 bits, then the anime and dubbed flags; 0 for a free
    // slot (every key held has a flag).
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t bits = 0;
    };
    static constexpr std::uint32_t kAnime = 1;
    static constexpr std::uint32_t kDubbed = 2;
    static constexpr std::uint32_t kAnimeBit = 1U << 30;
    static constexpr std::uint32_t kDubbedBit = 1U << 31;
    static constexpr std::size_t kLongestKey = (std::size_t{1} << 30) - 1;

    static std::uint64_t hash_of(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }
    static std::size_t length_of(const Slot& slot) { return slot.bits & (kAnimeBit - 1); }
    void add(std::string_view key, std::uint32_t flag);
    void grow(std::size_t capacity);

    std::string text_; // every key, one after the other
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
    std::size_t anime_ = 0;
    std::size_t dubbed_ = 0;
};

// A whole unsigned 64-bit decimal: at most one leading '+', then one or more ASCII digits,
// no overflow.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

// Merges the mapping table and the English-dub list into the index's keys. Fails (with a
// reason for the developer, never shown) when the dub list has no "dubbed" array or no usable
// id in it, when the table's header lacks one of `myanimelist`, `imdb`, `themoviedb` and
// `themoviedb_type`, or when no row gives a key. Beside the keys it keeps, reading holds the
// MyAnimeList ids of the rows that give keys, never a line of the table or an id of the dub
// list that no row carries.
std::expected<AnimeKeys, std::string> parse_anime_lists(std::string_view mapping_table, std::string_view dub_list);

// The saved copy: when the lists were last downloaded (Unix seconds) and their keys.
struct SavedLists {
    std::uint64_t updated_unix = 0;
    AnimeKeys keys;
    friend bool operator==(const SavedLists&, const SavedLists&) = default;
};

// The compact JSON record {"updated_unix":…,"anime":[…],"dubbed":[…]}, handed to `out` in pieces
// of about 64 KiB, so that writing it never holds the whole text; false as soon as `out` refuses a
// piece (false), which ends the writing.
bool write_saved_lists(const SavedLists& saved, const std::function<bool(std::string_view piece)>& out);
// The same record as one text.
std::string write_saved_lists(const SavedLists& saved);
// Reads it back: the three members are required, each once, with the types above.
std::expected<SavedLists, std::string> read_saved_lists(std::string_view text);

// Whether the copy downloaded at `updated_unix` is older than a day at `now_unix`: more than
// 86400 seconds before it. A copy from the future is fresh, and so is every copy when the
// clock reads a time before 1970 (a negative `now_unix`).
bool anime_index_is_stale(std::int64_t now_unix, std::uint64_t updated_unix);

// Whether the text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

} // namespace nortavine::anime
