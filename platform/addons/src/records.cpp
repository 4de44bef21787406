#include "nortavine/addons/records.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/text/shown_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace nortavine {

namespace {

constexpr log::Logger kLog("addons");

using Keys = std::span<const std::string_view>;

// The index of `key` in `keys`, or keys.size() when it is none of them. Lengths and first bytes
// rule out most of a table before any bytes are compared.
std::size_t key_index(Keys keys, std::string_view key) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view candidate = keys[i];
        if (candidate.size() != key.size()) continue;
        if (key.empty() || (candidate.front() == key.front() && candidate == key)) return i;
    }
    return keys.size();
}

std::string field_error(std::string_view record, std::string_view key, std::string_view wanted, JsonKind found) {
    std::string text = "field \"";
    text += key;
    text += "\" of ";
    text += record;
    text += " must be ";
    text += wanted;
    text += ", not ";
    text += json_kind_name(found);
    return text;
}

// Reads a record given as an object keyed by `keys` or, when `positional` allows it, as an
// array of its values in table order. `field(i)` reads the value of field i. Gives the set
// of fields that were present, one bit per field.
template <class Field>
std::uint32_t read_record(JsonReader& reader, std::string_view record, Keys keys, Field&& field,
                          bool positional = true) {
    std::uint32_t seen = 0;
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Object) {
        if (!reader.begin_object()) return seen;
        std::string_view key;
        while (reader.next_key(key)) {
            const std::size_t index = key_index(keys, key);
            if (index == keys.size()) {
                reader.skip();
                continue;
            }
            field(index);
            seen |= std::uint32_t{1} << index;
        }
    } else if (kind == JsonKind::Array && positional) {
        if (!reader.begin_array()) return seen;
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index >= keys.size()) {
                reader.fail(std::string(record) + " has more values than fields");
                return seen;
            }
            field(index);
            seen |= std::uint32_t{1} << index;
            ++index;
        }
    } else if (!reader.failed()) {
        const std::string_view wanted = positional ? " must be an object or an array, not " : " must be an object, not ";
        reader.fail(std::string(record) + std::string(wanted) + std::string(json_kind_name(kind)));
    }
    return seen;
}

void require(JsonReader& reader, std::uint32_t seen, std::string_view record, Keys keys, std::size_t index) {
    if (reader.failed() || (seen & (std::uint32_t{1} << index)) != 0) return;
    reader.fail("missing field \"" + std::string(keys[index]) + "\" in " + std::string(record));
}

// A text field: a JSON string and nothing else.
void read_text(JsonReader& reader, std::string& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        out.assign(reader.string());
    } else if (!reader.failed()) {
        reader.fail(field_error(record, key, "a string", kind));
    }
}

// A text field of a manifest, kept cut to `limit` characters (shown_text).
void read_cut_text(JsonReader& reader, std::string& out, std::string_view record, std::string_view key,
                   std::size_t limit = kShownTitleLength) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        out = shown_text(reader.string(), limit);
    } else if (!reader.failed()) {
        reader.fail(field_error(record, key, "a string", kind));
    }
}

// An optional text field whose null reads as absent; a text of a manifest is kept cut to
// `limit` characters (shown_text), any other whole.
void read_nullable_text(JsonReader& reader, std::optional<std::string>& out, std::string_view record,
                        std::string_view key, std::optional<std::size_t> limit = std::nullopt) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        if (limit) out = shown_text(reader.string(), *limit);
        else out.emplace(reader.string());
    } else if (kind == JsonKind::Null) {
        reader.null();
        out.reset();
    } else if (!reader.failed()) {
        reader.fail(field_error(record, key, "a string or null", kind));
    }
}

void read_bool(JsonReader& reader, bool& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Boolean) {
        out = reader.boolean();
    } else if (!reader.failed()) {
        reader.fail(field_error(record, key, "a boolean", kind));
    }
}

