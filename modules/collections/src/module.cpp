#include "nortavine/modules/collections.hpp"

#include "services.hpp"

namespace nortavine {
namespace {

using collections::CollectionsCatalogSource;
using collections::CollectionsConnection;

class CollectionsModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = collections::make_collections_state(context.spawner()->runtime(), context.storage_location(),
                                                         context.capabilities());
        if (auto provided = context.provide_named<CatalogSourceService>("CatalogSourceCollections",
                                                                 std::make_shared<CollectionsCatalogSource>(state));
            !provided)
            return provided;
        return context.provide_named<ConnectionService>("ConnectionCollections",
                                                 std::make_shared<CollectionsConnection>(state));
    }
};

} // namespace

std::unique_ptr<Module> new_collections_module() { return std::make_unique<CollectionsModule>(); }

} // namespace nortavine
