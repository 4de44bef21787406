// Reading the two downloaded lists and the saved copy, and writing the saved copy.
#include "index/anime_lists.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/log/utf8.hpp"
#include "nortavine/text/json_text.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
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

// The MyAnimeList ids of the table's rows that give a key, each once and in order, kept while the
// table is walked: repeats are dropped whenever the list is full, and it grows only when that left
// it more than half full, so it never holds more than four times the ids there are.
class RowIds {
public:
    void add(std::uint64_t id) {
        if (ids_.size() == ids_.capacity()) {
            settle();
            if (ids_.size() * 2 > ids_.capacity()) ids_.reserve(std::max<std::size_t>(16, ids_.capacity() * 2));
        }
        ids_.push_back(id);
    }
    // Sorts and drops repeats; then `find` may be asked.
    void settle() {
        std::ranges::sort(ids_);
        const auto [first, last] = std::ranges::unique(ids_);
        ids_.erase(first, last);
    }
    // Where `id` stands in the settled list, if it is there.
    std::optional<std::size_t> find(std::uint64_t id) const {
        const auto at = std::ranges::lower_bound(ids_, id);
        if (at == ids_.end() || *at != id) return std::nullopt;
        return static_cast<std::size_t>(at - ids_.begin());
    }
    std::size_t size() const { return ids_.size(); }

private:
    std::vector<std::uint64_t> ids_;
};

// Reads the English-dub list as it goes: the non-negative whole numbers of its root's "dubbed"
// array are its MyAnimeList ids, anything else in the array is skipped, and each id that one of
// the table's rows carries is marked in `dubbed`. Nothing else is kept.
std::expected<void, std::string> mark_dubbed_rows(std::string_view text, const RowIds& rows,
                                                  std::vector<bool>& dubbed) {
    auto read = [&rows, &dubbed](JsonReader& reader) {
        bool found = false;
        bool named = false;
        if (!reader.begin_object()) return std::pair{found, named};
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
                const auto id = number.to_uint64();
                if (!id) continue;
                named = true;
                if (const auto row = rows.find(*id)) dubbed[*row] = true;
            }
        }
        return std::pair{found, named};
    };
    auto document = read_json_document(text, read);
    if (!document) return std::unexpected("the dub list is not JSON: " + json_error_text(document.error()));
    if (!document->first) return std::unexpected(std::string("the dub list has no \"dubbed\" array"));
    if (!document->second) return std::unexpected(std::string("the dub list names no anime"));
    return {};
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

// The table's header: where the columns the index reads are, and how many there are.
struct TableColumns {
    std::array<std::size_t, 4> at{}; // myanimelist, imdb, themoviedb, themoviedb_type
    std::size_t count = 0;
};

// The columns of the header (the first of each name counts), or why the table cannot be read.
std::expected<TableColumns, std::string> read_header(std::string_view header) {
    constexpr std::array<std::string_view, 4> kColumns{"myanimelist", "imdb", "themoviedb", "themoviedb_type"};
    TableColumns columns;
    std::array<bool, 4> seen{};
    split(header, '\t', [&](std::string_view name) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (!seen[i] && name == kColumns[i]) {
                seen[i] = true;
                columns.at[i] = columns.count;
            }
        }
        ++columns.count;
    });
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (!seen[i]) return std::unexpected(fmt::format("the mapping table has no column {}", kColumns[i]));
    }
    return columns;
}

// What one row of the table gives: its MyAnimeList id, if it has one, and its keys.
struct TableRow {
    std::optional<std::uint64_t> mal;
    std::string_view imdb; // empty: no IMDb key
    std::string_view tmdb; // empty: no TMDB key
    std::string_view tmdb_type;
};

