// The add-on requests of the sources module over the shared HTTP client: manifests (through
// the module's manifest cache), streams and subtitles. Failures come back as the ServiceError
// of the network failure, whose text never carries the request address.
#pragma once

#include "application/entries.hpp"
#include "nortavine/addons/records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/service.hpp"

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace nortavine {
class ManifestCache;
} // namespace nortavine

namespace nortavine::sources {

std::shared_ptr<ManifestCache> new_manifest_cache();

// The manifest at `url`, from the cache when it has that exact address, else fetched and
// kept on success. The cache's lock is never held while the request runs.
Task<std::expected<Manifest, ServiceError>> cached_manifest(std::shared_ptr<ManifestCache> cache, std::string url);

// Always fetched; the cache is neither read nor filled.
Task<std::expected<Manifest, ServiceError>> fetch_manifest(std::string url);

// The streams of the request (at most kMaxStreamsPerReply of them).
Task<std::expected<std::vector<Stream>, ServiceError>> fetch_streams(std::string url, AddonRequest request);

// The subtitles of the request with web addresses, thinned as read_subtitle_reply does.
Task<std::expected<std::vector<Subtitle>, ServiceError>> fetch_subtitles(std::string url, AddonRequest request);

} // namespace nortavine::sources
