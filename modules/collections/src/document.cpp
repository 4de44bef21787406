#include "document.hpp"

#include "text.hpp"

#include "nortavine/text/unicode.hpp"
#include "nortavine/text/ascii.hpp"

#include "nortavine/json/strict.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>

namespace nortavine::collections {
namespace {

// A document is read in two steps: one strict pass over the JSON (where a repeated key keeps
// its last value) that keeps what the rules look at (only ids and titles that are strings), then the checks, which need the whole
// candidate at hand (a folder's message names its collection's title, wherever it stands).

struct LooseFolder {
    std::optional<std::string> id;    // present only when the member was a string
    std::optional<std::string> title; // likewise
    std::vector<CollectionSource> sources;
    std::vector<CollectionSource> catalog_sources;
};

struct LooseCollection {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::vector<LooseFolder> folders;
};

// A source object's fields, by name.
using FlatFields = std::map<std::string, std::string>;

// Flattens the members of the object the reader has just opened. A key written twice counts
// only with its last value, whatever the earlier one held. The fields of the members then
// meet in key order: of two members that flatten to the same name, the later one in key
// order wins (the member "a.b" after the member "a" holding "b").
FlatFields flatten_object(JsonReader& reader, const std::string* prefix, std::size_t depth) {
    std::map<std::string, FlatFields> members; // what each key contributes
    std::string_view key;
    while (reader.next_key(key)) {
        std::string member(key);
        std::string name = prefix ? *prefix + "." + member : member;
        FlatFields contribution;
        switch (reader.peek()) {
        case JsonKind::String:
            contribution.emplace(std::move(name), std::string(reader.string()));
            break;
        case JsonKind::Boolean:
            contribution.emplace(std::move(name), reader.boolean() ? "true" : "false");
            break;
        case JsonKind::Number:
            // None beyond the range of a double: no field.
            if (auto text = json_number_text(reader.number())) contribution.emplace(std::move(name), std::move(*text));
            break;
        case JsonKind::Object:
            // The reader's own nesting cap is lower, so this only guards the recursion.
            if (depth < kMaxFlattenDepth && reader.begin_object())
                contribution = flatten_object(reader, &name, depth + 1);
            else
                reader.skip();
            break;
        case JsonKind::Null:
        case JsonKind::Array:
            reader.skip();
            break;
        }
        members.insert_or_assign(std::move(member), std::move(contribution));
    }
    // From the last member back, a name already taken keeps the later member's value.
    FlatFields fields;
    for (auto member = members.rbegin(); member != members.rend(); ++member) fields.merge(member->second);
    return fields;
}

// One element of a source list: any JSON value.
CollectionSource read_collection_source(JsonReader& reader) {
    FlatFields flat;
    if (reader.peek() == JsonKind::Object) {
        if (reader.begin_object()) flat = flatten_object(reader, nullptr, 1);
    } else {
        reader.skip();
    }
    CollectionSource source;
    source.provider = "addon";
    if (auto provider = flat.find("provider"); provider != flat.end()) {
        source.provider = ascii_lower(provider->second);
        flat.erase(provider);
    }
    source.fields = std::move(flat);
    return source;
}

std::vector<CollectionSource> read_source_list(JsonReader& reader) {
    std::vector<CollectionSource> sources;
    if (reader.peek() != JsonKind::Array) {
        reader.skip();
        return sources;
    }
    if (reader.begin_array())
        while (reader.next_element()) sources.push_back(read_collection_source(reader));
    return sources;
}

std::optional<std::string> read_string_member(JsonReader& reader) {
    if (reader.peek() != JsonKind::String) {
        reader.skip();
        return std::nullopt;
    }
    return std::string(reader.string());
}

LooseFolder read_folder(JsonReader& reader) {
    LooseFolder folder;
    if (reader.peek() != JsonKind::Object) {
        reader.skip();
        return folder;
    }
    if (!reader.begin_object()) return folder;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key == "id") folder.id = read_string_member(reader);
        else if (key == "title") folder.title = read_string_member(reader);
        else if (key == "sources") folder.sources = read_source_list(reader);
        else if (key == "catalogSources") folder.catalog_sources = read_source_list(reader);
        else reader.skip();
    }
    return folder;
}

std::vector<LooseFolder> read_folders(JsonReader& reader) {
    std::vector<LooseFolder> folders;
    if (reader.peek() != JsonKind::Array) {
        reader.skip();
        return folders;
    }
    if (reader.begin_array())
        while (reader.next_element()) folders.push_back(read_folder(reader));
    return folders;
}

// Reads one member of a collection object into `collection`; false when the key is not one
// of a collection's members (the value is then still unread).
bool read_collection_member(JsonReader& reader, std::string_view key, LooseCollection& collection) {
    if (key == "id") collection.id = read_string_member(reader);
    else if (key == "title") collection.title = read_string_member(reader);
    else if (key == "folders") collection.folders = read_folders(reader);
    else return false;
    return true;
}

