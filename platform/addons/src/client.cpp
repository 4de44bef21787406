/*
 * Fetches add-on replies over HTTP, decodes them, and holds the two caches for catalogue pages and
 * manifests. A client method builds its address and hands it to get_and_read, which awaits the
 * body and runs a reader on it, so network and JSON faults both arrive as NetworkError. Catalogue
 * requests first try the optional page cache and fill it on success. AddonClient does not consult
 * ManifestCache; its callers must pair lookups and stores themselves. Each cache guards its maps
 * with its own mutex, and no lock is held while a request is awaited.
 */
#include "nortavine/addons/client.hpp"
#include "nortavine/network/http.hpp"

#include <utility>

namespace nortavine {

// fetch_response reads replies up to the client's default cap; add-on replies use the same.
static_assert(kAddonMaxReplyBytes == kDefaultMaxReplyBytes);

namespace {

// A steady clock never runs backwards, so changing the system time cannot expire or prolong cached
// entries.
std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

// Parameters are taken by value because a coroutine may outlive its caller's arguments; the shared
// pointer keeps the client alive until the reply is in.
Task<std::expected<std::string, NetworkError>> get_body(std::shared_ptr<HttpClient> http, std::string url) {
    // Without a client of its own the request uses the shared one, looked up per request; failing
    // to get it is returned like any other network error.
    if (!http) {
        auto shared = shared_http_client();
        if (!shared) co_return std::unexpected(std::move(shared.error()));
        http = std::move(*shared);
    }
    // A status from 400 to 599 fails here without the body being kept.
    auto response = co_await http->fetch_response(std::move(url));
    if (!response) co_return std::unexpected(std::move(response.error()));
    co_return std::move(response->body);
}

// One GET whose body goes through `read`.
template <class Read>
Task<std::expected<typename std::invoke_result_t<Read, std::string_view>::value_type, NetworkError>>
get_and_read(std::shared_ptr<HttpClient> http, std::string url, Read read) {
    auto body = co_await get_body(std::move(http), std::move(url));
    if (!body) co_return std::unexpected(std::move(body.error()));
    // The body dies with this coroutine, so what `read` returns must own its text and not view
    // into it.
    auto value = read(*body);
    if (!value) co_return std::unexpected(network_error_from_json(value.error()));
    co_return std::move(*value);
}

// A null cache means every call goes to the network. Two overlapping calls for one address may
// both fetch; the later store then replaces the earlier.
Task<std::expected<std::vector<MetaPreview>, NetworkError>>
get_catalog_page(std::shared_ptr<HttpClient> http, std::shared_ptr<CatalogPageCache> cache, std::string url) {
    if (cache) {
        if (auto cached = cache->lookup(url)) co_return std::move(*cached);
    }
    // The address is copied here, not moved, because it is still needed as the cache key below.
    auto metas = co_await get_and_read(std::move(http), url, read_catalog_response);
    // Only successes are stored, so a failed page is asked for again on the next call.
    if (metas && cache) cache->store(std::move(url), *metas);
    co_return metas;
}

} // namespace

NetworkError network_error_from_json(const JsonError& error) {
    return NetworkError::unexpected(json_error_text(error));
}

// ---------------------------------------------------------------------------------------
// Caches

CatalogPageCache::CatalogPageCache(AddonClock clock, std::size_t max_bytes)
    : clock_(clock ? std::move(clock) : AddonClock(steady_now)), max_bytes_(max_bytes) {}

namespace {

// A text's own buffer: a short one lives inside its string, a longer one takes its capacity and
// its terminating zero.
std::size_t text_buffer(const std::string& text) {
    // An empty string's capacity is the room inside the string itself. Where that is 15, a
    // capacity of 15 counts 0 and one of 31 counts 32.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t text_buffer(const std::optional<std::string>& text) { return text ? text_buffer(*text) : 0; }

} // namespace

std::size_t CatalogPageCache::entry_bytes(const std::string& request_url, const std::vector<MetaPreview>& metas) {
    // The map's node (the entry with its key, the tree's three links and colour) and the order's.
    constexpr std::size_t kRecords = sizeof(Entries::value_type) + 4 * sizeof(void*) + 3 * sizeof(void*);
    // Capacities are counted rather than sizes, since spare room is held in memory too.
    std::size_t bytes = kRecords + text_buffer(request_url) + metas.capacity() * sizeof(MetaPreview);
    for (const MetaPreview& meta : metas)
        bytes += text_buffer(meta.id) + text_buffer(meta.type) + text_buffer(meta.name) + text_buffer(meta.poster) +
                 text_buffer(meta.release_info) + (meta.year ? text_buffer(meta.year->text) : 0);
    return bytes;
}

// An expired page counts as missing but stays in the map until store() removes it. The result is a
// copy, so it stays valid after the entry is dropped.
std::optional<std::vector<MetaPreview>> CatalogPageCache::lookup(std::string_view request_url) const {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(request_url);
    if (found == entries_.end() || now - found->second.stored >= kCatalogPageLifetime) return std::nullopt;
    return found->second.metas;
}

// The caller must hold mutex_. The order's node points at the key inside the map entry, and the
// entry holds the iterator to that node, so the map entry has to go last.
void CatalogPageCache::drop(Entries::iterator entry) {
    held_bytes_ -= entry->second.bytes;
    order_.erase(entry->second.place);
    entries_.erase(entry);
}

void CatalogPageCache::store(std::string request_url, std::vector<MetaPreview> metas) {
    // Measured before the arguments are moved into the entry.
    const std::size_t bytes = entry_bytes(request_url, metas);
    std::lock_guard lock(mutex_);
    // Read under the lock, so that the order of the entries is the order of their times.
    const auto now = clock_();
    while (!order_.empty()) {
        const auto oldest = entries_.find(*order_.front());
        // Entries stand in order of their times and share one lifetime, so the first fresh one
        // ends the search.
        if (now - oldest->second.stored < kCatalogPageLifetime) break;
        drop(oldest);
    }
    // The old page goes before the size check, so it is dropped even when its replacement turns
    // out too big to keep. It also leaves the key free for emplace below.
    if (const auto same = entries_.find(request_url); same != entries_.end()) drop(same);
    // One page may take at most a quarter of the limit: with 1000 bytes, 250 is kept and 251 is
    // not. A page that passes always fits once enough older ones are evicted.
    if (bytes > max_bytes_ / 4) return;
    while (!order_.empty() && held_bytes_ + bytes > max_bytes_) drop(entries_.find(*order_.front()));
    const auto stored = entries_.emplace(std::move(request_url), Entry{now, std::move(metas), bytes, {}}).first;
    // The place can be set only now, because the order stores the address of the key inside its
    // map node. Map nodes do not move, so that address holds until drop().
    stored->second.place = order_.insert(order_.end(), &stored->first);
    held_bytes_ += bytes;
}

// Expired pages that no store() has cleared yet are counted too.
std::size_t CatalogPageCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t CatalogPageCache::held_bytes() const {
    std::lock_guard lock(mutex_);
    return held_bytes_;
}

ManifestCache::ManifestCache(AddonClock clock) : clock_(clock ? std::move(clock) : AddonClock(steady_now)) {}

// Manifests have no lifetime here: one stays until a store() for the same address replaces it.
std::optional<Manifest> ManifestCache::lookup(std::string_view manifest_url) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(manifest_url);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void ManifestCache::store(std::string manifest_url, Manifest manifest) {
    std::lock_guard lock(mutex_);
    // A success cancels the remembered failure. This must come before the address is moved into
    // entries_.
    if (auto failed = failures_.find(manifest_url); failed != failures_.end()) failures_.erase(failed);
    entries_.insert_or_assign(std::move(manifest_url), std::move(manifest));
}

// Gives the error only while it is younger than kManifestFailureLifetime; after that the address
// counts as untried.
std::optional<NetworkError> ManifestCache::recent_failure(std::string_view manifest_url) const {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(manifest_url);
    if (found == failures_.end() || now - found->second.when >= kManifestFailureLifetime) return std::nullopt;
    return found->second.error;
}

// A manifest already stored for this address is left in place, so lookup() can still give it. A
// repeated failure restarts its lifetime.
void ManifestCache::store_failure(std::string manifest_url, NetworkError error) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    // Old failures go as new ones arrive, so the map stays as small as the add-on list.
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.when >= kManifestFailureLifetime; });
    failures_.insert_or_assign(std::move(manifest_url), Failure{now, std::move(error)});
}

