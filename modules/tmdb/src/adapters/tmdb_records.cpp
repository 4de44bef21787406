/*
 * Turns the JSON text of TMDB answers into records by pulling values from a JsonReader, without
 * building a tree. For the fixed shapes, read_answer hands a record reader to read_whole; record
 * readers nest, and each gives read_object a lambda that picks the value helper for a key. Errors
 * travel only in the state of the shared reader, so the helpers return nothing and failed() must
 * be checked before a result is kept. ItemList is read more loosely: candidate arrays are first
 * kept as raw text, then the elements of one of them are tried separately.
 */
#include "adapters/tmdb_records.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace nortavine::tmdb {

namespace {

// The kind comes from the caller's peek(), so the text reads like: field "results" of Paged must
// be an array, not followed by the name of the kind found.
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

// Reads an object, handing each key to `on_key`, which reads the value and answers true, or
// answers false for a key the record does not list (its value is then skipped).
template <class OnKey>
void read_object(JsonReader& reader, std::string_view record, OnKey&& on_key) {
    // Looking at the kind first lets the message name the record.
    const JsonKind kind = reader.peek();
    if (kind != JsonKind::Object) {
        // When the reader has already failed, the kind says nothing useful, so the earlier error
        // is left to stand. The value helpers below follow the same rule.
        if (!reader.failed())
            reader.fail(std::string(record) + " must be an object, not " + std::string(json_kind_name(kind)));
        return;
    }
    if (!reader.begin_object()) return;
    std::string_view key;
    // on_key must consume the value exactly when it answers true. Answering true without reading,
    // or false after reading, would put the reader out of step with the keys.
    while (reader.next_key(key))
        if (!on_key(key)) reader.skip();
}

// Called after the object has been read, since keys may come in any order. A reader that has
// failed may have stopped before reaching the key, so nothing is reported as missing then. For
// example, {"title":"A"} read as a ListItem fails with: missing field "id" in ListItem.
void require(JsonReader& reader, bool seen, std::string_view record, std::string_view key) {
    if (!seen && !reader.failed()) reader.fail("missing field \"" + std::string(key) + "\" in " + std::string(record));
}

// Reads a required-type number into a 32-bit or 64-bit field; null is refused, and out keeps its
// old value on failure. The size test appears twice, for the conversion and for the range in the
// message, so another width would need both extended.
template <class Unsigned>
void read_whole_number(JsonReader& reader, Unsigned& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind != JsonKind::Number) {
        if (!reader.failed()) reader.fail(field_error(record, key, "a whole number", kind));
        return;
    }
    const JsonNumber number = reader.number();
    // The number may not be used if reading it failed.
    if (reader.failed()) return;
    std::optional<Unsigned> value;
    // Stays empty for a number that is not an integer or that the conversion refuses, so 1.5, -1
    // and, for a 32-bit field, 4294967296 end in the range message below.
    if (number.integer) {
        if constexpr (sizeof(Unsigned) == 4) value = number.to_uint32();
        else value = number.to_uint64();
    }
    if (!value) {
        reader.fail("field \"" + std::string(key) + "\" of " + std::string(record) +
                    (sizeof(Unsigned) == 4 ? " must be a whole number from 0 to 4294967295"
                                           : " must be a whole number from 0 to 18446744073709551615"));
        return;
    }
    out = *value;
}

// For fields that may be absent but not null: an absent key leaves the record's default, while
// null fails the answer.
void read_text(JsonReader& reader, std::string& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) out.assign(reader.string());
    else if (!reader.failed()) reader.fail(field_error(record, key, "a string", kind));
}

void read_optional_text(JsonReader& reader, std::optional<std::string>& out, std::string_view record,
                        std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::String) {
        out.emplace(reader.string());
    } else if (kind == JsonKind::Null) {
        // The null has to be consumed as well, or the reader would still stand on it when the next
        // key is asked for. In a fresh record, null and an absent key then look the same.
        reader.null();
        out.reset();
    } else if (!reader.failed()) {
        reader.fail(field_error(record, key, "a string or null", kind));
    }
}

// Accepts true and false alone; a number, a string or null fails the answer.
void read_bool(JsonReader& reader, bool& out, std::string_view record, std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Boolean) out = reader.boolean();
    else if (!reader.failed()) reader.fail(field_error(record, key, "a boolean", kind));
}