// A list whose elements `element()` reads; null and every other kind fail.
template <class Element>
void read_list(JsonReader& reader, std::string_view record, std::string_view key, Element&& element) {
    const JsonKind kind = reader.peek();
    if (kind != JsonKind::Array) {
        if (!reader.failed()) reader.fail(field_error(record, key, "an array", kind));
        return;
    }
    if (!reader.begin_array()) return;
    while (reader.next_element()) element();
}

// A list that lost elements to its cap: its key, how many elements it had and how many were kept.
struct ListCut {
    std::string_view key;
    std::size_t found = 0;
    std::size_t kept = 0;
};

// The lists cut, as the log line tells them: 7 of 500 "catalogs", then the next.
std::string cuts_text(const std::vector<ListCut>& cuts) {
    std::string text;
    for (const ListCut& cut : cuts) {
        if (!text.empty()) text += ", ";
        text += std::to_string(cut.kept) + " of " + std::to_string(cut.found) + " \"" + std::string(cut.key) + "\"";
    }
    return text;
}

// What one manifest keeps: each list up to its cap, and all its lists together up to
// kManifestMaxKeptBytes (each kept text counted with the string that holds it, each record with
// its own size), so that caps nested in each other cannot multiply. Once that is spent every
// element after it is skipped unread, and the catalogue or resource being read when it ran out is
// left out whole. The lists that lost elements are told in one log line once the manifest is read:
// each key with the longest such list and what was kept of it.
class ManifestKeep {
public:
    bool spent() const { return kept_bytes_ >= kManifestMaxKeptBytes; }
    void keep(std::size_t bytes) { kept_bytes_ += bytes; }
    void keep_text(const std::string& text) { keep(sizeof(std::string) + text.size()); }
    // Elements skipped because the whole manifest's share was spent, so far.
    std::size_t skipped() const { return skipped_; }
    void skip() { ++skipped_; }

    void note(std::string_view key, std::size_t found, std::size_t kept) {
        auto known = std::ranges::find(cuts_, key, &ListCut::key);
        if (known == cuts_.end()) cuts_.push_back({key, found, kept});
        else known->found = std::max(known->found, found);
    }

    void log() const {
        if (cuts_.empty() && skipped_ == 0) return;
        std::string text = cuts_text(cuts_);
        if (skipped_ > 0) {
            if (!text.empty()) text += ", ";
            text += "what fits in " + std::to_string(kManifestMaxKeptBytes / 1024) + " KiB in all";
        }
        kLog.warning("an add-on's manifest lists more than an add-on needs; only the first were read: {}", text);
    }

private:
    std::vector<ListCut> cuts_;
    std::size_t kept_bytes_ = 0;
    std::size_t skipped_ = 0;
};

// Where a list sits: a list of the manifest itself tells in the log when the manifest's share
// cut it; a list inside a catalogue or resource does not, as that record is then left out whole.
enum class ListAt : std::uint8_t { Manifest, Record };

// A list of which only the first `most` elements are read by `element()`, while the manifest's
// share lasts; `element()` tells whether it kept what it read. The rest are skipped unread (still
// checked to be JSON) and noted in `keep`.
template <class Element>
void read_capped_list(JsonReader& reader, std::string_view record, std::string_view key, std::size_t most,
                      ManifestKeep& keep, ListAt at, Element&& element) {
    std::size_t count = 0;
    std::size_t kept = 0;
    read_list(reader, record, key, [&] {
        if (count++ >= most) {
            reader.skip();
        } else if (keep.spent()) {
            keep.skip();
            reader.skip();
        } else if (element()) {
            ++kept;
        }
    });
    if (reader.failed() || kept == count) return;
    if (count > most || at == ListAt::Manifest) keep.note(key, count, kept);
}

void read_text_list(JsonReader& reader, std::vector<std::string>& out, std::string_view record,
                    std::string_view key, std::size_t most, ManifestKeep& keep, ListAt at) {
    out.clear();
    read_capped_list(reader, record, key, most, keep, at, [&] {
        const JsonKind kind = reader.peek();
        if (kind == JsonKind::String) {
            keep.keep_text(out.emplace_back(shown_text(reader.string(), kShownTitleLength)));
            return true;
        }
        if (!reader.failed()) reader.fail(field_error(record, key, "an array of strings", kind));
        return false;
    });
}

