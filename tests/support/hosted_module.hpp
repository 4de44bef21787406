// The module under test started by a real ModuleHost with the build's composition and a fresh
// data folder, with lookups of what it provides. Module harnesses wrap it with their fakes
// and the typed runs their tests need.
#pragma once

#include "module_start.hpp"
#include "temp_dir.hpp"

#include "nortavine/host/host.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {

class HostedModule {
public:
    // Starts `modules` and checks that `module_id` started; throws std::runtime_error naming
    // the reason when the host or the module did not start.
    HostedModule(std::string module_id, LinkedModules modules, std::string_view folder_prefix = "nortavine-test");
    ~HostedModule(); // stops the host before the data folder goes
    HostedModule(const HostedModule&) = delete;
    HostedModule& operator=(const HostedModule&) = delete;

    ModuleHost& host() const { return *host_; }
    RuntimeHandle runtime() const { return host_->runtime(); }
    EventBus& bus() const { return *host_->event_bus(); }
    const std::filesystem::path& data_folder() const { return data_.path(); }

    // The service registered under "Name@1", or null.
    template <class I>
    std::shared_ptr<I> service(std::string_view key) const {
        auto parsed = parse_capability_key(key);
        if (!parsed) return nullptr;
        auto found = require_service<I>(*host_->capabilities(), *parsed);
        return found ? *found : nullptr;
    }
    // Whether the registry holds anything under "Name@1".
    bool provides(std::string_view key) const;
    void publish(const HostEvent& event) const;

private:
    TempDir data_;
    std::unique_ptr<ModuleHost> host_;
};

} // namespace nortavine::testing_support