void read_optional_number(JsonReader& reader, std::optional<double>& out, std::string_view record,
                          std::string_view key) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Null) {
        reader.null();
        out.reset();
        return;
    }
    if (kind != JsonKind::Number) {
        if (!reader.failed()) reader.fail(field_error(record, key, "a number or null", kind));
        return;
    }
    const JsonNumber number = reader.number();
    if (reader.failed()) return;
    out = number.to_double();
    // A number without a double value fails the answer instead of passing for a null.
    if (!out) reader.fail("field \"" + std::string(key) + "\" of " + std::string(record) + " is out of range");
}

// A list of which the first `most` elements are read; the rest are skipped, still checked.
template <class Element>
void read_list(JsonReader& reader, std::vector<Element>& out, std::string_view record, std::string_view key,
               void (*element)(JsonReader&, Element&), std::size_t most) {
    // The element reader is a plain function pointer, so one template serves lists of records of
    // different types.
    const JsonKind kind = reader.peek();
    if (kind != JsonKind::Array) {
        if (!reader.failed()) reader.fail(field_error(record, key, "an array", kind));
        return;
    }
    // Leaves out with the elements of this array alone, whatever it held before.
    out.clear();
    if (!reader.begin_array()) return;
    while (reader.next_element()) {
        // The surplus still has to be walked through to reach the end of the array. With most at 2
        // and five elements, two are kept and three skipped, and a long list is cut rather than
        // refused.
        if (out.size() >= most) {
            reader.skip();
            continue;
        }
        Element value{};
        element(reader, value);
        // Checked before the push so that a half-read element is not kept. One bad element
        // therefore fails the whole list, and with it the answer.
        if (reader.failed()) return;
        out.push_back(std::move(value));
    }
}

// A nested record that may be absent or null.
template <class Record>
void read_optional_record(JsonReader& reader, std::optional<Record>& out, void (*read)(JsonReader&, Record&)) {
    if (reader.peek() == JsonKind::Null) {
        reader.null();
        out.reset();
        return;
    }
    // Kinds other than null go to the record reader, whose read_object refuses what is not an
    // object. The value is stored even after a failure; that does no harm because read_whole then
    // discards the whole record.
    Record value{};
    read(reader, value);
    out = std::move(value);
}

// ---------------------------------------------------------------- records

void read_item(JsonReader& reader, ListItem& out) {
    // Only id is required. TMDB gives movies a title and release_date and series a name and
    // first_air_date, so these stay optional and list_item_to_media_ref chooses between them.
    constexpr std::string_view kRecord = "ListItem";
    bool has_id = false;
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "id") {
            read_whole_number(reader, out.id, kRecord, key);
            // Set even when the value could not be read; require stays silent then, because the
            // reader has already failed.
            has_id = true;
        } else if (key == "title") {
            read_optional_text(reader, out.title, kRecord, key);
        } else if (key == "name") {
            read_optional_text(reader, out.name, kRecord, key);
        } else if (key == "poster_path") {
            read_optional_text(reader, out.poster_path, kRecord, key);
        } else if (key == "release_date") {
            read_optional_text(reader, out.release_date, kRecord, key);
        } else if (key == "first_air_date") {
            read_optional_text(reader, out.first_air_date, kRecord, key);
        } else if (key == "media_type") {
            read_optional_text(reader, out.media_type, kRecord, key);
        } else {
            return false;
        }
        return true;
    });
    require(reader, has_id, kRecord, "id");
}

// The id must be present. A missing name leaves the default, but a null name fails, since
// read_text takes strings only.
void read_keyword(JsonReader& reader, Keyword& out) {
    constexpr std::string_view kRecord = "Keyword";
    bool has_id = false;
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "id") {
            read_whole_number(reader, out.id, kRecord, key);
            has_id = true;
        } else if (key == "name") {
            read_text(reader, out.name, kRecord, key);
        } else {
            return false;
        }
        return true;
    });
    require(reader, has_id, kRecord, "id");
}

// The element reader is a template argument, which lets one body serve both kinds of page. No key
// is required: an object with none of the three keeps the record's defaults.
template <class Item, void (*ReadItem)(JsonReader&, Item&)>
void read_paged(JsonReader& reader, Paged<Item>& out) {
    constexpr std::string_view kRecord = "Paged";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "page") read_whole_number(reader, out.page, kRecord, key);
        else if (key == "total_pages") read_whole_number(reader, out.total_pages, kRecord, key);
        else if (key == "results") read_list<Item>(reader, out.results, kRecord, key, ReadItem, kMostPageResults);
        else return false;
        return true;
    });
}