void read_nullable_text_list(JsonReader& reader, std::optional<std::vector<std::string>>& out,
                             std::string_view record, std::string_view key, std::size_t most, ManifestKeep& keep,
                             ListAt at) {
    if (reader.peek() == JsonKind::Null) {
        reader.null();
        out.reset();
        return;
    }
    std::vector<std::string> list;
    read_text_list(reader, list, record, key, most, keep, at);
    out = std::move(list);
}

std::string lenient_or_empty(JsonReader& reader) { return lenient_text(reader).value_or(std::string()); }

// --------------------------------------------------------------------------------------
// Manifest

constexpr std::array<std::string_view, 3> kExtraKeys{"name", "options", "isRequired"};

CatalogExtra decode_catalog_extra(JsonReader& reader, ManifestKeep& keep) {
    constexpr std::string_view record = "CatalogExtra";
    CatalogExtra out;
    keep.keep(sizeof(CatalogExtra));
    const auto seen = read_record(reader, record, kExtraKeys, [&](std::size_t i) {
        switch (i) {
        case 0:
            read_cut_text(reader, out.name, record, kExtraKeys[i]);
            keep.keep_text(out.name);
            break;
        case 1:
            read_text_list(reader, out.options, record, kExtraKeys[i], kManifestMaxOptions, keep, ListAt::Record);
            break;
        default: read_bool(reader, out.is_required, record, kExtraKeys[i]); break;
        }
    });
    require(reader, seen, record, kExtraKeys, 0);
    return out;
}

constexpr std::array<std::string_view, 5> kCatalogKeys{"type", "id", "name", "extra", "genres"};

ManifestCatalog decode_manifest_catalog(JsonReader& reader, ManifestKeep& keep) {
    constexpr std::string_view record = "ManifestCatalog";
    ManifestCatalog out;
    keep.keep(sizeof(ManifestCatalog));
    const auto seen = read_record(reader, record, kCatalogKeys, [&](std::size_t i) {
        switch (i) {
        case 0:
            read_cut_text(reader, out.type, record, kCatalogKeys[i]);
            keep.keep_text(out.type);
            break;
        case 1:
            read_cut_text(reader, out.id, record, kCatalogKeys[i]);
            keep.keep_text(out.id);
            break;
        case 2:
            read_nullable_text(reader, out.name, record, kCatalogKeys[i], kShownTitleLength);
            if (out.name) keep.keep_text(*out.name);
            break;
        case 3:
            out.extra.clear();
            read_capped_list(reader, record, kCatalogKeys[i], kManifestMaxExtras, keep, ListAt::Record, [&] {
                out.extra.push_back(decode_catalog_extra(reader, keep));
                return true;
            });
            break;
        default:
            read_text_list(reader, out.genres, record, kCatalogKeys[i], kManifestMaxOptions, keep, ListAt::Record);
            break;
        }
    });
    require(reader, seen, record, kCatalogKeys, 0);
    require(reader, seen, record, kCatalogKeys, 1);
    return out;
}

constexpr std::array<std::string_view, 3> kResourceKeys{"name", "types", "idPrefixes"};

ResourceEntry decode_resource_entry(JsonReader& reader, ManifestKeep& keep) {
    constexpr std::string_view record = "ResourceEntry";
    keep.keep(sizeof(ResourceEntry));
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        ResourceEntry plain{shown_text(reader.string(), kShownTitleLength)};
        keep.keep_text(plain.name());
        return plain;
    }
    if (kind != JsonKind::Object) {
        if (!reader.failed()) {
            reader.fail("ResourceEntry must be a resource name or an object with a string \"name\", not " +
                        std::string(json_kind_name(kind)));
        }
        return {};
    }
    ResourceEntry::Detailed out;
    const auto seen = read_record(
        reader, record, kResourceKeys,
        [&](std::size_t i) {
            switch (i) {
            case 0:
                read_cut_text(reader, out.name, record, kResourceKeys[i]);
                keep.keep_text(out.name);
                break;
            case 1:
                read_nullable_text_list(reader, out.types, record, kResourceKeys[i], kManifestMaxTypes, keep,
                                        ListAt::Record);
                break;
            default:
                read_nullable_text_list(reader, out.id_prefixes, record, kResourceKeys[i], kManifestMaxIdPrefixes,
                                        keep, ListAt::Record);
                break;
            }
        },
        false);
    require(reader, seen, record, kResourceKeys, 0);
    return ResourceEntry{std::move(out)};
}

