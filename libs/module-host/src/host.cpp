/*
 * Starts the linked modules in composition order, keeps them, and stops them in reverse. Each
 * module registers through a ModuleContext, which collects its services, while its gate holds back
 * subscriptions and tasks; the services then enter the registry together, and only after that does
 * the gate commit. A failure at either step revokes the gate and is noted in statuses_, and the
 * next module still gets its turn. The status queries later combine statuses_ with the composition
 * rows.
 */
#include "nortavine/host/host.hpp"

#include "gate.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/routes.hpp"
#include "nortavine/log/log.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nortavine {
namespace {

// Written as a status reason by ModuleHost::start and compared by text in failed_to_start, so both
// must use this constant.
constexpr std::string_view kNotLinked = "listed in the composition but not linked";

// A module this build does not carry counts as not installed, not as failed.
bool failed_to_start(const std::optional<ModuleStatus>& status) {
    return status && !status->started && status->reason != kNotLinked;
}

constexpr log::Logger kLog("host");

// The result points into the span passed in; the first match wins, and null means there is none.
const CompositionEntry* find_entry(std::span<const CompositionEntry> composition, auto&& predicate) {
    auto it = std::find_if(composition.begin(), composition.end(), predicate);
    return it == composition.end() ? nullptr : &*it;
}

} // namespace

void Spawner::spawn(Task<void> task) const { gate_->spawn(std::move(task)); }

// The bus is gated with a copy of gate, and only then is gate moved into gate_. Members are
// initialised in the order the class declares them, not in the order written here, so bus_ has to
// be declared before gate_.
ModuleContext::ModuleContext(const CompositionEntry& entry, std::filesystem::path data_folder, EventBus bus,
                             RuntimeHandle runtime, std::shared_ptr<const CapabilityRegistry> registry,
                             std::shared_ptr<detail::ModuleGate> gate)
    : entry_(entry), data_folder_(std::move(data_folder)), bus_(bus.gated(gate)), runtime_(std::move(runtime)),
      registry_(std::move(registry)), gate_(std::move(gate)) {}

// Only collects; the registry sees nothing until ModuleHost::start takes the staged list. For
// example, media-player may stage Player@1, but Library@1 is refused because its row does not list
// it.
std::expected<void, std::string> ModuleContext::stage(const CapabilityKey& key, ServiceHandle service) {
    std::string text = fmt_capability_key(key);
    if (std::find(entry_.provides.begin(), entry_.provides.end(), text) == entry_.provides.end())
        return std::unexpected(
            fmt::format("{} provides {} but does not declare it in module.toml", entry_.id, text));
    for (const auto& [staged_key, staged_service] : staged_)
        if (staged_key == key) return std::unexpected(fmt::format("{} provided twice", text));
    staged_.emplace_back(key, std::move(service));
    return {};
}

