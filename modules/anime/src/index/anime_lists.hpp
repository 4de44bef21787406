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
#include <unordered_map>

namespace nortavine::anime {

// Key texts are the text forms of media ids: "imdb:tt…", "tmdb:movie:…", "tmdb:tv:…".
// One table answers both questions with one hash look-up; keys are found by string_view.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

class AnimeKeys {
public:
    void add_anime(std::string key);
    void add_dubbed(std::string key);

    AnimeInfo find(std::string_view key) const {
        const auto found = flags_.find(key);
        if (found == flags_.end()) return AnimeInfo{};
        return AnimeInfo{(found->second & kAnime) != 0, (found->second & kDubbed) != 0};
    }
    std::size_t anime_count() const { return anime_; }
    std::size_t dubbed_count() const { return dubbed_; }

    // Calls `visit(key, info)` for every key, in no particular order.
    template <class F>
    void each(F&& visit) const {
        for (const auto& [key, flags] : flags_) visit(std::string_view(key), AnimeInfo{(flags & kAnime) != 0, (flags & kDubbed) != 0});
    }
    void reserve(std::size_t keys) { flags_.reserve(keys); }

    friend bool operator==(const AnimeKeys&, const AnimeKeys&) = default;

private:
    static constexpr std::uint8_t kAnime = 1;
    static constexpr std::uint8_t kDubbed = 2;
    std::unordered_map<std::string, std::uint8_t, KeyHash, std::equal_to<>> flags_;
    std::size_t anime_ = 0;
    std::size_t dubbed_ = 0;
};

// A whole unsigned 64-bit decimal: at most one leading '+', then one or more ASCII digits,
// no overflow.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

// Merges the mapping table and the English-dub list into the index's keys. Fails (with a
// reason for the developer, never shown) when the dub list has no "dubbed" array or no usable
// id in it, when the table's header lacks one of `myanimelist`, `imdb`, `themoviedb` and
// `themoviedb_type`, or when no row gives a key.
std::expected<AnimeKeys, std::string> parse_anime_lists(std::string_view mapping_table, std::string_view dub_list);

// The saved copy: when the lists were last downloaded (Unix seconds) and their keys.
struct SavedLists {
    std::uint64_t updated_unix = 0;
    AnimeKeys keys;
    friend bool operator==(const SavedLists&, const SavedLists&) = default;
};

// The compact JSON record {"updated_unix":…,"anime":[…],"dubbed":[…]}.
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
