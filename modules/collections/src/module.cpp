#include "nortavine/modules/collections.hpp"

#include "services.hpp"

namespace nortavine {
namespace {

using collections::CollectionsCatalogSource;
using collections::CollectionsConnection;

template <class I>
std::expected<void, std::string> provide_member(ModuleContext& context, std::string_view name,
                                                std::shared_ptr<I> service) {
    auto key = make_capability_key(name, 1);
    if (!key) return std::unexpected(fmt_id_error(key.error()));
    return context.provide(typed_capability<I>(std::move(*key)), std::move(service));
}

class CollectionsModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = collections::make_collections_state(context.spawner()->runtime(), context.storage_location(),
                                                         context.capabilities());
        if (auto provided = provide_member<CatalogSourceService>(context, "CatalogSourceCollections",
                                                                 std::make_shared<CollectionsCatalogSource>(state));
            !provided)
            return provided;
        return provide_member<ConnectionService>(context, "ConnectionCollections",
                                                 std::make_shared<CollectionsConnection>(state));
    }
};

} // namespace

std::unique_ptr<Module> new_collections_module() { return std::make_unique<CollectionsModule>(); }

} // namespace nortavine
