// The add-on client: GET requests to add-ons over the shared HTTP client, their replies read
// with the record readers, and the two caches a catalogue module keeps in front of them.
//
// Every request is one GET with no headers beyond the HTTP client's own; a status from 400
// to 599 gives NetworkError::Status, a body longer than kAddonMaxReplyBytes or one that
// fails its reader gives NetworkError::Unexpected. The client logs nothing and retries
// nothing; no error text carries the request address.
#pragma once

#include "nortavine/addons/address.hpp"
#include "nortavine/addons/records.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/request.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {

// Add-on replies are read up to this many bytes.
inline constexpr std::size_t kAddonMaxReplyBytes = std::size_t{16} * 1024 * 1024;

// Catalogue pages younger than this are answered from the page cache.
inline constexpr std::chrono::seconds kCatalogPageLifetime{600};

using AddonClock = std::function<std::chrono::steady_clock::time_point()>;

// What the page cache holds at most, every buffer counted (held_bytes): a page of 100
// real titles holds about 30 KiB, so this keeps some 500 pages, more than ten minutes of browsing
// and searching ask for. A page of more than a quarter of it is answered but not kept, so that one
// add-on's huge pages cannot push every other page out.
inline constexpr std::size_t kCatalogPageCacheMaxBytes = std::size_t{16} * 1024 * 1024;

// Catalogue pages by their full request address (exact text). Entries are replaced when the
// same address is stored again; the oldest stored go first when the cache would hold more than
// its bytes, and expired ones as others are stored. Thread-safe; the lock is held only for one
// lookup or one store. Lookups hand out copies.
class CatalogPageCache {
public:
    // `clock` defaults to std::chrono::steady_clock::now; tests pass their own.
    explicit CatalogPageCache(AddonClock clock = {}, std::size_t max_bytes = kCatalogPageCacheMaxBytes);

    // The stored list when it was stored less than 600 seconds ago.
    std::optional<std::vector<MetaPreview>> lookup(std::string_view request_url) const;
    // Also drops every expired entry, so a long session's searches do not pile up, and the oldest
    // while the cache would hold more than its bytes. A list of more than a quarter of them is not
    // kept (an entry of the address stored before goes all the same: it is no longer the page).
    void store(std::string request_url, std::vector<MetaPreview> metas);
    std::size_t size() const;
    // What the entries hold: each one's address, its list's room, every text's own buffer and the
    // cache's own records of it.
    std::size_t held_bytes() const;

private:
    using Order = std::list<const std::string*>; // the entries' addresses, oldest stored first
    struct Entry {
        std::chrono::steady_clock::time_point stored;
        std::vector<MetaPreview> metas;
        std::size_t bytes = 0;
        Order::iterator place;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;
    static std::size_t entry_bytes(const std::string& request_url, const std::vector<MetaPreview>& metas);
    void drop(Entries::iterator entry);

    AddonClock clock_;
    std::size_t max_bytes_;
    mutable std::mutex mutex_;
    Entries entries_;
    Order order_;
    std::size_t held_bytes_ = 0;
};

// A manifest that could not be fetched is not asked for again for this long, so an add-on
// that is down costs its time-out at most once a minute.
inline constexpr std::chrono::seconds kManifestFailureLifetime{60};

// Manifests by manifest address (exact text); no expiry, never cleared. Failures are
// remembered for kManifestFailureLifetime. Thread-safe; the lock is held only for one lookup
// or one store. Lookups hand out copies.
class ManifestCache {
public:
    // `clock` defaults to std::chrono::steady_clock::now; tests pass their own.
    explicit ManifestCache(AddonClock clock = {});

    std::optional<Manifest> lookup(std::string_view manifest_url) const;
    // Also forgets a failure remembered for that address.
    void store(std::string manifest_url, Manifest manifest);

    // The failure of the last fetch of that address, when it happened less than 60 s ago.
    std::optional<NetworkError> recent_failure(std::string_view manifest_url) const;
    void store_failure(std::string manifest_url, NetworkError error);
    // Forgets every remembered failure (the household asked again): the next lookups fetch.
    void forget_failures();

private:
    struct Failure {
        std::chrono::steady_clock::time_point when;
        NetworkError error;
    };
    AddonClock clock_;
    mutable std::mutex mutex_;
    std::map<std::string, Manifest, std::less<>> entries_;
    std::map<std::string, Failure, std::less<>> failures_;
};

// A cheap handle; copies share the HTTP client and the page cache. Each operation keeps
// what it needs alive by itself, so the handle may go away while a request runs.
class AddonClient {
public:
    // Uses the process-wide HTTP client (looked up on every request) and no page cache.
    AddonClient() = default;
    // `http` null: the process-wide client. `page_cache` null: catalogue pages are not cached.
    explicit AddonClient(std::shared_ptr<HttpClient> http, std::shared_ptr<CatalogPageCache> page_cache = nullptr);

    const std::shared_ptr<CatalogPageCache>& page_cache() const { return page_cache_; }

    // The manifest at `manifest_url` (used unchanged).
    Task<std::expected<Manifest, NetworkError>> fetch_manifest(std::string manifest_url) const;

    // One catalogue page (resource "catalog" with the extras in order). With a page cache, an
    // answer younger than 600 seconds is served from it without a request, and a fetched one
    // (empty lists included) is stored; a failure stores nothing.
    Task<std::expected<std::vector<MetaPreview>, NetworkError>>
    fetch_addon_catalog(std::string manifest_url, std::string type, std::string catalog_id,
                        std::vector<AddonExtra> extras = {}) const;

    // One title's details (resource "meta", no extras); none when the reply has no "meta".
    // Never cached.
    Task<std::expected<std::optional<MetaDetail>, NetworkError>>
    fetch_meta_detail(std::string manifest_url, std::string type, std::string id) const;

    // The streams of one title or episode (resource "stream").
    Task<std::expected<std::vector<Stream>, NetworkError>>
    fetch_streams(std::string manifest_url, std::string type, std::string id) const;

    // The subtitles of one title or episode (resource "subtitles", extras in order).
    Task<std::expected<std::vector<Subtitle>, NetworkError>>
    fetch_subtitles(std::string manifest_url, std::string type, std::string id,
                    std::vector<AddonExtra> extras = {}) const;

    // The body of a GET of `url`, capped at kAddonMaxReplyBytes; statuses 400-599 fail.
    Task<std::expected<std::string, NetworkError>> fetch_body(std::string url) const;

private:
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<CatalogPageCache> page_cache_;
};

// The NetworkError for a reply that failed its reader: Unexpected with the reading error's
// text (which never quotes the reply).
NetworkError network_error_from_json(const JsonError& error);

} // namespace nortavine
