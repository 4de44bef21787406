/*
 * Turns the folders of imported documents into catalogues. Listing gives each folder a key made of
 * its document's id and two positions; a page request takes that key apart, finds the folder in
 * freshly listed documents and asks a resolver for each source it can match. Because keys hold
 * positions, not the ids inside the document, listing and lookup must both count collections and
 * folders from zero in stored order.
 */
#include "services.hpp"

#include "text.hpp"

#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/ascii.hpp"

#include <fmt/format.h>

#include <set>

namespace nortavine::collections {
namespace {

using Resolvers = std::vector<std::pair<CapabilityKey, std::shared_ptr<CollectionResolverService>>>;

// The first resolver, in capability-key order, whose kind matches the provider.
std::shared_ptr<CollectionResolverService> resolver_for(const Resolvers& resolvers, std::string_view provider) {
    for (const auto& [key, resolver] : resolvers)
        if (equals_ascii_nocase(resolver->kind(), provider)) return resolver;
    return nullptr;
}

// The result points into `documents`, so the caller must keep that vector alive and unchanged
// while using it. The first document with the id decides: a position outside it gives null, and no
// later document is tried.
const CollectionFolder* find_folder(const std::vector<CollectionDocument>& documents, const FolderAddress& address) {
    for (const auto& document : documents) {
        if (document.id != address.document_id) continue;
        const auto& collections = *document.collections;
        // The positions come from the request's key, so both ends of the range are checked before
        // they index anything.
        if (address.collection < 0 || static_cast<std::uint64_t>(address.collection) >= collections.size())
            return nullptr;
        const auto& folders = collections[static_cast<std::size_t>(address.collection)].folders;
        if (address.folder < 0 || static_cast<std::uint64_t>(address.folder) >= folders.size()) return nullptr;
        return &folders[static_cast<std::size_t>(address.folder)];
    }
    return nullptr;
}

} // namespace

// The third collection's first folder in document 12 gets "12:2:0".
std::string folder_catalog_key(std::int64_t document_id, std::size_t collection, std::size_t folder) {
    return fmt::format("{}:{}:{}", document_id, collection, folder);
}

// Collects the parts that parse as decimals and skips the others; exactly three numbers must
// remain. "12:2:0" gives document 12, collection 2, folder 0, while "12:2" gives nothing. Whether
// such a folder exists is left to find_folder.
std::optional<FolderAddress> parse_folder_key(std::string_view key) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = key.find(':', start);
        const std::string_view part = key.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                                         : colon - start);
        if (auto number = parse_signed_decimal(part)) {
            numbers.push_back(*number);
            if (numbers.size() > 3) return std::nullopt;
        }
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    return FolderAddress{numbers[0], numbers[1], numbers[2]};
}

// One series source is enough to make a mixed folder a series. `type` is read only when
// `mediaType` is absent, so a `mediaType` of "movie" beside a `type` of "series" does not count.
bool folder_is_series(const CollectionFolder& folder) {
    for (const auto& source : folder.sources) {
        auto type = string_map_get(source.fields, "mediaType");
        if (!type) type = string_map_get(source.fields, "type");
        if (!type) continue;
        const std::string lowered = ascii_lower(*type);
        if (lowered == "series" || lowered == "show" || lowered == "tv") return true;
    }
    return false;
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> CollectionsCatalogSource::list(IdentityState identity) {
    // Taken before the first co_await, so that everything after a suspension uses the frame's own
    // handle and not the members of this object.
    SharedState state = state_;
    auto documents = co_await list_collection_documents(state, identity);
    if (!documents) co_return storage_error_for_user(std::move(documents.error()));
    std::vector<CatalogInfo> catalogs;
    for (const auto& document : *documents) {
        const auto& collections = *document.collections;
        for (std::size_t c = 0; c < collections.size(); ++c) {
            const auto& collection = collections[c];
            for (std::size_t f = 0; f < collection.folders.size(); ++f) {
                const auto& folder = collection.folders[f];
                // The key must carry the same indexes that find_folder will use, so a folder left
                // out of the listing must still be counted in `f`.
                catalogs.push_back(CatalogInfo{folder_catalog_key(document.id, c, f),
                                               collection.title + ": " + folder.title,
                                               {},
                                               folder_is_series(folder) ? MediaKind::Series : MediaKind::Movie});
            }
        }
    }
    if (catalogs.empty()) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    co_return catalogs;
}

Task<ServiceOutcome<CatalogPage>> CollectionsCatalogSource::page(IdentityState identity, CatalogPageRequest request) {
    using Outcome = ServiceOutcome<CatalogPage>;
    SharedState state = state_;
    const auto address = parse_folder_key(request.key);
    // A malformed key is answered like a folder that no longer exists: with an empty outcome, not
    // an error.
    if (!address) co_return Outcome::empty();

    auto documents = co_await list_collection_documents(state, identity);
    if (!documents) co_return storage_error_for_user(std::move(documents.error()));
    // Points into `documents`, which therefore has to stay untouched in this frame until the
    // answers are in.
    const CollectionFolder* found = find_folder(*documents, *address);
    if (!found) co_return Outcome::empty();
    const CollectionFolder& folder = *found;

    const Resolvers resolvers = providers_with_prefix<CollectionResolverService>(*state->capabilities,
                                                                                 kFamilyCollectionResolver);
    // Counts every source, including those without a resolver: a folder of two sources with one
    // resolver still has only a first page.
    const bool single = folder.sources.size() == 1;
    // A folder of several sources delivers everything on its first page.
    if (!single && request.skip != 0) co_return Outcome::empty();

    // Every source with a resolver is asked at once; the answers are read in source order.
    // The resolvers and the folder live in this frame until every answer is in.
    std::vector<Task<Outcome>> asks;
    for (const auto& source : folder.sources)
        if (auto resolver = resolver_for(resolvers, source.provider))
            asks.push_back(resolver->resolve(identity, source, request.skip));
    std::vector<Outcome> answers = co_await gather(std::move(asks));

    CatalogPage gathered;
    // Shared by all sources, so the earliest source wins: answers of A, B and then B, C give A, B,
    // C, with B as the first source described it.
    std::set<MediaId> seen;
    for (auto& answer : answers) {
        if (!answer.is_ready()) continue; // empty or failed: the other sources still count
        for (auto& item : answer.value().items)
            if (seen.insert(item.id).second) gathered.items.push_back(std::move(item));
        // Only a single source can be paged further, since its resolver receives the caller's
        // `skip`; with several, a later page would be refused above.
        if (single) gathered.has_more = answer.value().has_more;
    }
    if (gathered.items.empty()) co_return Outcome::empty();
    co_return gathered;
}

} // namespace nortavine::collections