// These two give read_paged the plain signature that read_whole and read_optional_record take as a
// function pointer.
void read_item_page(JsonReader& reader, Paged<ListItem>& out) { read_paged<ListItem, read_item>(reader, out); }
void read_keyword_page(JsonReader& reader, Paged<Keyword>& out) { read_paged<Keyword, read_keyword>(reader, out); }

// Movies and series stay in separate lists, each with its own limit of kMostPageResults, and
// either key may be absent.
void read_find(JsonReader& reader, Find& out) {
    constexpr std::string_view kRecord = "Find";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "movie_results") read_list<ListItem>(reader, out.movie_results, kRecord, key, read_item, kMostPageResults);
        else if (key == "tv_results") read_list<ListItem>(reader, out.tv_results, kRecord, key, read_item, kMostPageResults);
        else return false;
        return true;
    });
}

// The lambda turns down other keys before touching their value, which is what allows read_object
// to skip it.
void read_external_ids(JsonReader& reader, ExternalIds& out) {
    constexpr std::string_view kRecord = "ExternalIds";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "imdb_id") return false;
        read_optional_text(reader, out.imdb_id, kRecord, key);
        return true;
    });
}

// An episode without its number fails, and through read_list so does the whole season, instead of
// leaving an entry with a default number.
void read_season_episode(JsonReader& reader, SeasonEpisode& out) {
    constexpr std::string_view kRecord = "SeasonEpisode";
    bool has_number = false;
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "episode_number") return false;
        read_whole_number(reader, out.episode_number, kRecord, key);
        has_number = true;
        return true;
    });
    require(reader, has_number, kRecord, "episode_number");
}

// A season without "episodes" is accepted, but null in its place is an error, as read_list wants
// an array.
void read_season(JsonReader& reader, Season& out) {
    constexpr std::string_view kRecord = "Season";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "episodes") return false;
        read_list<SeasonEpisode>(reader, out.episodes, kRecord, key, read_season_episode, kMostEpisodes);
        return true;
    });
}

// Both fields are required here, unlike in Keyword. When both are missing, only the id is
// reported, because the second require finds the reader already failed.
void read_genre(JsonReader& reader, Genre& out) {
    constexpr std::string_view kRecord = "Genre";
    bool has_id = false;
    bool has_name = false;
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "id") {
            read_whole_number(reader, out.id, kRecord, key);
            has_id = true;
        } else if (key == "name") {
            read_text(reader, out.name, kRecord, key);
            has_name = true;
        } else {
            return false;
        }
        return true;
    });
    require(reader, has_id, kRecord, "id");
    require(reader, has_name, kRecord, "name");
}

void read_genres(JsonReader& reader, Genres& out) {
    constexpr std::string_view kRecord = "Genres";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "genres") return false;
        read_list<Genre>(reader, out.genres, kRecord, key, read_genre, kMostGenres);
        return true;
    });
}

// The character may be absent or null, so an empty object is a valid role.
void read_role(JsonReader& reader, Role& out) {
    constexpr std::string_view kRecord = "Role";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "character") return false;
        read_optional_text(reader, out.character, kRecord, key);
        return true;
    });
}

// Serves both credits and aggregate_credits of Details: TMDB puts a single character on the member
// in the first and a list of roles in the second, so neither is required. The name is.
void read_cast_member(JsonReader& reader, CastMember& out) {
    constexpr std::string_view kRecord = "CastMember";
    bool has_name = false;
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "name") {
            read_text(reader, out.name, kRecord, key);
            has_name = true;
        } else if (key == "character") {
            read_optional_text(reader, out.character, kRecord, key);
        } else if (key == "roles") {
            read_list<Role>(reader, out.roles, kRecord, key, read_role, kMostRoles);
        } else if (key == "profile_path") {
            read_optional_text(reader, out.profile_path, kRecord, key);
        } else {
            return false;
        }
        return true;
    });
    require(reader, has_name, kRecord, "name");
}

// Other keys of the credits, such as the crew, are skipped.
void read_credits(JsonReader& reader, Credits& out) {
    constexpr std::string_view kRecord = "Credits";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "cast") return false;
        read_list<CastMember>(reader, out.cast, kRecord, key, read_cast_member, kMostCast);
        return true;
    });
}

