#include "hosted_module.hpp"

#include <stdexcept>

namespace nortavine::testing_support {

HostedModule::HostedModule(std::string module_id, LinkedModules modules, std::string_view folder_prefix)
    : data_(folder_prefix) {
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_ = std::move(*host);
    if (auto status = host_->module_start_status(module_id); !status || !status->started)
        throw std::runtime_error("the " + module_id +
                                 " module did not start: " + (status ? status->reason : std::string()));
}

HostedModule::~HostedModule() { host_.reset(); }

bool HostedModule::provides(std::string_view key) const {
    auto parsed = parse_capability_key(key);
    return parsed && host_->capabilities()->get(*parsed).has_value();
}

void HostedModule::publish(const HostEvent& event) const { host_->event_bus()->publish(event); }

StartFailure start_with_only(const CompositionEntry& entry, std::unique_ptr<Module> module,
                             const std::vector<std::string_view>& probes) {
    const std::vector<CompositionEntry> table{entry};
    TempDir data;
    LinkedModules modules;
    modules.emplace_back(std::string(entry.id), std::move(module));
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    StartFailure failure;
    if (auto status = (*host)->module_start_status(entry.id); status && !status->started)
        failure.reason = status->reason;
    for (auto probe : probes)
        if (auto key = parse_capability_key(probe); key && (*host)->capabilities()->get(*key).has_value())
            failure.anything_provided = true;
    return failure;
}

} // namespace nortavine::testing_support
