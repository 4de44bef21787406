#include "nortavine/addons/client.hpp"
#include "nortavine/network/http.hpp"

#include <utility>

namespace nortavine {

// fetch_response reads replies up to the client's default cap; add-on replies use the same.
static_assert(kAddonMaxReplyBytes == kDefaultMaxReplyBytes);

namespace {

std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

Task<std::expected<std::string, NetworkError>> get_body(std::shared_ptr<HttpClient> http, std::string url) {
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
    auto value = read(*body);
    if (!value) co_return std::unexpected(network_error_from_json(value.error()));
    co_return std::move(*value);
}

Task<std::expected<std::vector<MetaPreview>, NetworkError>>
get_catalog_page(std::shared_ptr<HttpClient> http, std::shared_ptr<CatalogPageCache> cache, std::string url) {
    if (cache) {
        if (auto cached = cache->lookup(url)) co_return std::move(*cached);
    }
    auto metas = co_await get_and_read(std::move(http), url, read_catalog_response);
    if (metas && cache) cache->store(std::move(url), *metas);
    co_return metas;
}

} // namespace

NetworkError network_error_from_json(const JsonError& error) {
    return NetworkError::unexpected(json_error_text(error));
}

// ---------------------------------------------------------------------------------------
// Caches

CatalogPageCache::CatalogPageCache(AddonClock clock) : clock_(clock ? std::move(clock) : AddonClock(steady_now)) {}

std::optional<std::vector<MetaPreview>> CatalogPageCache::lookup(std::string_view request_url) const {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(request_url);
    if (found == entries_.end() || now - found->second.stored >= kCatalogPageLifetime) return std::nullopt;
    return found->second.metas;
}

void CatalogPageCache::store(std::string request_url, std::vector<MetaPreview> metas) {
    Entry entry{clock_(), std::move(metas)};
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& item) { return entry.stored - item.second.stored >= kCatalogPageLifetime; });
    entries_.insert_or_assign(std::move(request_url), std::move(entry));
}

std::size_t CatalogPageCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

ManifestCache::ManifestCache(AddonClock clock) : clock_(clock ? std::move(clock) : AddonClock(steady_now)) {}

std::optional<Manifest> ManifestCache::lookup(std::string_view manifest_url) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(manifest_url);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void ManifestCache::store(std::string manifest_url, Manifest manifest) {
    std::lock_guard lock(mutex_);
    if (auto failed = failures_.find(manifest_url); failed != failures_.end()) failures_.erase(failed);
    entries_.insert_or_assign(std::move(manifest_url), std::move(manifest));
}

std::optional<NetworkError> ManifestCache::recent_failure(std::string_view manifest_url) const {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(manifest_url);
    if (found == failures_.end() || now - found->second.when >= kManifestFailureLifetime) return std::nullopt;
    return found->second.error;
}

void ManifestCache::store_failure(std::string manifest_url, NetworkError error) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    // Old failures go as new ones arrive, so the map stays as small as the add-on list.
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.when >= kManifestFailureLifetime; });
    failures_.insert_or_assign(std::move(manifest_url), Failure{now, std::move(error)});
}

// ---------------------------------------------------------------------------------------
// Client

AddonClient::AddonClient(std::shared_ptr<HttpClient> http, std::shared_ptr<CatalogPageCache> page_cache)
    : http_(std::move(http)), page_cache_(std::move(page_cache)) {}

Task<std::expected<Manifest, NetworkError>> AddonClient::fetch_manifest(std::string manifest_url) const {
    return get_and_read(http_, std::move(manifest_url), read_manifest);
}

Task<std::expected<std::vector<MetaPreview>, NetworkError>>
AddonClient::fetch_addon_catalog(std::string manifest_url, std::string type, std::string catalog_id,
                                 std::vector<AddonExtra> extras) const {
    return get_catalog_page(http_, page_cache_, addon_resource_url(manifest_url, "catalog", type, catalog_id, extras));
}

Task<std::expected<std::optional<MetaDetail>, NetworkError>>
AddonClient::fetch_meta_detail(std::string manifest_url, std::string type, std::string id) const {
    return get_and_read(http_, addon_resource_url(manifest_url, "meta", type, id), read_meta_response);
}

Task<std::expected<std::vector<Stream>, NetworkError>>
AddonClient::fetch_streams(std::string manifest_url, std::string type, std::string id) const {
    return get_and_read(http_, addon_resource_url(manifest_url, "stream", type, id), read_stream_response);
}

Task<std::expected<std::vector<Subtitle>, NetworkError>>
AddonClient::fetch_subtitles(std::string manifest_url, std::string type, std::string id,
                             std::vector<AddonExtra> extras) const {
    return get_and_read(http_, addon_resource_url(manifest_url, "subtitles", type, id, extras),
                        read_subtitles_response);
}

Task<std::expected<std::string, NetworkError>> AddonClient::fetch_body(std::string url) const {
    return get_body(http_, std::move(url));
}

} // namespace nortavine