// Calls `each(row)` for every row that gives a key. No line is kept: a row is read into at most
// one field more than the header has, enough to refuse it.
template <class F>
void each_table_row(std::string_view rows, const TableColumns& columns, F&& each) {
    std::vector<std::string_view> fields;
    each_table_line(rows, [&](std::string_view line) {
        if (line.empty()) return; // "\r\n": one field, and the header has at least four
        fields.clear();
        split(line, '\t', [&](std::string_view field) {
            if (fields.size() <= columns.count) fields.push_back(field);
        });
        if (fields.size() != columns.count) return;
        TableRow row;
        const std::string_view imdb = fields[columns.at[1]];
        const std::string_view tmdb = fields[columns.at[2]];
        const std::string_view tmdb_type = fields[columns.at[3]];
        if (imdb.size() > 1 && imdb.starts_with("tt")) row.imdb = imdb;
        if (parse_decimal_u64(tmdb) && (tmdb_type == "movie" || tmdb_type == "tv")) {
            row.tmdb = tmdb;
            row.tmdb_type = tmdb_type;
        }
        if (row.imdb.empty() && row.tmdb.empty()) return;
        row.mal = parse_decimal_u64(fields[columns.at[0]]);
        each(row);
    });
}

} // namespace

std::expected<AnimeKeys, std::string> parse_anime_lists(std::string_view mapping_table, std::string_view dub_list) {
    // The first line is the header, the rest are rows.
    const std::size_t header_end = mapping_table.find('\n');
    std::string_view header = mapping_table.substr(0, header_end);
    std::string_view rows;
    if (header_end != std::string_view::npos) {
        if (header.ends_with('\r')) header.remove_suffix(1);
        rows = mapping_table.substr(header_end + 1);
    }
    std::expected<TableColumns, std::string> columns = mapping_table.empty()
                                                           ? std::unexpected(std::string("the mapping table is empty"))
                                                           : read_header(header);

    // What is kept grows only with the keys the rows give, never with the count of lines or of
    // the dub list's ids: first the ids of the rows that give keys, then the dub list read as it
    // goes marks those it names, then the rows give their keys.
    RowIds row_ids;
    if (columns) {
        each_table_row(rows, *columns, [&row_ids](const TableRow& row) {
            if (row.mal) row_ids.add(*row.mal);
        });
    }
    row_ids.settle();
    std::vector<bool> dubbed(row_ids.size());
    if (auto marked = mark_dubbed_rows(dub_list, row_ids, dubbed); !marked)
        return std::unexpected(std::move(marked.error()));
    if (!columns) return std::unexpected(std::move(columns.error()));

    AnimeKeys keys;
    std::string key;
    each_table_row(rows, *columns, [&](const TableRow& row) {
        const auto at = row.mal ? row_ids.find(*row.mal) : std::nullopt;
        const bool dub = at && dubbed[*at];
        auto add = [&] {
            if (dub) keys.add_dubbed(key);
            keys.add_anime(key);
        };
        if (!row.imdb.empty()) {
            key.assign("imdb:").append(row.imdb);
            add();
        }
        if (!row.tmdb.empty()) {
            key.assign("tmdb:").append(row.tmdb_type).append(":").append(row.tmdb);
            add();
        }
    });
    if (keys.anime_count() == 0) return std::unexpected(std::string("the mapping table gives no title"));
    return keys;
}

// ---------------------------------------------------------------- the saved copy

bool write_saved_lists(const SavedLists& saved, const std::function<bool(std::string_view piece)>& out) {
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::string piece;
    piece.reserve(kPiece + 512);
    bool going = true;
    const auto flush = [&](bool last) {
        if (going && (last || piece.size() >= kPiece)) {
            going = out(piece);
            piece.clear();
        }
    };
    piece += fmt::format("{{\"updated_unix\":{},\"anime\":[", saved.updated_unix);
    bool first = true;
    saved.keys.each([&](std::string_view key, AnimeInfo info) {
        if (!info.is_anime || !going) return;
        if (!first) piece.push_back(',');
        first = false;
        append_json_string(piece, key);
        flush(false);
    });
    piece += "],\"dubbed\":[";
    first = true;
    saved.keys.each([&](std::string_view key, AnimeInfo info) {
        if (!info.english_dub || !going) return;
        if (!first) piece.push_back(',');
        first = false;
        append_json_string(piece, key);
        flush(false);
    });
    piece += "]}";
    flush(true);
    return going;
}

std::string write_saved_lists(const SavedLists& saved) {
    std::string out;
    write_saved_lists(saved, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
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
