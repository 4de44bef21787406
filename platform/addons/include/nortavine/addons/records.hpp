// The add-on protocol records and their readers.
//
// Every record is read strictly: a key of the record's table is matched exactly, keys not in
// the table are skipped whatever their value, a repeated key fails the whole document, each
// value must have its table's kind, and a record may also be given as an array of its field
// values in table order. Any fault rejects the whole reply. Title metadata (catalogue and
// meta replies) is the exception: most of its fields are read by the lenient conversions of
// nortavine/json/strict.hpp, and malformed episodes are left out.
//
// The `read_*` functions take a whole reply body; the `decode_*` functions read one value
// off a reader that is already inside a larger document (for example a manifest object
// inside a synced add-on descriptor) and report faults through the reader.
#pragma once

#include "nortavine/json/strict.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nortavine {

// ---------------------------------------------------------------------------------------
// Manifest

// The most elements each list of a manifest keeps: far more than an add-on needs, few enough
// that a manifest cannot fill memory or hold up its reader. The elements past a cap are
// skipped unread (the document must still be JSON), and one log line tells what was cut.
inline constexpr std::size_t kManifestMaxCatalogs = 500;
inline constexpr std::size_t kManifestMaxResources = 32;
inline constexpr std::size_t kManifestMaxTypes = 64;     // of the manifest and of each resource
inline constexpr std::size_t kManifestMaxIdPrefixes = 256; // of the manifest and of each resource
inline constexpr std::size_t kManifestMaxExtras = 32;    // of each catalogue
inline constexpr std::size_t kManifestMaxOptions = 1000; // of each extra, and a catalogue's genres
// What all the lists of one manifest keep together, their texts counted with the strings that hold
// them and their records with their own size: many times what the largest add-on lists, so that
// the caps above, nested in each other, cannot multiply. Once it is spent the elements after it
// are skipped unread, the catalogue or resource being read when it ran out is left out whole, and
// the same log line tells it.
inline constexpr std::size_t kManifestMaxKeptBytes = std::size_t{2} * 1024 * 1024;
// Every text of a manifest is cut as it is read to the lengths the app keeps of outside texts
// (shown_text of nortavine/text/shown_text.hpp): the description to kShownOverviewLength
// characters, every other text (id, name, version, resource names, types, id prefixes, catalogue
// types, ids and names, extra names, options and genres) to kShownTitleLength.

struct CatalogExtra {
    std::string name;                 // "search", "genre", "skip", "year", ...
    std::vector<std::string> options; // allowed values, in order
    bool is_required = false;         // every request of the catalogue must carry it
    friend bool operator==(const CatalogExtra&, const CatalogExtra&) = default;
};

struct ManifestCatalog {
    std::string type;                // "movie", "series", ...
    std::string id;                  // used in the catalogue request path
    std::optional<std::string> name; // display name
    std::vector<CatalogExtra> extra;
    std::vector<std::string> genres;
    friend bool operator==(const ManifestCatalog&, const ManifestCatalog&) = default;
};

// One element of a manifest's "resources": a plain name, or a `Detailed` object.
struct ResourceEntry {
    struct Detailed {
        std::string name;
        std::optional<std::vector<std::string>> types;       // absent: the manifest's types apply
        std::optional<std::vector<std::string>> id_prefixes; // absent: the manifest's id prefixes apply
        friend bool operator==(const Detailed&, const Detailed&) = default;
    };

    std::variant<std::string, Detailed> value;

    const std::string& name() const;
    // The object form, or nullptr for a plain name.
    const Detailed* detailed() const { return std::get_if<Detailed>(&value); }

    friend bool operator==(const ResourceEntry&, const ResourceEntry&) = default;
};

