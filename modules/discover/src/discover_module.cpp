/*
 * Registers the discover page with the host: one service is built over the context's capability
 * reader and provided under the discover page capability, and the outcome of providing it is
 * returned.
 */
#include "nortavine/modules/discover.hpp"

#include "discover_page.hpp"

#include "nortavine/contracts/capabilities.hpp"

namespace nortavine {
namespace {

std::expected<void, std::string> register_discover(ModuleContext& context) {
    // It must be owned by a shared_ptr, because page_content calls shared_from_this.
    auto service = std::make_shared<discover::DiscoverPageService>(context.capabilities());
    return context.provide(capability_discover_page(), std::move(service));
}

class DiscoverModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return register_discover(context);
    }
};

} // namespace

std::unique_ptr<Module> new_discover_module() { return std::make_unique<DiscoverModule>(); }

} // namespace nortavine