LooseCollection read_candidate(JsonReader& reader) {
    LooseCollection collection;
    if (reader.peek() != JsonKind::Object) {
        reader.skip();
        return collection;
    }
    if (!reader.begin_object()) return collection;
    std::string_view key;
    while (reader.next_key(key))
        if (!read_collection_member(reader, key, collection)) reader.skip();
    return collection;
}

struct Candidates {
    std::vector<LooseCollection> kept; // the first kMaxCollections + 1 at most
    std::size_t count = 0;
};

// The elements of an array as candidates; past the limit they are only checked as JSON.
void read_candidate_array(JsonReader& reader, Candidates& candidates) {
    if (!reader.begin_array()) return;
    while (reader.next_element()) {
        ++candidates.count;
        if (candidates.kept.size() <= kMaxCollections) candidates.kept.push_back(read_candidate(reader));
        else reader.skip();
    }
}

Candidates read_candidates(JsonReader& reader) {
    // Hand-edited documents repeat keys: the last value counts, at every level. Every member
    // reader below assigns what it reads, so a repeated key simply replaces the earlier value.
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    Candidates candidates;
    switch (reader.peek()) {
    case JsonKind::Array:
        read_candidate_array(reader, candidates);
        break;
    case JsonKind::Object: {
        // Without a `collections` member the root object is itself the one candidate; an
        // empty object holds nothing at all.
        LooseCollection root;
        bool has_collections = false;
        bool has_members = false;
        if (!reader.begin_object()) break;
        std::string_view key;
        while (reader.next_key(key)) {
            has_members = true;
            if (key == "collections") {
                has_collections = true;
                candidates = Candidates{}; // only the last `collections` member counts
                if (reader.peek() == JsonKind::Array) read_candidate_array(reader, candidates);
                else reader.skip();
            } else if (!read_collection_member(reader, key, root)) {
                reader.skip();
            }
        }
        if (!has_collections && has_members) {
            candidates.kept.push_back(std::move(root));
            candidates.count = 1;
        }
        break;
    }
    default:
        reader.skip();
        break;
    }
    return candidates;
}

std::optional<std::string> trimmed_non_empty(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view trimmed = trim_unicode_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

} // namespace

std::expected<std::vector<ImportedCollection>, std::string> read_collection_document(std::string_view text) {
    if (text.size() > kMaxDocumentBytes) return std::unexpected(std::string(kTooLargeMessage));

    auto parsed = read_json_document(text, read_candidates);
    if (!parsed) return std::unexpected("That isn't valid JSON: " + json_error_text(parsed.error()));
    Candidates& candidates = *parsed;
    if (candidates.count > kMaxCollections)
        return std::unexpected(std::string("At most 100 collections can be imported at once."));

    std::vector<ImportedCollection> kept;
    std::set<std::string> collection_ids;
    std::size_t total_folders = 0;
    for (std::size_t n = 0; n < candidates.kept.size(); ++n) {
        LooseCollection& candidate = candidates.kept[n];
        auto id = trimmed_non_empty(candidate.id);
        if (!id) return std::unexpected(fmt::format("Collection {} has no id.", n + 1));
        if (!collection_ids.insert(*id).second) return std::unexpected(fmt::format("Collection id {} is used twice.", *id));
        auto title = trimmed_non_empty(candidate.title);
        if (!title) return std::unexpected(fmt::format("Collection {} has no title.", *id));

        ImportedCollection collection{*id, *title, {}};
        std::set<std::string> folder_ids;
        for (std::size_t k = 0; k < candidate.folders.size(); ++k) {
            LooseFolder& loose = candidate.folders[k];
            auto folder_id = trimmed_non_empty(loose.id);
            if (!folder_id) return std::unexpected(fmt::format("Folder {} in {} has no id.", k + 1, *title));
            if (!folder_ids.insert(*folder_id).second)
                return std::unexpected(fmt::format("Folder id {} is used twice in {}.", *folder_id, *title));
            auto folder_title = trimmed_non_empty(loose.title);
            if (!folder_title)
                return std::unexpected(fmt::format("Folder {} in {} has no title.", *folder_id, *title));
            auto& sources = loose.sources.empty() ? loose.catalog_sources : loose.sources;
            if (sources.empty()) continue; // dropped; its id stays taken
            collection.folders.push_back(CollectionFolder{*folder_id, *folder_title, std::move(sources)});
        }
        total_folders += collection.folders.size();
        if (total_folders > kMaxFolders) return std::unexpected(std::string("At most 500 folders can be imported."));
        if (!collection.folders.empty()) kept.push_back(std::move(collection));
    }
    if (kept.empty()) return std::unexpected(std::string("No folders with sources were found in that document."));
    return kept;
}

} // namespace nortavine::collections