// No key is required, but a field that is present must have its type, and only iso_639_1 may be
// null. A video with a null name fails its list and so the whole Details answer, not just that
// video.
void read_video(JsonReader& reader, Video& out) {
    constexpr std::string_view kRecord = "Video";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "name") read_text(reader, out.name, kRecord, key);
        else if (key == "key") read_text(reader, out.key, kRecord, key);
        else if (key == "site") read_text(reader, out.site, kRecord, key);
        else if (key == "type") read_text(reader, out.type, kRecord, key);
        else if (key == "official") read_bool(reader, out.official, kRecord, key);
        else if (key == "iso_639_1") read_optional_text(reader, out.iso_639_1, kRecord, key);
        else return false;
        return true;
    });
}

void read_videos(JsonReader& reader, Videos& out) {
    constexpr std::string_view kRecord = "Videos";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "results") return false;
        read_list<Video>(reader, out.results, kRecord, key, read_video, kMostVideos);
        return true;
    });
}

// A null file_path is accepted here; tmdb_image_url gives no address for an absent path.
void read_image_file(JsonReader& reader, ImageFile& out) {
    constexpr std::string_view kRecord = "ImageFile";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "file_path") read_optional_text(reader, out.file_path, kRecord, key);
        else if (key == "iso_639_1") read_optional_text(reader, out.iso_639_1, kRecord, key);
        else return false;
        return true;
    });
}

// Posters and backdrops in the same object are skipped; only logos are kept.
void read_images(JsonReader& reader, Images& out) {
    constexpr std::string_view kRecord = "Images";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key != "logos") return false;
        read_list<ImageFile>(reader, out.logos, kRecord, key, read_image_file, kMostImages);
        return true;
    });
}

// The nested records are answers of other TMDB requests that can be appended to this one. Each may
// be absent or null, which leaves its optional empty, but one that is present and malformed fails
// the details as a whole.
void read_details(JsonReader& reader, Details& out) {
    constexpr std::string_view kRecord = "Details";
    read_object(reader, kRecord, [&](std::string_view key) {
        if (key == "overview") read_optional_text(reader, out.overview, kRecord, key);
        else if (key == "backdrop_path") read_optional_text(reader, out.backdrop_path, kRecord, key);
        else if (key == "vote_average") read_optional_number(reader, out.vote_average, kRecord, key);
        else if (key == "credits") read_optional_record<Credits>(reader, out.credits, read_credits);
        else if (key == "aggregate_credits") read_optional_record<Credits>(reader, out.aggregate_credits, read_credits);
        else if (key == "videos") read_optional_record<Videos>(reader, out.videos, read_videos);
        else if (key == "recommendations") read_optional_record<Paged<ListItem>>(reader, out.recommendations, read_item_page);
        else if (key == "images") read_optional_record<Images>(reader, out.images, read_images);
        else return false;
        return true;
    });
}

// Turns down every key, so any JSON object passes and nothing is kept from it. The unnamed
// parameter is there to match the signature read_whole expects.
void read_configuration(JsonReader& reader, Configuration&) {
    read_object(reader, "Configuration", [](std::string_view) { return false; });
}

// Reads the whole document into a fresh record; `out` changes only on success.
template <class Record>
std::expected<void, JsonError> read_whole(std::string_view body, Record& out, void (*read)(JsonReader&, Record&)) {
    JsonReader reader(body);
    Record value{};
    read(reader, value);
    // Comes before the failure check so that an error found at the end of the text also rejects
    // the answer.
    reader.finish();
    if (reader.failed()) return std::unexpected(reader.error());
    // The record readers may leave partial values behind on failure; moving only here keeps those
    // from the caller.
    out = std::move(value);
    return {};
}

// The order is the order of preference in the ItemList reader: an answer with both "cast" and
// "results" uses "results", wherever they stand in the text. A key added here gets its slot in
// `arrays` through size().
constexpr std::array<std::string_view, 4> kItemArrayKeys = {"results", "items", "parts", "cast"};

// A whole number from 0 up, or none for anything else (a fraction, an exponent, a sign, text).
std::optional<std::uint64_t> whole_number(JsonReader& reader) {
    // Unlike read_whole_number, a wrong kind is no failure: "page":"2" is skipped and counts as
    // unknown, and has_more then ends up false.
    if (reader.peek() != JsonKind::Number) {
        reader.skip();
        return std::nullopt;
    }
    const JsonNumber number = reader.number();
    return number.integer ? number.to_uint64() : std::nullopt;
}

} // namespace

