// Reading the two downloaded lists and the saved copy, and writing the saved copy.
#include "index/anime_lists.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/log/utf8.hpp"
#include "nortavine/text/json_text.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <unordered_set>
#include <vector>

namespace nortavine::anime {

void AnimeKeys::reserve(std::size_t keys) {
    std::size_t capacity = 16;
    while (capacity < keys * 2) capacity *= 2;
    if (capacity > slots_.size()) grow(capacity);
}

void AnimeKeys::grow(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.bits == 0) continue;
        std::size_t at = slot.hash & mask_;
        while (slots_[at].bits != 0) at = (at + 1) & mask_;
        slots_[at] = slot;
    }
}

void AnimeKeys::add(std::string_view key, std::uint32_t flag) {
    if (key.size() > kLongestKey) return; // no media id is that long
    if ((used_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(16, slots_.size() * 2));
    const std::uint64_t hash = hash_of(key);
    std::size_t at = hash & mask_;
    for (;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.bits == 0) break;
        if (slot.hash == hash && length_of(slot) == key.size() &&
            std::string_view(text_.data() + slot.offset, key.size()) == key)
            break;
    }
    Slot& slot = slots_[at];
    if (slot.bits == 0) {
        slot.hash = hash;
        slot.offset = static_cast<std::uint32_t>(text_.size());
        slot.bits = static_cast<std::uint32_t>(key.size());
        text_.append(key);
        ++used_;
    }
    const std::uint32_t bit = flag == kAnime ? kAnimeBit : kDubbedBit;
    if ((slot.bits & bit) != 0) return;
    slot.bits |= bit;
    ++(flag == kAnime ? anime_ : dubbed_);
}

bool operator==(const AnimeKeys& a, const AnimeKeys& b) {
    if (a.anime_ != b.anime_ || a.dubbed_ != b.dubbed_ || a.used_ != b.used_) return false;
    bool same = true;
    a.each([&](std::string_view key, AnimeInfo info) { same = same && b.find(key) == info; });
    return same;
}

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

// The MyAnimeList ids of the English-dub list: the non-negative whole numbers of its root's
// "dubbed" array; anything else in the array is skipped.
std::expected<std::unordered_set<std::uint64_t>, std::string> read_dub_ids(std::string_view text) {
    auto read = [](JsonReader& reader) {
        std::unordered_set<std::uint64_t> ids;
        bool found = false;
        if (!reader.begin_object()) return std::pair{found, ids};
        std::string_view key;
        while (reader.next_key(key)) {
            if (key != "dubbed" || reader.peek() != JsonKind::Array) {
                reader.skip();
                continue;
            }
            found = true;
            reader.begin_array();
            while (reader.next_element()) {
                if (reader.peek() != JsonKind::Number) {
                    reader.skip();
                    continue;
                }
                const JsonNumber number = reader.number();
                if (!number.integer) continue;
                if (auto id = number.to_uint64()) ids.insert(*id);
            }
        }
        return std::pair{found, ids};
    };
    auto document = read_json_document(text, read);
    if (!document) return std::unexpected("the dub list is not JSON: " + json_error_text(document.error()));
    if (!document->first) return std::unexpected(std::string("the dub list has no \"dubbed\" array"));
    if (document->second.empty()) return std::unexpected(std::string("the dub list names no anime"));
    return std::move(document->second);
}

// The text cut at `separator`.
template <class F>
void split(std::string_view text, char separator, F&& each) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            each(text.substr(start));
            return;
        }
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// Calls `each(line)` for every line of the table in turn but the empty ones, keeping none:
// cut at each line feed, a carriage return right before it going with it. A run of empty
// lines is passed over in one step.
template <class F>
void each_table_line(std::string_view text, F&& each) {
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of('\n', start);
        if (start == std::string_view::npos) return;
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            each(text.substr(start));
            return;
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        each(line);
        start = end + 1;
    }
}

} // namespace