// Clears failures only; stored manifests remain.
void ManifestCache::forget_failures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

// ---------------------------------------------------------------------------------------
// Client

AddonClient::AddonClient(std::shared_ptr<HttpClient> http, std::shared_ptr<CatalogPageCache> page_cache)
    : http_(std::move(http)), page_cache_(std::move(page_cache)) {}

// Goes to the network on each call and uses the address as given, without normalizing it. The
// returned task holds its own copy of the client pointer, so it does not depend on this object.
Task<std::expected<Manifest, NetworkError>> AddonClient::fetch_manifest(std::string manifest_url) const {
    return get_and_read(http_, std::move(manifest_url), read_manifest);
}

Task<std::expected<std::vector<MetaPreview>, NetworkError>>
AddonClient::fetch_addon_catalog(std::string manifest_url, std::string type, std::string catalog_id,
                                 std::vector<AddonExtra> extras) const {
    // The whole address is the cache key, extras and query included, so each genre or page of a
    // catalogue is cached apart.
    return get_catalog_page(http_, page_cache_, addon_resource_url(manifest_url, "catalog", type, catalog_id, extras));
}

Task<std::expected<std::optional<MetaDetail>, NetworkError>>
AddonClient::fetch_meta_detail(std::string manifest_url, std::string type, std::string id) const {
    // A reply whose "meta" is null or missing is a success holding no detail, not an error.
    return get_and_read(http_, addon_resource_url(manifest_url, "meta", type, id), read_meta_response);
}

Task<std::expected<std::vector<Stream>, NetworkError>>
AddonClient::fetch_streams(std::string manifest_url, std::string type, std::string id) const {
    // Stream replies bypass the page cache, so each call asks the add-on again.
    return get_and_read(http_, addon_resource_url(manifest_url, "stream", type, id), read_stream_response);
}

Task<std::expected<std::vector<Subtitle>, NetworkError>>
AddonClient::fetch_subtitles(std::string manifest_url, std::string type, std::string id,
                             std::vector<AddonExtra> extras) const {
    return get_and_read(http_, addon_resource_url(manifest_url, "subtitles", type, id, extras),
                        read_subtitles_response);
}

// Hands back the body undecoded, under the same client fallback and status rule as the other
// requests.
Task<std::expected<std::string, NetworkError>> AddonClient::fetch_body(std::string url) const {
    return get_body(http_, std::move(url));
}

} // namespace nortavine
