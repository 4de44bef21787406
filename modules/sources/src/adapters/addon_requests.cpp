/*
 * Fetches add-on documents with a client made for each request and turns every failure into a
 * ServiceError. Streams and subtitles share one path, which builds the address, fetches the body
 * and hands it to a reader from addon_replies. Manifests come straight from the client, with or
 * without the cache in front.
 */
#include "adapters/addon_requests.hpp"

#include "adapters/addon_replies.hpp"
#include "nortavine/addons/client.hpp"

#include <utility>

namespace nortavine::sources {

namespace {

// A GET of the resource's address, its body (at most kAddonMaxReplyBytes) read by `read`.
template <class Read>
Task<std::expected<typename std::invoke_result_t<Read, std::string_view>::value_type, ServiceError>>
fetch_resource(std::string url, std::string_view resource, AddonRequest request, Read read) {
    AddonClient client;
    // The address and request are held by value in the coroutine, but resource is only a view and
    // must outlive the wait; both callers pass a literal.
    auto body = co_await client.fetch_body(addon_resource_url(url, resource, request.type, request.id));
    if (!body) co_return std::unexpected(service_error_from_network(std::move(body.error())));
    auto value = read(*body);
    // A body that cannot be read is reported as a network failure too, so callers handle one kind
    // of error.
    if (!value) co_return std::unexpected(service_error_from_network(network_error_from_json(value.error())));
    co_return std::move(*value);
}

} // namespace

std::shared_ptr<ManifestCache> new_manifest_cache() { return std::make_shared<ManifestCache>(); }

Task<std::expected<Manifest, ServiceError>> cached_manifest(std::shared_ptr<ManifestCache> cache, std::string url) {
    // Two calls that both miss will both fetch; nothing here makes the second wait for the first.
    if (auto cached = cache->lookup(url)) co_return std::move(*cached);
    AddonClient client;
    auto manifest = co_await client.fetch_manifest(url);
    if (!manifest) co_return std::unexpected(service_error_from_network(std::move(manifest.error())));
    // Stored before the return moves the manifest out; the other way round would cache an emptied
    // one. A failed fetch never gets here, so the next call tries again.
    cache->store(std::move(url), *manifest);
    co_return std::move(*manifest);
}

Task<std::expected<Manifest, ServiceError>> fetch_manifest(std::string url) {
    AddonClient client;
    auto manifest = co_await client.fetch_manifest(std::move(url));
    if (!manifest) co_return std::unexpected(service_error_from_network(std::move(manifest.error())));
    co_return std::move(*manifest);
}

Task<std::expected<std::vector<Stream>, ServiceError>> fetch_streams(std::string url, AddonRequest request) {
    auto read = [](std::string_view body) { return read_stream_reply(body, kMaxStreamsPerReply); };
    co_return co_await fetch_resource(std::move(url), "stream", std::move(request), read);
}

Task<std::expected<std::vector<Subtitle>, ServiceError>> fetch_subtitles(std::string url, AddonRequest request) {
    auto read = [](std::string_view body) { return read_subtitle_reply(body); };
    co_return co_await fetch_resource(std::move(url), "subtitles", std::move(request), read);
}

} // namespace nortavine::sources
