#include "document_cache.hpp"

#include <algorithm>
#include <limits>

namespace nortavine::collections {

std::optional<ReadCollections> DocumentCache::find(const std::string& database, std::int64_t id,
                                                   const RowStamp& stamp) {
    std::lock_guard guard(lock_);
    auto found = entries_.find(Key{database, id});
    if (found == entries_.end() || found->second.stamp != stamp) return std::nullopt;
    found->second.last_used = ++clock_;
    return found->second.collections;
}

ReadCollections DocumentCache::read(const std::string& database, std::int64_t id, RowStamp stamp,
                                    std::string_view text) {
    auto parsed = read_collection_document(text);
    ReadCollections collections;
    if (parsed) collections = std::make_shared<const std::vector<ImportedCollection>>(std::move(*parsed));

    std::lock_guard guard(lock_);
    ++reads_;
    put_locked(database, id, Entry{std::move(stamp), collections, text.size(), 0});
    return collections;
}

void DocumentCache::keep(const std::string& database, std::int64_t id, RowStamp stamp, ReadCollections collections,
                         std::size_t text_bytes) {
    std::lock_guard guard(lock_);
    put_locked(database, id, Entry{std::move(stamp), std::move(collections), text_bytes, 0});
}

void DocumentCache::put_locked(const std::string& database, std::int64_t id, Entry entry) {
    entry.last_used = ++clock_;
    auto [at, inserted] = entries_.try_emplace(Key{database, id});
    if (!inserted) text_bytes_ -= at->second.text_bytes;
    text_bytes_ += entry.text_bytes;
    at->second = std::move(entry);
    evict_locked();
}

void DocumentCache::forget(const std::string& database, std::span<const std::int64_t> ids) {
    std::lock_guard guard(lock_);
    for (std::int64_t id : ids) {
        auto found = entries_.find(Key{database, id});
        if (found == entries_.end()) continue;
        text_bytes_ -= found->second.text_bytes;
        entries_.erase(found);
    }
}

void DocumentCache::keep_only(const std::string& database, std::span<const std::int64_t> ids) {
    std::lock_guard guard(lock_);
    auto at = entries_.lower_bound(Key{database, std::numeric_limits<std::int64_t>::min()});
    while (at != entries_.end() && at->first.first == database) {
        if (std::find(ids.begin(), ids.end(), at->first.second) != ids.end()) {
            ++at;
            continue;
        }
        text_bytes_ -= at->second.text_bytes;
        at = entries_.erase(at);
    }
}

// Drops the least recently used entries until both bounds hold; the newest entry always stays.
void DocumentCache::evict_locked() {
    while (entries_.size() > 1 && (entries_.size() > max_documents_ || text_bytes_ > max_text_bytes_)) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.last_used < b.second.last_used;
        });
        text_bytes_ -= oldest->second.text_bytes;
        entries_.erase(oldest);
    }
}

std::uint64_t DocumentCache::reads() const {
    std::lock_guard guard(lock_);
    return reads_;
}

std::size_t DocumentCache::size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace nortavine::collections