constexpr std::array<std::string_view, 8> kManifestKeys{"id",    "name",     "version",   "description",
                                                        "resources", "types", "catalogs", "idPrefixes"};

// --------------------------------------------------------------------------------------
// Title metadata

constexpr std::array<std::string_view, 6> kPreviewKeys{"id", "type", "name", "poster", "releaseInfo", "year"};

constexpr std::array<std::string_view, 13> kDetailKeys{
    "id",     "type", "name",     "poster",  "background", "description", "releaseInfo",
    "genres", "cast", "director", "runtime", "imdbRating", "videos"};

constexpr std::array<std::string_view, 10> kVideoKeys{"id",       "title",     "name",     "season",   "episode",
                                                      "number",   "released",  "thumbnail", "overview", "description"};

// What one meta reply's lists lost to their caps, told in one log line once the reply is read: each
// list with how many elements it had and how many were kept.
class MetaCuts {
public:
    // A list of `found` elements of which `skipped` were left unread for its cap.
    void note(std::string_view key, std::size_t found, std::size_t skipped, std::size_t kept) {
        if (skipped > 0) cuts_.push_back({key, found, kept});
    }
    void log() const {
        if (cuts_.empty()) return;
        kLog.warning("an add-on's details of a title list more than the app keeps; only the first were read: {}",
                     cuts_text(cuts_));
    }

private:
    std::vector<ListCut> cuts_;
};

// lenient_text_list keeping the first `most` texts, each cut to kShownTitleLength characters; the
// elements after them are skipped unread (still checked to be JSON). `found` counts the elements,
// `skipped` those left unread.
std::vector<std::string> capped_text_list(JsonReader& reader, std::size_t most, std::size_t& found,
                                          std::size_t& skipped) {
    std::vector<std::string> out;
    found = 0;
    skipped = 0;
    if (reader.peek() != JsonKind::Array) {
        if (auto text = lenient_text(reader)) out.push_back(shown_text(*text, kShownTitleLength));
        found = out.size();
        return out;
    }
    if (!reader.begin_array()) return out;
    while (reader.next_element()) {
        ++found;
        if (out.size() >= most) {
            ++skipped;
            reader.skip();
        } else if (auto text = lenient_text(reader)) {
            out.push_back(shown_text(*text, kShownTitleLength));
        }
    }
    return out;
}

// One element of "videos"; none when it is not a usable video. Never fails the document by
// itself.
std::optional<Video> read_video(JsonReader& reader) {
    Video out;
    bool has_id = false;
    const auto field = [&](std::size_t i) {
        switch (i) {
        case 0:
            if (reader.peek() == JsonKind::String) {
                out.id.assign(reader.string());
                has_id = true;
            } else {
                reader.skip();
                has_id = false;
            }
            break;
        case 1: out.title = lenient_text(reader); break;
        case 2: out.name = lenient_text(reader); break;
        case 3: out.season = lenient_u32(reader); break;
        case 4: out.episode = lenient_u32(reader); break;
        case 5: out.number = lenient_u32(reader); break;
        case 6: out.released = lenient_text(reader); break;
        case 7: out.thumbnail = lenient_text(reader); break;
        case 8: out.overview = lenient_text(reader); break;
        default: out.description = lenient_text(reader); break;
        }
    };
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Object) {
        if (reader.begin_object()) {
            std::string_view key;
            while (reader.next_key(key)) {
                const std::size_t index = key_index(kVideoKeys, key);
                if (index == kVideoKeys.size()) {
                    reader.skip();
                } else {
                    field(index);
                }
            }
        }
    } else if (kind == JsonKind::Array) {
        if (reader.begin_array()) {
            std::size_t index = 0;
            while (reader.next_element()) {
                if (index < kVideoKeys.size()) {
                    field(index++);
                } else {
                    has_id = false; // more values than fields: not a video
                    reader.skip();
                }
            }
        }
    } else {
        reader.skip();
    }
    if (!has_id || reader.failed()) return std::nullopt;
    return out;
}

