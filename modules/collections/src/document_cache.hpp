// Stored collection documents as read, kept by database and row id, so that listing them
// does not read and parse every stored text again. A row's text never changes under its id
// (a re-import gets a new id), so an entry stays right until the row is deleted; each entry
// also carries the row's stamp (source, title, import time) and is read again when that no
// longer matches. Bounded in documents and in text bytes; safe to use from any thread.
#pragma once

#include "document.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::collections {

inline constexpr std::size_t kMaxCachedDocuments = 64;
inline constexpr std::size_t kMaxCachedTextBytes = 32'000'000;

// The collections of one stored text; null when the text no longer reads.
using ReadCollections = std::shared_ptr<const std::vector<ImportedCollection>>;

struct RowStamp {
    std::string source;
    std::string title;
    std::int64_t imported_unix = 0;
    friend bool operator==(const RowStamp&, const RowStamp&) = default;
};

class DocumentCache {
public:
    explicit DocumentCache(std::size_t max_documents = kMaxCachedDocuments,
                           std::size_t max_text_bytes = kMaxCachedTextBytes)
        : max_documents_(max_documents), max_text_bytes_(max_text_bytes) {}

    // The kept reading of that row, when there is one for the same stamp.
    std::optional<ReadCollections> find(const std::string& database, std::int64_t id, const RowStamp& stamp);
    // Reads `text` (outside the lock) and keeps the reading under the row.
    ReadCollections read(const std::string& database, std::int64_t id, RowStamp stamp, std::string_view text);
    // Keeps a reading made elsewhere (an import reads its text before storing it); not
    // counted as a read.
    void keep(const std::string& database, std::int64_t id, RowStamp stamp, ReadCollections collections,
              std::size_t text_bytes);
    // Drops the rows that were deleted.
    void forget(const std::string& database, std::span<const std::int64_t> ids);
    // Drops every row of that database but those (a listing saw exactly these rows).
    void keep_only(const std::string& database, std::span<const std::int64_t> ids);

    // How many texts have been read since the cache was made.
    std::uint64_t reads() const;
    std::size_t size() const;

private:
    struct Entry {
        RowStamp stamp;
        ReadCollections collections;
        std::size_t text_bytes = 0;
        std::uint64_t last_used = 0;
    };
    using Key = std::pair<std::string, std::int64_t>;

    void put_locked(const std::string& database, std::int64_t id, Entry entry);
    void evict_locked();

    const std::size_t max_documents_;
    const std::size_t max_text_bytes_;
    mutable std::mutex lock_;
    std::map<Key, Entry> entries_;
    std::size_t text_bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::uint64_t reads_ = 0;
};

} // namespace nortavine::collections
