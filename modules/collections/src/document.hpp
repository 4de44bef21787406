// The reader of collection documents: the whole document text in, the collections it
// describes (or one message for the user) out. Pure; used on import and on every read-back.
#pragma once

#include "nortavine/contracts/catalog.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::collections {

inline constexpr std::size_t kMaxDocumentBytes = 2'000'000;
inline constexpr std::size_t kMaxCollections = 100;
inline constexpr std::size_t kMaxFolders = 500;
// Source objects are flattened no deeper than this, whatever the JSON reader allowed.
inline constexpr std::size_t kMaxFlattenDepth = 127;

inline constexpr std::string_view kTooLargeMessage = "That document is too large (over 2 million characters).";

struct CollectionFolder {
    std::string id;
    std::string title;
    std::vector<CollectionSource> sources; // never empty
    friend bool operator==(const CollectionFolder&, const CollectionFolder&) = default;
};

struct ImportedCollection {
    std::string id;
    std::string title;
    std::vector<CollectionFolder> folders; // never empty
    friend bool operator==(const ImportedCollection&, const ImportedCollection&) = default;
};

// The kept collections in document order (never empty), or the message for the user.
std::expected<std::vector<ImportedCollection>, std::string> read_collection_document(std::string_view text);

} // namespace nortavine::collections
