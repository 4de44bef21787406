/*
 * Registers the search page with the host, building its service from the context's storage
 * location, capability reader and runtime handle and passing back the error if the capability
 * cannot be provided.
 */
#include "nortavine/modules/search.hpp"

#include "search_page.hpp"

#include "nortavine/contracts/capabilities.hpp"

namespace nortavine {
namespace {

std::expected<void, std::string> register_search(ModuleContext& context) {
    // Must be owned by a shared_ptr, because the service calls shared_from_this.
    auto service = std::make_shared<search::SearchPageService>(context.storage_location(), context.capabilities(),
                                                               context.spawner()->runtime());
    return context.provide(capability_search_page(), std::move(service));
}

class SearchModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return register_search(context);
    }
};

} // namespace

std::unique_ptr<Module> new_search_module() { return std::make_unique<SearchModule>(); }

} // namespace nortavine
