/*
 * Builds the card through which an account imports documents, and carries out what is entered or
 * chosen on it. The card writes action ids as a verb, a colon and a document id; action() splits
 * them again and finds the document among those listed for the caller before it reloads or removes
 * it. A reload and a submitted input both end in import_collection_document. A verb changed in
 * card() must change in action() too.
 */
#include "services.hpp"

#include "text.hpp"

#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

namespace nortavine::collections {
namespace {

constexpr std::string_view kCardTitle = "Collections";

ConnectionCard signed_out_card() {
    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description = "Sign in to import collections.";
    return card;
}

// Names the resolvers in the order the providers are returned; with none registered the text is
// empty. Two resolvers of one kind are both named.
std::string resolver_kinds(const CapabilityReader& capabilities) {
    std::string kinds;
    for (const auto& [key, resolver] : providers_with_prefix<CollectionResolverService>(capabilities,
                                                                                        kFamilyCollectionResolver)) {
        if (!kinds.empty()) kinds += ", ";
        kinds += resolver->kind();
    }
    return kinds;
}

std::size_t folder_total(const CollectionDocument& document) {
    std::size_t count = 0;
    for (const auto& collection : *document.collections) count += collection.folders.size();
    return count;
}

} // namespace

Task<ServiceResult<ConnectionCard>> CollectionsConnection::card(IdentityState identity) {
    SharedState state = state_;
    // Being signed out is not a failure here: the caller gets a card without input field or
    // actions.
    if (!identity.account_id()) co_return signed_out_card();
    auto listed = co_await list_collection_documents(state, identity);

    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description = fmt::format(
        "Import collections made for Nuvio or ARVIO (for example with ARVIO's Collection Studio). Each folder "
        "becomes a row. Sources this build can read: {}. Imports don't include playable media.",
        resolver_kinds(*state->capabilities));
    // Added before the listing result is looked at, so a card that reports a storage error still
    // offers the import field.
    card.fields.push_back(CardField{"input", "Collection URL or JSON", "",
                                    "https://\u2026/collections.json or paste JSON", false});
    if (!listed) {
        // The documents could not be read: the card says so instead of showing none (a card
        // that failed would not be shown at all).
        card.status = storage_error_for_user(std::move(listed.error())).message;
        co_return card;
    }
    const auto& documents = *listed;
    // Each document adds one status line, such as "Films (3 folders)", and the newline goes in
    // only between lines.
    for (const auto& document : documents) {
        if (!card.status.empty()) card.status += '\n';
        card.status += fmt::format("{} ({} folders)", document.title, folder_total(document));
        // A reload imports again from the stored source, and pasted text has none to read from, so
        // such a document can only be removed.
        if (document.source != kPastedSource)
            card.actions.push_back(CardAction{fmt::format("reload:{}", document.id),
                                              fmt::format("Reload {}", document.title), false});
        card.actions.push_back(CardAction{fmt::format("remove:{}", document.id),
                                          fmt::format("Remove {}", document.title), false});
    }
    if (documents.empty()) card.status = "No collections imported.";
    card.connected = !documents.empty();
    co_return card;
}

Task<ServiceResult<std::string>> CollectionsConnection::submit(IdentityState identity, FieldValues values) {
    SharedState state = state_;
    std::string input;
    // The first field named "input" counts; without one, `input` stays empty and gets the same
    // answer as blank text.
    for (auto& [key, value] : values) {
        if (key == "input") {
            input = std::move(value);
            break;
        }
    }
    // Blank input is a successful result with a message, not an error. Trimming serves only this
    // test; the import receives the text as it was entered.
    if (trim_unicode_white_space(input).empty()) co_return std::string("Nothing to import.");
    co_return co_await import_collection_document(state, identity, std::move(input));
}

Task<ServiceResult<std::string>> CollectionsConnection::action(IdentityState identity, std::string action_id) {
    SharedState state = state_;
    if (!identity.account_id()) co_return std::unexpected(make_request_error("Not signed in."));
    // "remove:12" splits into the verb "remove" and the id 12. The verb is not judged until the
    // document is found, so an unknown verb with an unknown id reports the missing collection.
    const std::size_t colon = action_id.find(':');
    if (colon == std::string::npos) co_return std::unexpected(make_request_error("Unknown action."));
    const std::string verb = action_id.substr(0, colon);
    const auto id = parse_signed_decimal(std::string_view(action_id).substr(colon + 1));
    if (!id) co_return std::unexpected(make_request_error("Unknown collection."));

    auto documents = co_await list_collection_documents(state, identity);
    if (!documents) co_return std::unexpected(storage_error_for_user(std::move(documents.error())));
    // Points into `documents`, which the frame holds across the awaits below. An id that is not in
    // the caller's own list never reaches the import or the removal.
    const CollectionDocument* document = nullptr;
    for (const auto& candidate : *documents)
        if (candidate.id == *id) document = &candidate;
    if (!document)
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That collection is gone."));

    if (verb == "reload") co_return co_await import_collection_document(state, identity, document->source);
    if (verb == "remove") {
        auto removed = co_await remove_collection_document(state, identity, document->id);
        if (!removed) co_return std::unexpected(storage_error_for_user(std::move(removed.error())));
        // The title comes from the list read before the removal, so it is still available once the
        // stored document is gone.
        co_return fmt::format("Removed {}.", document->title);
    }
    co_return std::unexpected(make_request_error("Unknown action."));
}

} // namespace nortavine::collections