// Fails as a whole only when the runtime cannot start or the identity service is refused. A module
// that fails is recorded in statuses_, and the host is returned even if no module started.
std::expected<std::unique_ptr<ModuleHost>, std::string> ModuleHost::start(std::span<const CompositionEntry> composition,
                                                                          LinkedModules modules,
                                                                          std::filesystem::path data_folder,
                                                                          RuntimeOptions options) {
    auto runtime = Runtime::start(options);
    if (!runtime) return std::unexpected(runtime.error());

    std::unique_ptr<ModuleHost> host(new ModuleHost());
    host->runtime_ = std::move(*runtime);
    // Only a view is kept, so the caller's rows must outlive the host.
    host->composition_ = composition;
    host->data_folder_ = data_folder;
    host->bus_ = std::make_shared<EventBus>();
    host->identity_ = std::make_shared<HostIdentity>(host->bus_);
    host->registry_ = std::make_shared<CapabilityRegistry>();

    if (auto inserted = host->registry_->insert(capability_identity(),
                                                ServiceHandle::of<IdentityService>(host->identity_), "host");
        !inserted)
        return std::unexpected(inserted.error());

    // A later module with the same id replaces an earlier one.
    std::map<std::string, std::unique_ptr<Module>, std::less<>> linked;
    for (auto& [id, module] : modules) linked[id] = std::move(module);
    modules.clear();

    // Modules left in linked because no row names them are never started and are destroyed on
    // return.
    for (const CompositionEntry& entry : composition) {
        auto found = linked.find(entry.id);
        // A null module pointer is treated like a missing one.
        if (found == linked.end() || !found->second) {
            host->statuses_[std::string(entry.id)] = ModuleStatus{false, std::string(kNotLinked)};
            continue;
        }
        std::unique_ptr<Module> module = std::move(found->second);
        linked.erase(found);

        // Each module gets a gate of its own, so revoking it leaves the subscriptions and tasks of
        // other modules alone.
        auto gate = std::make_shared<detail::ModuleGate>(host->runtime_->handle());
        ModuleContext context(entry, data_folder, *host->bus_, host->runtime_->handle(), host->registry_, gate);

        std::string reason;
        bool registered = false;
        try {
            auto result = module->register_module(context);
            if (result) registered = true;
            else reason = result.error();
        } catch (...) {
            reason = "panicked while starting";
        }

        if (registered) {
            // All of the module's services reach the registry, or none does.
            if (auto inserted = host->registry_->insert_all(context.take_staged(), std::string(entry.id)); !inserted) {
                reason = inserted.error();
                registered = false;
            }
        }

        if (registered) {
            // Comes after the registry insert, which can still fail and must then leave nothing
            // running. The staged tasks also find the module's own services registered when they
            // start.
            gate->commit();
            host->statuses_[std::string(entry.id)] = ModuleStatus{true, {}};
            host->started_.emplace_back(std::string(entry.id), std::move(module));
        } else {
            // Whatever the module set in motion while registering is dropped with it.
            gate->revoke();
            kLog.error("module {} failed to start: {}", entry.id, reason);
            host->statuses_[std::string(entry.id)] = ModuleStatus{false, reason};
            try {
                module.reset();
            } catch (...) {
            }
        }
    }
    return host;
}

// Calls stop on the started modules before anything is released, so a module that is stopping can
// still look up the services of the others. Subscribers and services are let go next, and the
// module objects after them.
ModuleHost::~ModuleHost() {
    for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
        try {
            it->second->stop();
        } catch (...) {
            // A module that fails to stop does not keep the others from stopping.
        }
    }
    if (bus_) bus_->clear_subscribers();
    if (registry_) registry_->clear_registry();
    statuses_.clear();
    started_.clear();
    // The runtime goes last: its threads are joined and the tasks still queued are dropped.
    if (runtime_) runtime_->shutdown();
}

std::optional<ModuleStatus> ModuleHost::module_start_status(std::string_view module_id) const {
    auto it = statuses_.find(module_id);
    if (it == statuses_.end()) return std::nullopt;
    return it->second;
}

// Gives a reason, not whether the capability is available: even a started module yields
// NotInstalled. If media-player failed to start, Player@1 gives FailedToStart; if that module is
// not linked, or no row lists the key, the answer is NotInstalled.
UnavailableReason ModuleHost::capability_status(const CapabilityKey& key) const {
    std::string text = fmt_capability_key(key);
    const CompositionEntry* entry = find_entry(composition_, [&](const CompositionEntry& e) {
        return std::find(e.provides.begin(), e.provides.end(), text) != e.provides.end();
    });
    if (!entry) return UnavailableReason::NotInstalled;
    return failed_to_start(module_start_status(entry->id)) ? UnavailableReason::FailedToStart
                                                           : UnavailableReason::NotInstalled;
}

SurfaceStatus ModuleHost::surface_status(std::string_view page_id) const {
    const CompositionEntry* entry = find_entry(composition_, [&](const CompositionEntry& e) {
        return std::find(e.surfaces.begin(), e.surfaces.end(), page_id) != e.surfaces.end();
    });
    if (!entry) return SurfaceStatus{};
    auto status = module_start_status(entry->id);
    // A page whose module is not linked gets the same answer as a page that no row lists; only a
    // real start failure goes on to carry its reason text.
    if (!status || (!status->started && !failed_to_start(status))) return SurfaceStatus{};
    if (status->started) return SurfaceStatus{true, std::string(entry->id), UnavailableReason::NotInstalled, {}};
    return SurfaceStatus{false, {}, UnavailableReason::FailedToStart, status->reason};
}

// An index whose page id is in no row gets the default status.
SurfaceStatus ModuleHost::surface_status_by_index(std::uint8_t main_page_index) const {
    return surface_status(main_page_id(main_page_index));
}

} // namespace nortavine