// --------------------------------------------------------------------------------------
// Streams and subtitles

constexpr std::array<std::string_view, 4> kStreamKeys{"name", "title", "description", "url"};

Stream decode_stream(JsonReader& reader) {
    constexpr std::string_view record = "Stream";
    Stream out;
    read_record(reader, record, kStreamKeys, [&](std::size_t i) {
        switch (i) {
        case 0: read_nullable_text(reader, out.name, record, kStreamKeys[i]); break;
        case 1: read_nullable_text(reader, out.title, record, kStreamKeys[i]); break;
        case 2: read_nullable_text(reader, out.description, record, kStreamKeys[i]); break;
        default: read_nullable_text(reader, out.url, record, kStreamKeys[i]); break;
        }
    });
    return out;
}

constexpr std::array<std::string_view, 3> kSubtitleKeys{"id", "url", "lang"};

Subtitle decode_subtitle(JsonReader& reader) {
    constexpr std::string_view record = "Subtitle";
    Subtitle out;
    const auto seen = read_record(reader, record, kSubtitleKeys, [&](std::size_t i) {
        switch (i) {
        case 0: read_nullable_text(reader, out.id, record, kSubtitleKeys[i]); break;
        case 1: read_text(reader, out.url, record, kSubtitleKeys[i]); break;
        default: read_text(reader, out.lang, record, kSubtitleKeys[i]); break;
        }
    });
    require(reader, seen, record, kSubtitleKeys, 1);
    return out;
}

// A reply of one list field: missing gives no elements, null and other kinds fail. Before each
// list is read (a repeated key where the reader lets one pass gives two), `start()` runs; each
// element that reads without a fault goes to `each`.
template <class Decode, class Start, class Each>
void read_reply_list(JsonReader& reader, std::string_view record, std::string_view key, Decode&& decode,
                     Start&& start, Each&& each) {
    const std::array<std::string_view, 1> keys{key};
    read_record(reader, record, keys, [&](std::size_t) {
        start();
        read_list(reader, record, key, [&] {
            auto element = decode(reader);
            if (!reader.failed()) each(std::move(element));
        });
    });
}

// The same, kept whole; a repeated list replaces the earlier one.
template <class T, class Decode>
std::vector<T> decode_reply_list(JsonReader& reader, std::string_view record, std::string_view key,
                                 Decode&& decode) {
    std::vector<T> out;
    read_reply_list(
        reader, record, key, decode, [&] { out.clear(); }, [&](T&& element) { out.push_back(std::move(element)); });
    return out;
}

// Reads one catalogue or resource of a manifest's list into `out`, unless the manifest's share ran
// out while it was read: then it is left out whole, so that no catalogue is kept without some of
// its extras or options.
template <class T, class Decode>
bool keep_whole(std::vector<T>& out, ManifestKeep& keep, Decode&& decode) {
    const std::size_t skipped = keep.skipped();
    T element = decode();
    if (keep.skipped() != skipped) return false;
    out.push_back(std::move(element));
    return true;
}

} // namespace

const std::string& ResourceEntry::name() const {
    if (const auto* plain = std::get_if<std::string>(&value)) return *plain;
    return std::get<Detailed>(value).name;
}

