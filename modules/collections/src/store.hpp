// The account's stored collection documents: import from an address or pasted JSON,
// listing (every stored text read by the current rules, once per row) and removal.
#pragma once

#include "document.hpp"
#include "document_cache.hpp"

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/storage/module_store.hpp"
#include "nortavine/storage/storage.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace nortavine::collections {

// The source recorded for a document that was pasted rather than fetched.
inline constexpr std::string_view kPastedSource = "pasted";

// What both services of the module share.
struct CollectionsState {
    ModuleStore store;
    std::shared_ptr<CapabilityReader> capabilities;
    // The readings of the stored texts; only the store's operations fill and clear it.
    std::shared_ptr<DocumentCache> documents;
};

using SharedState = std::shared_ptr<const CollectionsState>;

SharedState make_collections_state(RuntimeHandle runtime, StorageLocation location,
                                   std::shared_ptr<CapabilityReader> capabilities);

struct CollectionDocument {
    std::int64_t id = 0;
    std::string source;
    std::string title;
    std::shared_ptr<const std::vector<ImportedCollection>> collections; // never null
};

// Fetches or takes the document, reads it and stores it; answers the notice for the user.
// Nothing is stored unless the document was read successfully.
Task<ServiceResult<std::string>> import_collection_document(SharedState state, IdentityState identity,
                                                            std::string input);

// The account's documents in id order; rows whose text no longer reads are left out. Nobody
// signed in gives an empty list; a database that cannot be read gives its error.
Task<std::expected<std::vector<CollectionDocument>, StorageError>> list_collection_documents(SharedState state,
                                                                                            IdentityState identity);

// Deletes the document with that id; an id that is gone already is not an error.
Task<std::expected<void, StorageError>> remove_collection_document(SharedState state, IdentityState identity,
                                                                   std::int64_t id);

} // namespace nortavine::collections
