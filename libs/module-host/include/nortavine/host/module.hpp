// What a feature module hands the host, and the context it registers with.
#pragma once

#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <concepts>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {

// One row of the composition: what a module declares it provides, requires and serves.
struct CompositionEntry {
    std::string_view id;
    std::string_view display_name;
    std::string_view version;
    std::vector<std::string_view> provides;
    std::vector<std::string_view> requires_;
    std::vector<std::string_view> surfaces;
    std::vector<std::string_view> reserved; // empty in this build; the host never reads it
};

namespace detail {
struct ModuleGate;
}

// Starts tasks on the host's runtime; nobody waits for them. Tasks spawned while the
// module registers start only once it has started, and never if it fails.
class Spawner {
public:
    Spawner(RuntimeHandle runtime, std::shared_ptr<detail::ModuleGate> gate)
        : runtime_(std::move(runtime)), gate_(std::move(gate)) {}
    void spawn(Task<void> task) const;
    const RuntimeHandle& runtime() const { return runtime_; }

private:
    RuntimeHandle runtime_;
    std::shared_ptr<detail::ModuleGate> gate_;
};

class ModuleContext {
public:
    ModuleContext(const CompositionEntry& entry, std::filesystem::path data_folder, EventBus bus, RuntimeHandle runtime,
                  std::shared_ptr<const CapabilityRegistry> registry, std::shared_ptr<detail::ModuleGate> gate);

    std::string_view module_id() const { return entry_.id; }

    // Offers a service; refused when the composition does not declare the key for this
    // module or when the module already provided it. Nothing reaches the registry until
    // register has returned successfully.
    template <class I, class S>
        requires std::derived_from<S, I>
    std::expected<void, std::string> provide(const Capability<I>& key, std::shared_ptr<S> service) {
        return stage(key, ServiceHandle::of<I>(std::move(service)));
    }

    // Provides a member of a capability family (CatalogSourcePlex, ConnectionTrakt, ...) by its
    // name, major version 1; a name that is no capability name fails with the id error's text.
    template <class I, class S>
        requires std::derived_from<S, I>
    std::expected<void, std::string> provide_named(std::string_view name, std::shared_ptr<S> service) {
        auto key = make_capability_key(name, 1);
        if (!key) return std::unexpected(fmt_id_error(key.error()));
        return provide(typed_capability<I>(std::move(*key)), std::move(service));
    }

    StorageLocation storage_location() const { return StorageLocation{data_folder_, std::string(entry_.id)}; }
    std::shared_ptr<EventBus> event_bus() const { return std::make_shared<EventBus>(bus_); }
    std::shared_ptr<Spawner> spawner() const { return std::make_shared<Spawner>(runtime_, gate_); }
    std::shared_ptr<CapabilityReader> capabilities() const { return std::make_shared<CapabilityReader>(registry_); }

    // For the host: the services in the order they were provided.
    std::vector<std::pair<CapabilityKey, ServiceHandle>> take_staged() { return std::move(staged_); }

private:
    std::expected<void, std::string> stage(const CapabilityKey& key, ServiceHandle service);

    const CompositionEntry& entry_;
    std::filesystem::path data_folder_;
    EventBus bus_;
    RuntimeHandle runtime_;
    std::shared_ptr<const CapabilityRegistry> registry_;
    std::shared_ptr<detail::ModuleGate> gate_;
    std::vector<std::pair<CapabilityKey, ServiceHandle>> staged_;
};

class Module {
public:
    virtual ~Module() = default;
    // Creates the module's state, subscribes, starts background work and provides its
    // services. An error text means the module did not start.
    virtual std::expected<void, std::string> register_module(ModuleContext& context) = 0;
    virtual void stop() {}
};

using LinkedModules = std::vector<std::pair<std::string, std::unique_ptr<Module>>>;

} // namespace nortavine