Manifest decode_manifest(JsonReader& reader) {
    constexpr std::string_view record = "Manifest";
    Manifest out;
    ManifestKeep keep;
    const auto seen = read_record(reader, record, kManifestKeys, [&](std::size_t i) {
        const std::string_view key = kManifestKeys[i];
        switch (i) {
        case 0: read_cut_text(reader, out.id, record, key); break;
        case 1: read_cut_text(reader, out.name, record, key); break;
        case 2: read_cut_text(reader, out.version, record, key); break;
        case 3: read_cut_text(reader, out.description, record, key, kShownOverviewLength); break;
        case 4:
            out.resources.clear();
            read_capped_list(reader, record, key, kManifestMaxResources, keep, ListAt::Manifest, [&] {
                return keep_whole(out.resources, keep, [&] { return decode_resource_entry(reader, keep); });
            });
            break;
        case 5: read_text_list(reader, out.types, record, key, kManifestMaxTypes, keep, ListAt::Manifest); break;
        case 6:
            out.catalogs.clear();
            read_capped_list(reader, record, key, kManifestMaxCatalogs, keep, ListAt::Manifest, [&] {
                return keep_whole(out.catalogs, keep, [&] { return decode_manifest_catalog(reader, keep); });
            });
            break;
        default:
            read_nullable_text_list(reader, out.id_prefixes, record, key, kManifestMaxIdPrefixes, keep,
                                    ListAt::Manifest);
            break;
        }
    });
    require(reader, seen, record, kManifestKeys, 0);
    require(reader, seen, record, kManifestKeys, 1);
    if (!reader.failed()) keep.log();
    return out;
}

MetaPreview decode_meta_preview(JsonReader& reader) {
    constexpr std::string_view record = "MetaPreview";
    MetaPreview out;
    const auto seen = read_record(reader, record, kPreviewKeys, [&](std::size_t i) {
        switch (i) {
        case 0: read_text(reader, out.id, record, kPreviewKeys[i]); break;
        case 1: out.type = lenient_or_empty(reader); break;
        case 2: out.name = lenient_or_empty(reader); break;
        case 3: out.poster = lenient_text(reader); break;
        case 4: out.release_info = lenient_text(reader); break;
        default:
            if (reader.peek() == JsonKind::Null) {
                reader.null();
                out.year.reset();
            } else {
                out.year = reader.raw_value();
            }
            break;
        }
    });
    require(reader, seen, record, kPreviewKeys, 0);
    return out;
}

CatalogResponse decode_catalog_response(JsonReader& reader) {
    CatalogResponse out;
    std::size_t found = 0;
    read_reply_list(
        reader, "CatalogResponse", "metas",
        [&](JsonReader& page) -> std::optional<MetaPreview> {
            // A page's worth is kept; the titles after it are only checked to be JSON.
            if (found++ >= kCatalogPageMaxPreviews) {
                page.skip();
                return std::nullopt;
            }
            return decode_meta_preview(page);
        },
        [&] {
            out.metas.clear();
            found = 0;
        },
        [&](std::optional<MetaPreview>&& preview) {
            if (preview) out.metas.push_back(std::move(*preview));
        });
    if (!reader.failed() && found > out.metas.size())
        kLog.warning("an add-on's catalogue page lists more titles than a page holds; only the first {} of {} were read",
                     out.metas.size(), found);
    return out;
}

namespace {

// lenient_videos keeping the first kMetaMaxVideos usable videos; `found` counts the elements,
// `skipped` those left unread.
std::vector<Video> capped_videos(JsonReader& reader, std::size_t& found, std::size_t& skipped) {
    std::vector<Video> out;
    found = 0;
    skipped = 0;
    const JsonDuplicateKeys outer = reader.duplicate_keys();
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (reader.peek() == JsonKind::Array) {
        if (reader.begin_array()) {
            while (reader.next_element()) {
                ++found;
                if (out.size() >= kMetaMaxVideos) {
                    ++skipped;
                    reader.skip();
                } else if (auto video = read_video(reader)) {
                    out.push_back(std::move(*video));
                }
            }
        }
    } else {
        reader.skip();
    }
    reader.set_duplicate_keys(outer);
    return out;
}

} // namespace

