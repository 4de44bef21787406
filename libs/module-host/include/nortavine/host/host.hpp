// The module host: starts the composed modules on one runtime, answers questions about
// missing capabilities and pages, and stops everything in reverse order when dropped.
#pragma once

#include "nortavine/host/event_bus.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace nortavine {

// The composition of this build, in start order.
std::span<const CompositionEntry> composition();

struct ModuleStatus {
    bool started = false;
    std::string reason; // why it did not start
    friend bool operator==(const ModuleStatus&, const ModuleStatus&) = default;
};

enum class UnavailableReason : std::uint8_t { NotInstalled = 0, TurnedOff = 1, Incompatible = 2, FailedToStart = 3 };

struct SurfaceStatus {
    bool ready = false;
    std::string module_id;            // Ready: the module serving the page
    UnavailableReason reason = UnavailableReason::NotInstalled;
    std::optional<std::string> failure; // Missing after a failed start: the failure text
    friend bool operator==(const SurfaceStatus&, const SurfaceStatus&) = default;
};

class ModuleHost {
public:
    static std::expected<std::unique_ptr<ModuleHost>, std::string> start(std::span<const CompositionEntry> composition,
                                                                         LinkedModules modules,
                                                                         std::filesystem::path data_folder,
                                                                         RuntimeOptions options = {});
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;
    // Stops the started modules from the last to the first, clears the bus and the
    // registry, then stops the runtime and joins its threads.
    ~ModuleHost();

    std::optional<ModuleStatus> module_start_status(std::string_view module_id) const;
    UnavailableReason capability_status(const CapabilityKey& key) const;
    SurfaceStatus surface_status(std::string_view page_id) const;
    SurfaceStatus surface_status_by_index(std::uint8_t main_page_index) const;

    RuntimeHandle runtime() const { return runtime_->handle(); }
    IdentityState current_session() const { return identity_->current_identity(); }
    std::shared_ptr<CapabilityReader> capabilities() const { return std::make_shared<CapabilityReader>(registry_); }
    std::shared_ptr<EventBus> event_bus() const { return bus_; }
    std::shared_ptr<HostIdentity> identity() const { return identity_; }
    // The folder the modules keep their files in.
    const std::filesystem::path& data_folder() const { return data_folder_; }
    // Composition ids in start order with their statuses.
    const std::map<std::string, ModuleStatus, std::less<>>& statuses() const { return statuses_; }

private:
    ModuleHost() = default;

    std::unique_ptr<Runtime> runtime_;
    std::vector<std::pair<std::string, std::unique_ptr<Module>>> started_;
    std::span<const CompositionEntry> composition_;
    std::shared_ptr<CapabilityRegistry> registry_;
    std::shared_ptr<HostIdentity> identity_;
    std::shared_ptr<EventBus> bus_;
    std::map<std::string, ModuleStatus, std::less<>> statuses_;
    std::filesystem::path data_folder_;
};

inline std::expected<std::unique_ptr<ModuleHost>, std::string>
start_module_host(std::span<const CompositionEntry> composition, LinkedModules modules,
                  std::filesystem::path data_folder) {
    return ModuleHost::start(composition, std::move(modules), std::move(data_folder));
}

} // namespace nortavine
