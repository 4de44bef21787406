// The two services of the collections module: every stored folder as a catalogue, and the
// settings card that imports and removes documents.
#pragma once

#include "store.hpp"

#include "nortavine/contracts/services/families.hpp"

#include <optional>
#include <string_view>

namespace nortavine::collections {

// The catalogue key of a folder: document id, collection position and folder position,
// joined with ":".
std::string folder_catalog_key(std::int64_t document_id, std::size_t collection, std::size_t folder);

struct FolderAddress {
    std::int64_t document_id = 0;
    std::int64_t collection = 0;
    std::int64_t folder = 0;
};

// The parts of a key that read as signed decimal numbers; an address only when exactly three do.
std::optional<FolderAddress> parse_folder_key(std::string_view key);

// A series folder when one of its sources says series, show or tv in mediaType (or, when
// that is missing or empty, in type).
bool folder_is_series(const CollectionFolder& folder);

class CollectionsCatalogSource final : public CatalogSourceService {
public:
    explicit CollectionsCatalogSource(SharedState state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override;
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override;

private:
    SharedState state_;
};

class CollectionsConnection final : public ConnectionService {
public:
    explicit CollectionsConnection(SharedState state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override;
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override;
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override;

private:
    SharedState state_;
};

} // namespace nortavine::collections
