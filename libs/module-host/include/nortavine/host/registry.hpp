// The capability registry: services by key, type-checked lookups and family listings.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"

#include <algorithm>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nortavine {

// A service object with the identity of the interface it was provided under.
struct ServiceHandle {
    std::shared_ptr<void> object;
    std::type_index interface_type = typeid(void);

    template <class I>
    static ServiceHandle of(std::shared_ptr<I> service) {
        return ServiceHandle{std::static_pointer_cast<void>(std::move(service)), typeid(I)};
    }
    template <class I>
    std::shared_ptr<I> as() const {
        if (!object || interface_type != std::type_index(typeid(I))) return nullptr;
        return std::static_pointer_cast<I>(object);
    }
};

class CapabilityRegistry {
public:
    std::expected<void, std::string> insert(const CapabilityKey& key, ServiceHandle service, std::string provider);
    // Inserts every service of one provider, or none of them: the first key that is already
    // provided (or repeated) refuses the whole batch.
    std::expected<void, std::string> insert_all(std::vector<std::pair<CapabilityKey, ServiceHandle>> services,
                                                const std::string& provider);
    std::optional<ServiceHandle> get(const CapabilityKey& key) const;
    std::vector<CapabilityKey> list() const;
    // The provider of a key: a module id, or "host".
    std::optional<std::string> provider_of(const CapabilityKey& key) const;
    void clear_registry();

    bool poisoned() const;
    // Marks the registry as failed, as when a writer failed while holding the lock.
    void poison();

private:
    struct Entry {
        ServiceHandle service;
        std::string provider;
    };
    mutable std::shared_mutex lock_;
    bool poisoned_ = false;
    std::unordered_map<CapabilityKey, Entry, CapabilityKeyHash> entries_;
};

// Shared read access to the registry, for modules and the application.
class CapabilityReader {
public:
    explicit CapabilityReader(std::shared_ptr<const CapabilityRegistry> registry) : registry_(std::move(registry)) {}
    std::optional<ServiceHandle> get(const CapabilityKey& key) const { return registry_->get(key); }
    std::vector<CapabilityKey> list() const { return registry_->list(); }

private:
    std::shared_ptr<const CapabilityRegistry> registry_;
};

// Typed lookup: the service under `key` when it was provided with interface I.
template <class I>
std::expected<std::shared_ptr<I>, MissingCapability> require_service(const CapabilityReader& reader,
                                                                     const CapabilityKey& key) {
    if (auto handle = reader.get(key))
        if (auto service = handle->as<I>()) return service;
    return std::unexpected(MissingCapability{key});
}

template <class I>
std::expected<std::shared_ptr<I>, MissingCapability> require_service(const CapabilityReader& reader,
                                                                     const Capability<I>& capability) {
    return require_service<I>(reader, static_cast<const CapabilityKey&>(capability));
}

// Every provided member of a family (name starts with prefix and is longer), sorted by
// name then major, keeping only services of interface I.
template <class I>
std::vector<std::pair<CapabilityKey, std::shared_ptr<I>>> providers_with_prefix(const CapabilityReader& reader,
                                                                                 std::string_view prefix) {
    std::vector<CapabilityKey> keys = reader.list();
    std::erase_if(keys, [&](const CapabilityKey& key) { return !has_family_prefix(key, prefix); });
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<CapabilityKey, std::shared_ptr<I>>> found;
    for (auto& key : keys)
        if (auto service = require_service<I>(reader, key)) found.emplace_back(std::move(key), std::move(*service));
    return found;
}

} // namespace nortavine