std::vector<Video> lenient_videos(JsonReader& reader) {
    std::size_t found = 0;
    std::size_t skipped = 0;
    return capped_videos(reader, found, skipped);
}

MetaDetail decode_meta_detail(JsonReader& reader) {
    constexpr std::string_view record = "MetaDetail";
    MetaDetail out;
    MetaCuts cuts;
    const auto names = [&](std::vector<std::string>& list, std::string_view key) {
        std::size_t found = 0;
        std::size_t skipped = 0;
        list = capped_text_list(reader, kMetaMaxNames, found, skipped);
        cuts.note(key, found, skipped, list.size());
    };
    const auto seen = read_record(reader, record, kDetailKeys, [&](std::size_t i) {
        switch (i) {
        case 0: read_text(reader, out.id, record, kDetailKeys[i]); break;
        case 1: out.type = lenient_or_empty(reader); break;
        case 2: out.name = lenient_or_empty(reader); break;
        case 3: out.poster = lenient_text(reader); break;
        case 4: out.background = lenient_text(reader); break;
        case 5: out.description = lenient_text(reader); break;
        case 6: out.release_info = lenient_text(reader); break;
        case 7: names(out.genres, kDetailKeys[i]); break;
        case 8: names(out.cast, kDetailKeys[i]); break;
        case 9: names(out.director, kDetailKeys[i]); break;
        case 10: out.runtime = lenient_text(reader); break;
        case 11: out.imdb_rating = lenient_text(reader); break;
        default: {
            std::size_t found = 0;
            std::size_t skipped = 0;
            out.videos = capped_videos(reader, found, skipped);
            cuts.note(kDetailKeys[i], found, skipped, out.videos.size());
            break;
        }
        }
    });
    require(reader, seen, record, kDetailKeys, 0);
    if (!reader.failed()) cuts.log();
    return out;
}

MetaResponse decode_meta_response(JsonReader& reader) {
    constexpr std::array<std::string_view, 1> keys{"meta"};
    MetaResponse out;
    read_record(reader, "MetaResponse", keys, [&](std::size_t) {
        if (reader.peek() == JsonKind::Null) {
            reader.null();
            out.meta.reset();
        } else {
            out.meta = decode_meta_detail(reader);
        }
    });
    return out;
}

StreamResponse decode_stream_response(JsonReader& reader) {
    return StreamResponse{decode_reply_list<Stream>(reader, "StreamResponse", "streams", decode_stream)};
}

SubtitlesResponse decode_subtitles_response(JsonReader& reader) {
    return SubtitlesResponse{decode_reply_list<Subtitle>(reader, "SubtitlesResponse", "subtitles", decode_subtitle)};
}

void for_each_stream(JsonReader& reader, const std::function<void(Stream&&)>& each) {
    read_reply_list(reader, "StreamResponse", "streams", decode_stream, [] {}, each);
}

void for_each_subtitle(JsonReader& reader, const std::function<void(Subtitle&&)>& each) {
    read_reply_list(reader, "SubtitlesResponse", "subtitles", decode_subtitle, [] {}, each);
}

std::expected<Manifest, JsonError> read_manifest(std::string_view body) {
    return read_json_document(body, decode_manifest);
}

std::expected<std::vector<MetaPreview>, JsonError> read_catalog_response(std::string_view body) {
    auto reply = read_json_document(body, decode_catalog_response);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return std::move(reply->metas);
}

std::expected<std::optional<MetaDetail>, JsonError> read_meta_response(std::string_view body) {
    auto reply = read_json_document(body, decode_meta_response);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return std::move(reply->meta);
}

std::expected<std::vector<Stream>, JsonError> read_stream_response(std::string_view body) {
    auto reply = read_json_document(body, decode_stream_response);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return std::move(reply->streams);
}

std::expected<std::vector<Subtitle>, JsonError> read_subtitles_response(std::string_view body) {
    auto reply = read_json_document(body, decode_subtitles_response);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return std::move(reply->subtitles);
}

} // namespace nortavine
