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

constexpr std::string_view kListSql = "SELECT id, source, title, json FROM documents ORDER BY id";
constexpr std::string_view kDeleteBySourceSql = "DELETE FROM documents WHERE source = ?1";
constexpr std::string_view kInsertSql =
    "INSERT INTO documents (source, title, json, imported_unix) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kDeleteByIdSql = "DELETE FROM documents WHERE id = ?1";

// What the network layer says when a reply passes the request's body cap.
const NetworkError kReplyTooLarge = NetworkError::unexpected("the reply is too large");

std::span<const std::string_view> migrations() { return kMigrations; }

std::filesystem::path database_path(const CollectionsState& state, const IdentityState& identity) {
    return account_database_path(state.location, identity);
}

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

    // The replacement of an address's earlier copy and the new row commit together, so a
    // failed insert keeps the earlier copy.
    auto store = [source, title, text = std::move(text)](Database& db) -> std::expected<void, StorageError> {
        auto transaction = db.transaction(TransactionMode::Immediate);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        if (source != kPastedSource) {
            auto remove = db.prepare(kDeleteBySourceSql);
            if (!remove) return std::unexpected(std::move(remove.error()));
            remove->bind(1, source);
            if (auto done = remove->run(); !done) return done;
        }
        auto insert = db.prepare(kInsertSql);
        if (!insert) return std::unexpected(std::move(insert.error()));
        insert->bind(1, source).bind(2, title).bind(3, text).bind(4, unix_now_seconds());
        if (auto done = insert->run(); !done) return done;
        return transaction->commit();
    };
    auto stored = co_await run_database_task(state->runtime, database_path(*state, identity), migrations(),
                                             std::move(store));
    if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));

    co_return fmt::format("Imported {}: {} folder(s) added as rows.", title, count);
}

Task<std::vector<CollectionDocument>> list_collection_documents(SharedState state, IdentityState identity) {
    if (!identity.account_id()) co_return std::vector<CollectionDocument>{};
    auto read = [](Database& db) -> std::expected<std::vector<CollectionDocument>, StorageError> {
        auto select = db.prepare(kListSql);
        if (!select) return std::unexpected(std::move(select.error()));
        std::vector<CollectionDocument> found;
        while (true) {
            auto row = select->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            // Stored texts are read again by the current rules; one that no longer reads is
            // left out.
            auto collections = read_collection_document(select->column_text(3));
            if (!collections) continue;
            found.push_back(CollectionDocument{select->column_int64(0), std::string(select->column_text(1)),
                                               std::string(select->column_text(2)), std::move(*collections)});
        }
        return found;
    };
    auto documents = co_await run_database_task(state->runtime, database_path(*state, identity), migrations(),
                                                std::move(read));
    if (!documents) co_return std::vector<CollectionDocument>{};
    co_return std::move(*documents);
}

Task<std::expected<void, StorageError>> remove_collection_document(SharedState state, IdentityState identity,
                                                                   std::int64_t id) {
    auto remove = [id](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kDeleteByIdSql);
        if (!statement) return std::unexpected(std::move(statement.error()));
        statement->bind(1, id);
        return statement->run();
    };
    co_return co_await run_database_task(state->runtime, database_path(*state, identity), migrations(),
                                         std::move(remove));
}

} // namespace nortavine::collections