std::expected<AnimeKeys, std::string> parse_anime_lists(std::string_view mapping_table, std::string_view dub_list) {
    auto dub_ids = read_dub_ids(dub_list);
    if (!dub_ids) return std::unexpected(std::move(dub_ids.error()));

    if (mapping_table.empty()) return std::unexpected(std::string("the mapping table is empty"));
    // The first line is the header, the rest are rows.
    const std::size_t header_end = mapping_table.find('\n');
    std::string_view header = mapping_table.substr(0, header_end);
    std::string_view rows;
    if (header_end != std::string_view::npos) {
        if (header.ends_with('\r')) header.remove_suffix(1);
        rows = mapping_table.substr(header_end + 1);
    }

    // The first column of each name the index reads.
    constexpr std::array<std::string_view, 4> kColumns{"myanimelist", "imdb", "themoviedb", "themoviedb_type"};
    std::array<std::size_t, 4> at{};
    std::array<bool, 4> seen{};
    std::size_t columns = 0;
    split(header, '\t', [&](std::string_view name) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (!seen[i] && name == kColumns[i]) {
                seen[i] = true;
                at[i] = columns;
            }
        }
        ++columns;
    });
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (!seen[i]) return std::unexpected(fmt::format("the mapping table has no column {}", kColumns[i]));
    }

    // The key table grows with the keys the rows give, never with the count of lines, and no
    // line is kept: a table of lines that give nothing costs next to nothing beside its text.
    // A row is read into at most one field more than the header has, enough to refuse it.
    AnimeKeys keys;
    std::vector<std::string_view> fields;
    each_table_line(rows, [&](std::string_view line) {
        if (line.empty()) return; // "\r\n": one field, and the header has at least four
        fields.clear();
        split(line, '\t', [&](std::string_view field) {
            if (fields.size() <= columns) fields.push_back(field);
        });
        if (fields.size() != columns) return;
        const std::string_view mal = fields[at[0]];
        const std::string_view imdb = fields[at[1]];
        const std::string_view tmdb = fields[at[2]];
        const std::string_view tmdb_type = fields[at[3]];

        const auto mal_id = parse_decimal_u64(mal);
        const bool dubbed = mal_id && dub_ids->contains(*mal_id);
        auto add = [&](std::string key) {
            if (dubbed) keys.add_dubbed(key);
            keys.add_anime(std::move(key));
        };
        if (imdb.size() > 1 && imdb.starts_with("tt")) add("imdb:" + std::string(imdb));
        if (parse_decimal_u64(tmdb) && (tmdb_type == "movie" || tmdb_type == "tv"))
            add(fmt::format("tmdb:{}:{}", tmdb_type, tmdb));
    });
    if (keys.anime_count() == 0) return std::unexpected(std::string("the mapping table gives no title"));
    return keys;
}

// ---------------------------------------------------------------- the saved copy

std::string write_saved_lists(const SavedLists& saved) {
    std::string out;
    out.reserve(32 + (saved.keys.anime_count() + saved.keys.dubbed_count()) * 20);
    out += fmt::format("{{\"updated_unix\":{},\"anime\":[", saved.updated_unix);
    bool first = true;
    saved.keys.each([&](std::string_view key, AnimeInfo info) {
        if (!info.is_anime) return;
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, key);
    });
    out += "],\"dubbed\":[";
    first = true;
    saved.keys.each([&](std::string_view key, AnimeInfo info) {
        if (!info.english_dub) return;
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, key);
    });
    out += "]}";
    return out;
}

std::expected<SavedLists, std::string> read_saved_lists(std::string_view text) {
    auto read = [](JsonReader& reader) {
        SavedLists saved;
        bool updated = false;
        bool anime = false;
        bool dubbed = false;
        if (!reader.begin_object()) return saved;
        auto strings = [&reader](auto&& add) {
            if (!reader.begin_array()) return;
            while (reader.next_element()) {
                if (reader.peek() != JsonKind::String) {
                    reader.fail("the saved lists hold something other than a key");
                    return;
                }
                add(std::string(reader.string()));
            }
        };
        std::string_view key;
        while (reader.next_key(key)) {
            if (key == "updated_unix") {
                updated = true;
                const JsonNumber number = reader.number();
                const auto value = number.integer ? number.to_uint64() : std::nullopt;
                if (!value) reader.fail("updated_unix is not an unsigned whole number");
                else saved.updated_unix = *value;
            } else if (key == "anime") {
                anime = true;
                strings([&saved](std::string k) { saved.keys.add_anime(std::move(k)); });
            } else if (key == "dubbed") {
                dubbed = true;
                strings([&saved](std::string k) { saved.keys.add_dubbed(std::move(k)); });
            } else {
                reader.skip();
            }
        }
        if (!reader.failed() && !(updated && anime && dubbed)) reader.fail("the saved lists lack a member");
        return saved;
    };
    auto document = read_json_document(text, read);
    if (!document) return std::unexpected(json_error_text(document.error()));
    return std::move(*document);
}

bool anime_index_is_stale(std::int64_t now_unix, std::uint64_t updated_unix) {
    if (now_unix < 0) return false;
    const auto now = static_cast<std::uint64_t>(now_unix);
    if (now <= updated_unix) return false;
    return now - updated_unix > 86400;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t length = utf8_sequence_length(text, at, bad);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

} // namespace nortavine::anime
