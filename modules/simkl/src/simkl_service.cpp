// The shared service object, its credential entries and the one place that talks HTTP.
#include "simkl_service.hpp"

#include <nlohmann/json.hpp>

#include "nortavine/network/address.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/system/credential_store.hpp"

#include <cstdlib>

namespace nortavine::simkl {

namespace {

// The blocking job itself did not run to its end, as opposed to store_failure, where it ran and
// the store was missing or refused.
ServiceError task_failure(const std::string& reason) {
    return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + reason);
}

ServiceError store_failure() {
    return make_service_error(ServiceErrorKind::Failed, std::string(credential_store_unavailable_text));
}

} // namespace

// Each address is resolved on its own, so one may be overridden while the other keeps its default.
Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& poster_address) {
    return Endpoints{service_address(api_address, kApiAddressVariable, kDefaultApiAddress),
                     service_address(poster_address, kPosterAddressVariable, kDefaultPosterAddress)};
}

// Names the credential entry and also serves as the key of the pending sign-ins, so both have the
// same scope: one account with one profile.
std::optional<std::string> simkl_token_entry(const IdentityState& identity) {
    const auto account = identity.account_id();
    if (!account) return std::nullopt;
    const auto profile = identity.profile_id();
    // An account without a chosen profile gets the last part "default", which keeps its token
    // apart from those of its profiles.
    return "simkl-token:" + fmt_account_id(*account) + ":" + (profile ? fmt_account_id(*profile) : "default");
}

SimklService::SimklService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, RuntimeHandle runtime,
                           SpawnFunction spawn, SignInClock clock, std::shared_ptr<CapabilityReader> capabilities)
    : endpoints_(std::move(endpoints)), credentials_(std::move(credentials)), runtime_(std::move(runtime)),
      spawn_(std::move(spawn)), clock_(std::move(clock)), capabilities_(std::move(capabilities)) {}

// The lock lets events from several threads report the same key: insert().second is true for just
// one of them. Keys are kept as long as the service lives, as nothing removes them.
bool SimklService::remember_marked(std::string key) {
    std::lock_guard lock(marked_mutex_);
    return marked_titles_.insert(std::move(key)).second;
}

// ---------------------------------------------------------------- credential entries

Task<std::optional<std::string>> load_simkl_secret(Service service, std::string name) {
    // The store is read in a blocking job, away from the coroutine's own thread. The lambda refers
    // to the parameters, which live in the frame of this coroutine while it waits for the job
    // below.
    auto work = [&service, &name]() -> std::optional<std::string> {
        CredentialStore* store = service->credentials().get();
        if (store == nullptr) return std::nullopt;
        auto read = store->read(name);
        if (!read) return std::nullopt;
        return std::move(*read);
    };
    // Two layers come back: the outer one tells whether the job ran, the inner one whether it
    // found a text. Callers see the same "none" for both.
    auto read = co_await service->runtime().run_blocking(std::move(work));
    if (!read) co_return std::nullopt;
    co_return std::move(*read);
}

Task<std::optional<std::string>> load_simkl_client_id(Service service) {
    std::string name(kClientIdEntry);
    co_return co_await load_simkl_secret(std::move(service), std::move(name));
}

Task<std::optional<std::string>> load_simkl_token(Service service, IdentityState identity) {
    auto entry = simkl_token_entry(identity);
    if (!entry) co_return std::nullopt;
    co_return co_await load_simkl_secret(std::move(service), std::move(*entry));
}

// Both reads are started together. For nobody signed in the token is none while the client ID is
// still loaded, which lets the card tell "not set up" from "not signed in".
Task<SimklKeys> load_simkl_keys(Service service, IdentityState identity) {
    auto [client_id, token] =
        co_await gather_all(load_simkl_client_id(service), load_simkl_token(service, std::move(identity)));
    co_return SimklKeys{std::move(client_id), std::move(token)};
}