// tmdb_get calls read_answer with its Record, so the overload set decides which records can be
// requested; a new record needs an overload here as well as a reader above.
std::expected<void, JsonError> read_answer(std::string_view body, Paged<ListItem>& out) {
    return read_whole<Paged<ListItem>>(body, out, read_item_page);
}
std::expected<void, JsonError> read_answer(std::string_view body, Paged<Keyword>& out) {
    return read_whole<Paged<Keyword>>(body, out, read_keyword_page);
}
std::expected<void, JsonError> read_answer(std::string_view body, Find& out) {
    return read_whole<Find>(body, out, read_find);
}
std::expected<void, JsonError> read_answer(std::string_view body, ExternalIds& out) {
    return read_whole<ExternalIds>(body, out, read_external_ids);
}
std::expected<void, JsonError> read_answer(std::string_view body, Season& out) {
    return read_whole<Season>(body, out, read_season);
}
std::expected<void, JsonError> read_answer(std::string_view body, Genres& out) {
    return read_whole<Genres>(body, out, read_genres);
}
std::expected<void, JsonError> read_answer(std::string_view body, Details& out) {
    return read_whole<Details>(body, out, read_details);
}
std::expected<void, JsonError> read_answer(std::string_view body, Configuration& out) {
    return read_whole<Configuration>(body, out, read_configuration);
}

// The text must hold exactly one item object. A failure here concerns this text alone, which lets
// the ItemList reader pass over a bad element and go on.
std::expected<ListItem, JsonError> read_list_item(std::string_view text) {
    ListItem item;
    if (auto read = read_whole<ListItem>(text, item, read_item); !read) return std::unexpected(read.error());
    return item;
}

std::expected<void, JsonError> read_answer(std::string_view body, ItemList& out) {
    // An answer of any shape, read like a parsed tree: a repeated key keeps its last value.
    JsonReader reader(body);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    // One slot per key of kItemArrayKeys, at the same index. An empty slot means the key was
    // absent or its last value was not an array; an empty array still fills its slot, with "[]".
    std::array<std::optional<std::string>, kItemArrayKeys.size()> arrays;
    std::optional<std::uint64_t> page;
    std::optional<std::uint64_t> total_pages;
    if (reader.peek() == JsonKind::Object && reader.begin_object()) {
        std::string_view key;
        while (reader.next_key(key)) {
            const auto* slot = std::find(kItemArrayKeys.begin(), kItemArrayKeys.end(), key);
            if (slot != kItemArrayKeys.end()) {
                // The position of the key in kItemArrayKeys is the index of its slot.
                auto& kept = arrays[static_cast<std::size_t>(slot - kItemArrayKeys.begin())];
                if (reader.peek() == JsonKind::Array) {
                    // Kept as text because the choice between the arrays has to wait until all
                    // keys have been seen.
                    kept.emplace(reader.raw());
                } else {
                    reader.skip();
                    // A later value of another kind also replaces an earlier array:
                    // "results":[...] followed by "results":null leaves the slot empty.
                    kept.reset();
                }
            } else if (key == "page") {
                page = whole_number(reader);
            } else if (key == "total_pages") {
                total_pages = whole_number(reader);
            } else {
                reader.skip();
            }
        }
    } else {
        // Valid JSON that is not an object is no error; it gives an empty list without more pages.
        reader.skip();
    }
    reader.finish();
    // Broken JSON is rejected here, before any element is looked at, so the second pass below only
    // has to deal with elements of the wrong shape.
    if (reader.failed()) return std::unexpected(reader.error());

    ItemList list;
    for (const auto& array : arrays) {
        if (!array) continue;
        JsonReader elements(*array);
        elements.set_duplicate_keys(JsonDuplicateKeys::LastWins);
        if (elements.begin_array()) {
            while (elements.next_element()) {
                // The limit counts titles kept, so elements that were passed over do not use it
                // up.
                if (list.items.size() >= kMostListedItems) {
                    elements.skip();
                    continue;
                }
                // Each element is read on its own, so one that is not a title leaves the rest.
                if (auto item = read_list_item(elements.raw())) list.items.push_back(std::move(*item));
            }
        }
        // Only the first filled slot is used, even if it gave no titles: with "results":[] and a
        // full "cast", the list stays empty.
        break;
    }
    // Both numbers must be known: page 2 of 5 has more, page 5 of 5 has not, and a missing
    // total_pages means no more.
    list.has_more = page && total_pages && *page < *total_pages;
    // Reached only when the answer was readable, so a failed call leaves out as it was.
    out = std::move(list);
    return {};
}

} // namespace nortavine::tmdb
