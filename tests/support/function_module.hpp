// A module whose registration is a function, for test hosts that put fakes beside the module
// under test.
#pragma once

#include "nortavine/host/host.hpp"

#include <expected>
#include <functional>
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

} // namespace nortavine::testing_support
