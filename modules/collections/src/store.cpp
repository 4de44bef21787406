#include "store.hpp"

#include "text.hpp"

#include "nortavine/text/unicode.hpp"

#include "nortavine/network/http.hpp"

#include <fmt/format.h>

#include <array>
#include <span>
#include <utility>

namespace nortavine::collections {
namespace {

constexpr std::array<std::string_view, 1> kMigrations{
    "-- Imported collection documents of this account. source is the URL, or\n"
    "-- 'pasted' for JSON pasted directly.\n"
    "CREATE TABLE documents (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    source TEXT NOT NULL,\n"
    "    title TEXT NOT NULL,\n"
    "    json TEXT NOT NULL,\n"
    "    imported_unix INTEGER NOT NULL\n"
    ");\n",
};

// The rows without their texts; a text is read only for a row that is not cached yet.
constexpr std::string_view kListSql = "SELECT id, source, title, imported_unix FROM documents ORDER BY id";
constexpr std::string_view kTextSql = "SELECT json FROM documents WHERE id = ?1";
constexpr std::string_view kIdsBySourceSql = "SELECT id FROM documents WHERE source = ?1";
constexpr std::string_view kDeleteBySourceSql = "DELETE FROM documents WHERE source = ?1";
constexpr std::string_view kInsertSql =
    "INSERT INTO documents (source, title, json, imported_unix) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kDeleteByIdSql = "DELETE FROM documents WHERE id = ?1";

// What the network layer says when a reply passes the request's body cap.
const NetworkError kReplyTooLarge = NetworkError::unexpected("the reply is too large");

// The new row of an import and the rows it replaced.
struct StoredImport {
    std::int64_t id = 0;
    std::int64_t imported_unix = 0;
    std::vector<std::int64_t> replaced;
};

// One GET of the document, read no further than the document size limit. The text is the
// body decoded as UTF-8 with replacement characters.
Task<ServiceResult<std::string>> fetch_document(std::string address) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(service_error_from_network(std::move(client.error())));
    std::shared_ptr<HttpClient> held = std::move(*client);

    HttpRequest request;
    request.url = std::move(address);
    // A longer body can only be refused, so the transfer stops as soon as it passes the limit.
    request.max_reply_bytes = kMaxDocumentBytes;
    auto response = co_await held->send(std::move(request));
    if (!response) {
        if (response.error() == kReplyTooLarge) co_return std::unexpected(make_request_error(std::string(kTooLargeMessage)));
        co_return std::unexpected(service_error_from_network(std::move(response.error())));
    }
    if (response->status < 200 || response->status > 299)
        co_return std::unexpected(service_error_from_network(NetworkError::status(response->status)));
    co_return decode_utf8_lossy(std::move(response->body));
}

std::string joined_titles(const std::vector<ImportedCollection>& collections) {
    std::string title;
    for (const auto& collection : collections) {
        if (!title.empty()) title += ", ";
        title += collection.title;
    }
    return title;
}

std::size_t folder_count(const std::vector<ImportedCollection>& collections) {
    std::size_t count = 0;
    for (const auto& collection : collections) count += collection.folders.size();
    return count;
}

} // namespace

