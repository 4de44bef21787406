/*
 * Maps capability keys to services and the names of their providers, for use from many threads.
 * Lookups take the lock shared, so they do not block each other, while changes take it
 * exclusively. A key has at most one provider, and a second insert is refused with the name of the
 * first. Once poisoned, the registry refuses inserts and answers lookups as if it were empty.
 */
#include "nortavine/host/registry.hpp"

#include <fmt/format.h>

namespace nortavine {

std::expected<void, std::string> CapabilityRegistry::insert(const CapabilityKey& key, ServiceHandle service,
                                                            std::string provider) {
    std::unique_lock guard(lock_);
    if (poisoned_) return std::unexpected(std::string("capability registry poisoned"));
    if (auto it = entries_.find(key); it != entries_.end())
        return std::unexpected(
            fmt::format("capability {} is already provided by {}", fmt_capability_key(key), it->second.provider));
    try {
        entries_.emplace(key, Entry{std::move(service), std::move(provider)});
    } catch (...) {
        poisoned_ = true;
        return std::unexpected(std::string("capability registry poisoned"));
    }
    return {};
}

std::expected<void, std::string>
CapabilityRegistry::insert_all(std::vector<std::pair<CapabilityKey, ServiceHandle>> services, const std::string& provider) {
    std::unique_lock guard(lock_);
    if (poisoned_) return std::unexpected(std::string("capability registry poisoned"));
    // Every key is checked before any is inserted, so a refusal leaves nothing of the batch.
    for (std::size_t i = 0; i < services.size(); ++i) {
        const CapabilityKey& key = services[i].first;
        if (auto it = entries_.find(key); it != entries_.end())
            return std::unexpected(
                fmt::format("capability {} is already provided by {}", fmt_capability_key(key), it->second.provider));
        // Compares with the earlier keys of the same batch, which entries_ does not hold yet. For
        // the keys A, B, A, the pass with i = 2 finds A again at j = 0 and refuses the batch.
        for (std::size_t j = 0; j < i; ++j)
            if (services[j].first == key) return std::unexpected(fmt::format("{} provided twice", fmt_capability_key(key)));
    }
    std::vector<CapabilityKey> inserted;
    try {
        // Reserved first, so that recording a key needs no new vector storage once its entry is in
        // the map.
        inserted.reserve(services.size());
        for (auto& [key, service] : services) {
            entries_.emplace(key, Entry{std::move(service), provider});
            inserted.push_back(key);
        }
    } catch (...) {
        for (const auto& key : inserted) entries_.erase(key);
        return std::unexpected(std::string("capability registry poisoned"));
    }
    return {};
}

std::optional<ServiceHandle> CapabilityRegistry::get(const CapabilityKey& key) const {
    std::shared_lock guard(lock_);
    if (poisoned_) return std::nullopt;
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // Copied out while the lock is held, because a reference into entries_ would not survive
    // clear_registry.
    return it->second.service;
}

std::vector<CapabilityKey> CapabilityRegistry::list() const {
    std::shared_lock guard(lock_);
    std::vector<CapabilityKey> keys;
    // An empty list can therefore also mean a poisoned registry; poisoned() tells the two apart.
    if (poisoned_) return keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
}

std::optional<std::string> CapabilityRegistry::provider_of(const CapabilityKey& key) const {
    std::shared_lock guard(lock_);
    if (poisoned_) return std::nullopt;
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.provider;
}

void CapabilityRegistry::clear_registry() {
    // Declared outside the inner block so that it is destroyed after the guard, when other threads
    // can use the registry again.
    decltype(entries_) released;
    {
        std::unique_lock guard(lock_);
        if (poisoned_) return;
        released.swap(entries_);
    }
    // The services are released outside the lock: their destructors may look things up.
}

bool CapabilityRegistry::poisoned() const {
    std::shared_lock guard(lock_);
    return poisoned_;
}

void CapabilityRegistry::poison() {
    std::unique_lock guard(lock_);
    poisoned_ = true;
}

} // namespace nortavine
