#include "adapters/addon_replies.hpp"

#include "application/entries.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace nortavine::sources {

namespace {

using Keys = std::span<const std::string_view>;

void fail_kind(JsonReader& reader, std::string_view record, std::string_view key, std::string_view wanted,
               JsonKind found) {
    if (reader.failed()) return;
    std::string text = "field \"";
    text += key;
    text += "\" of ";
    text += record;
    text += " must be ";
    text += wanted;
    text += ", not ";
    text += json_kind_name(found);
    reader.fail(text);
}

// A record as an object keyed by `keys`, or as an array of its values in key order; `field(i)`
// reads the value of key i. Gives the fields present, one bit each.
template <class Field>
std::uint32_t read_record(JsonReader& reader, std::string_view record, Keys keys, Field&& field) {
    std::uint32_t seen = 0;
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Object) {
        if (!reader.begin_object()) return seen;
        std::string_view key;
        while (reader.next_key(key)) {
            const auto it = std::find(keys.begin(), keys.end(), key);
            if (it == keys.end()) {
                reader.skip();
                continue;
            }
            const auto index = static_cast<std::size_t>(it - keys.begin());
            field(index);
            seen |= std::uint32_t{1} << index;
        }
    } else if (kind == JsonKind::Array) {
        if (!reader.begin_array()) return seen;
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index >= keys.size()) {
                std::string text(record);
                text += " has more values than fields";
                reader.fail(text);
                return seen;
            }
            field(index);
            seen |= std::uint32_t{1} << index;
            ++index;
        }
    } else if (!reader.failed()) {
        std::string text(record);
        text += " must be an object or an array, not ";
        text += json_kind_name(kind);
        reader.fail(text);
    }
    return seen;
}

void read_text(JsonReader& reader, std::string& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) out.assign(reader.string());
    else fail_kind(reader, record, key, "a string", kind);
}

void read_nullable_text(JsonReader& reader, std::optional<std::string>& out, std::string_view record,
                        std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        out.emplace(reader.string());
    } else if (kind == JsonKind::Null) {
        reader.null();
        out.reset();
    } else {
        fail_kind(reader, record, key, "a string or null", kind);
    }
}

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
    if (!reader.failed() && (seen & 0b10) == 0) reader.fail("missing field \"url\" in Subtitle");
    return out;
}

// A reply of one list field: each element goes to `element`; a missing list is empty, null and
// other kinds fail.
template <class Element>
void read_reply_list(JsonReader& reader, std::string_view record, std::string_view key, Element&& element) {
    const std::array<std::string_view, 1> keys{key};
    read_record(reader, record, keys, [&](std::size_t) {
        const JsonKind kind = reader.peek();
        if (kind != JsonKind::Array) {
            fail_kind(reader, record, key, "an array", kind);
            return;
        }
        if (!reader.begin_array()) return;
        while (reader.next_element()) element();
    });
}

} // namespace

std::expected<std::vector<Stream>, JsonError> read_stream_reply(std::string_view body, std::size_t keep) {
    return read_json_document(body, [keep](JsonReader& reader) {
        std::vector<Stream> streams;
        read_reply_list(reader, "StreamResponse", "streams", [&] {
            Stream stream = decode_stream(reader);
            if (streams.size() < keep) streams.push_back(std::move(stream));
        });
        return streams;
    });
}

std::expected<std::vector<Subtitle>, JsonError> read_subtitle_reply(std::string_view body) {
    return read_json_document(body, [](JsonReader& reader) {
        std::vector<Subtitle> kept;
        std::map<std::string, std::size_t, std::less<>> per_language;
        read_reply_list(reader, "SubtitlesResponse", "subtitles", [&] {
            Subtitle subtitle = decode_subtitle(reader);
            if (reader.failed() || kept.size() == kMaxSubtitles || !is_http_url(subtitle.url)) return;
            auto& count = per_language[subtitle.lang];
            if (++count <= kSubtitlesPerLanguage) kept.push_back(std::move(subtitle));
        });
        return kept;
    });
}

} // namespace nortavine::sources