Task<ServiceResult<void>> write_simkl_secret(Service service, std::string name, std::string value) {
    // A missing store and a failed write both give false and so end as the same store error.
    auto work = [&service, &name, &value]() -> bool {
        CredentialStore* store = service->credentials().get();
        return store != nullptr && store->write(name, value).has_value();
    };
    auto written = co_await service->runtime().run_blocking(std::move(work));
    if (!written) co_return std::unexpected(task_failure(written.error()));
    if (!*written) co_return std::unexpected(store_failure());
    co_return ServiceResult<void>{};
}

// Differs from write_simkl_secret in that it looks at the pending sign-in first, so a token that
// arrives after a cancel is dropped.
Task<ServiceResult<bool>> write_simkl_sign_in(Service service, std::string name, std::string token,
                                              PendingSignIn sign_in) {
    using Written = std::optional<bool>;
    auto work = [&service, &name, &token, &sign_in]() -> Written {
        // Checked inside the job, not before it is queued, so that a cancel made while the job
        // waited for its turn still counts. An absent entry compares unequal as well.
        if (service->pending_sign_ins().get(name) != sign_in) return std::nullopt;
        CredentialStore* store = service->credentials().get();
        return store != nullptr && store->write(name, token).has_value();
    };
    auto written = co_await service->runtime().run_blocking(std::move(work));
    if (!written) co_return std::unexpected(task_failure(written.error()));
    // The job has three answers: none when the sign-in no longer counts, which is not an error;
    // false when the store is missing or failed; true when the token was written.
    if (!*written) co_return false;
    if (!**written) co_return std::unexpected(store_failure());
    co_return true;
}

// Used for both a scope's token and the shared client ID; the caller checks whether the user may
// remove the entry.
Task<ServiceResult<void>> delete_simkl_secret(Service service, std::string name) {
    auto work = [&service, &name]() -> bool {
        CredentialStore* store = service->credentials().get();
        return store != nullptr && store->remove(name).has_value();
    };
    auto removed = co_await service->runtime().run_blocking(std::move(work));
    if (!removed) co_return std::unexpected(task_failure(removed.error()));
    if (!*removed) co_return std::unexpected(store_failure());
    co_return ServiceResult<void>{};
}

// ---------------------------------------------------------------- requests

Headers simkl_headers(const std::string& client_id, const std::string* token) {
    Headers headers;
    headers.emplace_back("simkl-api-key", client_id);
    // The sign-in requests pass no token, as they are made to get one; the lists and reports pass
    // both headers.
    if (token != nullptr) headers.emplace_back("Authorization", "Bearer " + *token);
    return headers;
}

namespace {

// Limits on what is accepted from Simkl, so that an oversized reply cannot fill the memory. A list
// may have 10,000 titles and a size of 33,554,432 (32 * 1024 * 1024); an answer gets only 262,144
// (256 * 1024).
constexpr JsonReplyBounds kTitlesReply{kListMostTitles, std::size_t{32} * 1024 * 1024, "a Simkl list"};
constexpr JsonReplyBounds kAnswerReply{1'000, std::size_t{256} * 1024, "a Simkl answer"};

} // namespace

Task<std::expected<nlohmann::json, ServiceError>> simkl_get(Service service, std::string path, Headers headers,
                                                            SimklReply kind) {
    // The base has no trailing '/', so `path` must begin with one. It must also be encoded
    // already, as it is appended unchanged.
    std::string address = service->endpoints().api_base + path;
    const JsonReplyBounds bounds = kind == SimklReply::Titles ? kTitlesReply : kAnswerReply;
    auto reply = co_await fetch_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), bounds);
    if (!reply) co_return std::unexpected(service_error_from_network(std::move(reply.error())));
    co_return std::move(*reply);
}

// Has no reply kind to choose: what comes back from a post is always read within the small bounds
// of an answer.
Task<std::expected<nlohmann::json, ServiceError>> simkl_post(Service service, std::string path, Headers headers,
                                                             nlohmann::json body) {
    std::string address = service->endpoints().api_base + path;
    auto reply = co_await post_json_with_headers<nlohmann::json>(std::move(address), std::move(headers),
                                                                 std::move(body), kAnswerReply);
    if (!reply) co_return std::unexpected(service_error_from_network(std::move(reply.error())));
    co_return std::move(*reply);
}

} // namespace nortavine::simkl