struct Manifest {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::vector<ResourceEntry> resources;
    std::vector<std::string> types;
    std::vector<ManifestCatalog> catalogs;
    std::optional<std::vector<std::string>> id_prefixes; // absent: no restriction
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// ---------------------------------------------------------------------------------------
// Title metadata

// What one catalogue or meta reply keeps. Add-ons page their catalogues by tens of titles (20 a
// page for the smallest, 100 for the largest we know), so a page of 500 is five times any real
// one; a reply that lists more is cut there, and the next page (asked with a skip of what was
// kept) goes on from it.
inline constexpr std::size_t kCatalogPageMaxPreviews = 500;
// The episodes of one title: above the longest-running series on record (a daily soap of some
// 16,000 episodes).
inline constexpr std::size_t kMetaMaxVideos = 20'000;
// Each of a title's genres, cast and directors: the page shows 8 names of the cast and one line
// of genres, and no real title lists more than a few dozen of either.
inline constexpr std::size_t kMetaMaxNames = 100;
// The elements past a cap are skipped unread (the reply must still be JSON), every genre, cast and
// director name is cut to kShownTitleLength characters as it is read, and one log line tells what
// was cut.

struct MetaPreview {
    std::string id;                          // as the add-on knows it
    std::string type;                        // empty when not given
    std::string name;                        // empty when not given
    std::optional<std::string> poster;
    std::optional<std::string> release_info; // "releaseInfo"
    std::optional<JsonRawValue> year;        // any value but null, kept as it stood
    friend bool operator==(const MetaPreview&, const MetaPreview&) = default;
};

struct Video {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> name;
    std::optional<std::uint32_t> season;
    std::optional<std::uint32_t> episode;
    std::optional<std::uint32_t> number;
    std::optional<std::string> released;
    std::optional<std::string> thumbnail;
    std::optional<std::string> overview;
    std::optional<std::string> description;
    friend bool operator==(const Video&, const Video&) = default;
};

struct MetaDetail {
    std::string id;
    std::string type;
    std::string name;
    std::optional<std::string> poster;
    std::optional<std::string> background;
    std::optional<std::string> description;
    std::optional<std::string> release_info; // "releaseInfo"
    std::vector<std::string> genres;
    std::vector<std::string> cast;
    std::vector<std::string> director;
    std::optional<std::string> runtime;
    std::optional<std::string> imdb_rating; // "imdbRating"
    std::vector<Video> videos;
    friend bool operator==(const MetaDetail&, const MetaDetail&) = default;
};

struct CatalogResponse {
    std::vector<MetaPreview> metas;
    friend bool operator==(const CatalogResponse&, const CatalogResponse&) = default;
};

struct MetaResponse {
    std::optional<MetaDetail> meta;
    friend bool operator==(const MetaResponse&, const MetaResponse&) = default;
};

// ---------------------------------------------------------------------------------------
// Streams and subtitles

struct Stream {
    std::optional<std::string> name;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> url;
    friend bool operator==(const Stream&, const Stream&) = default;
};

struct Subtitle {
    std::optional<std::string> id;
    std::string url;
    std::string lang; // empty when not given
    friend bool operator==(const Subtitle&, const Subtitle&) = default;
};

struct StreamResponse {
    std::vector<Stream> streams;
    friend bool operator==(const StreamResponse&, const StreamResponse&) = default;
};

struct SubtitlesResponse {
    std::vector<Subtitle> subtitles;
    friend bool operator==(const SubtitlesResponse&, const SubtitlesResponse&) = default;
};

// ---------------------------------------------------------------------------------------
// Reading whole reply bodies

std::expected<Manifest, JsonError> read_manifest(std::string_view body);
// The "metas" of a catalogue reply, the first kCatalogPageMaxPreviews of them; empty when the key
// is missing.
std::expected<std::vector<MetaPreview>, JsonError> read_catalog_response(std::string_view body);
// The "meta" of a meta reply, its lists cut to kMetaMaxVideos and kMetaMaxNames; none when the key
// is missing or null.
std::expected<std::optional<MetaDetail>, JsonError> read_meta_response(std::string_view body);
// The "streams" of a stream reply; empty when the key is missing.
std::expected<std::vector<Stream>, JsonError> read_stream_response(std::string_view body);
// The "subtitles" of a subtitles reply; empty when the key is missing.
std::expected<std::vector<Subtitle>, JsonError> read_subtitles_response(std::string_view body);

// ---------------------------------------------------------------------------------------
// Reading one value off a reader (faults go to the reader; the result is then meaningless)

Manifest decode_manifest(JsonReader& reader);
CatalogResponse decode_catalog_response(JsonReader& reader);
MetaPreview decode_meta_preview(JsonReader& reader);
MetaResponse decode_meta_response(JsonReader& reader);
MetaDetail decode_meta_detail(JsonReader& reader);
StreamResponse decode_stream_response(JsonReader& reader);
SubtitlesResponse decode_subtitles_response(JsonReader& reader);

// A stream or subtitles reply read one record at a time, for a caller that keeps only part of a
// long reply: each record that reads without a fault is handed to `each` in reply order, and
// the records after it are still read and checked, so the reply passes and fails exactly as
// decode_stream_response and decode_subtitles_response do. A missing list hands over nothing.
void for_each_stream(JsonReader& reader, const std::function<void(Stream&&)>& each);
void for_each_subtitle(JsonReader& reader, const std::function<void(Subtitle&&)>& each);

// The lenient episode list: an array gives, in order, each element that reads as a Video
// (an object or array whose "id" is a string), up to kMetaMaxVideos of them; other elements are
// left out, and keys repeated inside the value take their last value. Any other value gives an
// empty list.
std::vector<Video> lenient_videos(JsonReader& reader);

} // namespace nortavine