Task<ServiceResult<std::string>> import_collection_document(SharedState state, IdentityState identity,
                                                            std::string input) {
    if (!identity.account_id()) co_return std::unexpected(make_request_error("Sign in to import collections."));

    const std::string_view trimmed = trim_unicode_white_space(input);
    std::string source;
    std::string text;
    if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
        source = std::string(trimmed);
        auto body = co_await fetch_document(source);
        if (!body) co_return std::unexpected(std::move(body.error()));
        text = std::move(*body);
    } else if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
        source = std::string(kPastedSource);
        text = std::string(trimmed);
    } else {
        co_return std::unexpected(make_request_error("Paste a collection JSON document or its https:// address."));
    }

    auto collections = read_collection_document(text);
    if (!collections) co_return std::unexpected(make_request_error(std::move(collections.error())));
    std::string title = joined_titles(*collections);
    const std::size_t count = folder_count(*collections);
    const std::size_t text_bytes = text.size();

    // The replacement of an address's earlier copy and the new row commit together, so a
    // failed insert keeps the earlier copy.
    auto store = [source, title, text = std::move(text)](Database& db) -> std::expected<StoredImport, StorageError> {
        auto transaction = db.transaction(TransactionMode::Immediate);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        StoredImport stored;
        if (source != kPastedSource) {
            auto earlier = db.prepare(kIdsBySourceSql);
            if (!earlier) return std::unexpected(std::move(earlier.error()));
            earlier->bind(1, source);
            while (true) {
                auto row = earlier->step();
                if (!row) return std::unexpected(std::move(row.error()));
                if (!*row) break;
                stored.replaced.push_back(earlier->column_int64(0));
            }
            auto remove = db.prepare(kDeleteBySourceSql);
            if (!remove) return std::unexpected(std::move(remove.error()));
            remove->bind(1, source);
            if (auto done = remove->run(); !done) return std::unexpected(std::move(done.error()));
        }
        stored.imported_unix = static_cast<std::int64_t>(unix_now_seconds());
        auto insert = db.prepare(kInsertSql);
        if (!insert) return std::unexpected(std::move(insert.error()));
        insert->bind(1, source).bind(2, title).bind(3, text).bind(4, stored.imported_unix);
        if (auto done = insert->run(); !done) return std::unexpected(std::move(done.error()));
        stored.id = db.last_insert_rowid();
        if (auto done = transaction->commit(); !done) return std::unexpected(std::move(done.error()));
        return stored;
    };
    const std::filesystem::path path = state->store.identity_path(identity);
    auto stored = co_await state->store.at(path, std::move(store));
    if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));

    // The new row is known already, read as it was just now; the replaced ones are gone.
    const std::string database = path.string();
    state->documents->forget(database, stored->replaced);
    RowStamp stamp{source, title, stored->imported_unix};
    auto reading = std::make_shared<const std::vector<ImportedCollection>>(std::move(*collections));
    state->documents->keep(database, stored->id, std::move(stamp), std::move(reading), text_bytes);

    co_return fmt::format("Imported {}: {} folder(s) added as rows.", title, count);
}

Task<std::expected<std::vector<CollectionDocument>, StorageError>> list_collection_documents(SharedState state,
                                                                                            IdentityState identity) {
    using Result = std::expected<std::vector<CollectionDocument>, StorageError>;
    if (!identity.account_id()) co_return Result{};
    const std::filesystem::path path = state->store.identity_path(identity);
    std::shared_ptr<DocumentCache> cache = state->documents;
    auto read = [cache, database = path.string()](Database& db) -> Result {
        // One read transaction, so the rows and their texts come from the same state.
        auto transaction = db.transaction(TransactionMode::Deferred);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        auto select = db.prepare(kListSql);
        if (!select) return std::unexpected(std::move(select.error()));
        auto text = db.prepare(kTextSql);
        if (!text) return std::unexpected(std::move(text.error()));
        std::vector<CollectionDocument> found;
        std::vector<std::int64_t> ids;
        while (true) {
            auto row = select->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            const std::int64_t id = select->column_int64(0);
            RowStamp stamp{std::string(select->column_text(1)), std::string(select->column_text(2)),
                           select->column_int64(3)};
            ids.push_back(id);
            ReadCollections collections;
            if (auto kept = cache->find(database, id, stamp)) {
                collections = std::move(*kept);
            } else {
                // Stored texts are read by the current rules; one that no longer reads is
                // left out.
                text->reset();
                text->bind(1, id);
                auto stored = text->step();
                if (!stored) return std::unexpected(std::move(stored.error()));
                if (!*stored) continue;
                collections = cache->read(database, id, stamp, text->column_text(0));
            }
            if (!collections) continue;
            found.push_back(CollectionDocument{id, std::move(stamp.source), std::move(stamp.title),
                                               std::move(collections)});
        }
        cache->keep_only(database, ids);
        return found;
    };
    co_return co_await state->store.at(path, std::move(read));
}

Task<std::expected<void, StorageError>> remove_collection_document(SharedState state, IdentityState identity,
                                                                   std::int64_t id) {
    auto remove = [id](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kDeleteByIdSql);
        if (!statement) return std::unexpected(std::move(statement.error()));
        statement->bind(1, id);
        return statement->run();
    };
    const std::filesystem::path path = state->store.identity_path(identity);
    auto removed = co_await state->store.at(path, std::move(remove));
    if (removed) {
        const std::int64_t gone[] = {id};
        state->documents->forget(path.string(), gone);
    }
    co_return removed;
}

SharedState make_collections_state(RuntimeHandle runtime, StorageLocation location,
                                   std::shared_ptr<CapabilityReader> capabilities) {
    return std::make_shared<const CollectionsState>(
        CollectionsState{ModuleStore(std::move(runtime), std::move(location), kMigrations), std::move(capabilities),
                         std::make_shared<DocumentCache>()});
}

} // namespace nortavine::collections
