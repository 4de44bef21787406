// A module whose registration is a function, for test hosts that put fakes beside the module
// under test.
#pragma once

#include "nortavine/host/host.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace nortavine::testing_support {

class FunctionModule final : public Module {
public:
    explicit FunctionModule(std::function<std::expected<void, std::string>(ModuleContext&)> body)
        : body_(std::move(body)) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override { return body_(context); }

private:
    std::function<std::expected<void, std::string>(ModuleContext&)> body_;
};

// A module that provides `service` under `capability`, and nothing else.
template <class Service, class Impl>
std::unique_ptr<Module> module_of(Capability<Service> capability, std::shared_ptr<Impl> service) {
    return std::make_unique<FunctionModule>(
        [capability, service](ModuleContext& context) { return context.provide(capability, service); });
}

} // namespace nortavine::testing_support
