/*
 * Starts the trakt module in a real host for the tests, with fakes for credentials, accounts and
 * clock, and turns JSON and tokens into values that are easy to compare. Calls go through the
 * services that the host hands out by key, and run() puts a task on the host's runtime and blocks
 * until it ends. The test and the module share one credential store, so saved keys and tokens need
 * no further step to reach the module.
 */
#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/trakt.hpp"
#include "nortavine/runtime/wait.hpp"

#include "hosted_module.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace nortavine::trakt_testing {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- JSON

Json json_of(std::string_view text) {
    auto value = trakt::parse_json_text(text);
    if (!value) throw std::runtime_error("the test's JSON does not read");
    return std::move(*value);
}

// Two texts that differ only in spacing or key order come out equal, while two unreadable texts
// also compare equal, as the same marker.
std::string canonical_json(std::string_view text) {
    auto value = trakt::parse_json_text(text);
    return value ? value->dump() : std::string("<not JSON>");
}

std::string json_at(std::string_view text, std::string_view pointer) {
    auto value = trakt::parse_json_text(text);
    if (!value) return {};
    const Json::json_pointer at{std::string(pointer)};
    // contains() is asked first because operator[] on a value that can change would add a null at
    // a missing path. A null that is really there gives "null" and not an empty text.
    return value->contains(at) ? (*value)[at].dump() : std::string();
}

std::string poster(std::string_view imdb) {
    return std::string(kPosters) + "/poster/small/" + std::string(imdb) + "/img";
}

// ---------------------------------------------------------------- Harness

Harness::Harness(const FakeTrakt& trakt) {
    LinkedModules modules;
    TraktOptions options;
    // Only the address is taken, so the server has to be up before the harness is built.
    options.api_address = trakt.address();
    options.poster_address = std::string(kPosters);
    options.clock = clock->clock();
    modules.emplace_back("trakt", new_trakt_module(credentials, std::move(options)));
    modules.emplace_back("accounts", testing_support::accounts_module(accounts));
    hosted_ = std::make_unique<testing_support::HostedModule>("trakt", std::move(modules), "nortavine-trakt");
    // The connection card and the event hook are one object. The cast gives tests the concrete
    // type, which the service interface does not show.
    service_ = std::dynamic_pointer_cast<trakt::TraktService>(connection());
    if (!service_) throw std::runtime_error("the Trakt card is not the module's service");
}

Harness::~Harness() {
    // The harness lets go of its share of the service first, so that it holds no part of the
    // module while the host shuts down.
    service_.reset();
    hosted_.reset();
}

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return hosted_->service<CatalogSourceService>("CatalogSourceTrakt@1");
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return hosted_->service<CollectionResolverService>("CollectionResolverTrakt@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const {
    return hosted_->service<ConnectionService>("ConnectionTrakt@1");
}
bool Harness::provides(std::string_view key) const { return hosted_->provides(key); }
EventBus& Harness::bus() const { return hosted_->bus(); }

RuntimeHandle Harness::runtime() const { return hosted_->runtime(); }

namespace {
// Both arguments are taken by value, so they live in the coroutine's frame for as long as the task
// runs on the runtime.
Task<void> deliver(Task<std::optional<Tokens>> task, std::shared_ptr<std::promise<std::optional<Tokens>>> slot) {
    slot->set_value(co_await std::move(task));
}
} // namespace

// The promise is shared between the caller and the running task, so it stays alive whichever of
// them ends first.
std::shared_ptr<std::promise<std::optional<Tokens>>> Harness::start(Task<std::optional<Tokens>> task) {
    auto slot = std::make_shared<std::promise<std::optional<Tokens>>>();
    hosted_->runtime().spawn(deliver(std::move(task), slot));
    return slot;
}

ServiceResult<ConnectionCard> Harness::card(IdentityState who) { return run(connection()->card(std::move(who))); }
ServiceResult<std::string> Harness::action(IdentityState who, std::string id) {
    return run(connection()->action(std::move(who), std::move(id)));
}
void Harness::save_keys(Client client) { (void)credentials->write("trakt-client", trakt::client_text(client)); }
// `who` must be a scope that has a token entry, because the name of the entry is dereferenced
// directly.
void Harness::save_tokens(const IdentityState& who, const Tokens& tokens) {
    (void)credentials->write(*trakt::trakt_token_entry(who), trakt::tokens_text(tokens));
}
std::optional<Tokens> Harness::stored_tokens(const IdentityState& who) {
    auto text = credentials->peek(*trakt::trakt_token_entry(who));
    if (!text) return std::nullopt;
    return trakt::tokens_from_text(*text);
}

Tokens tokens_expiring_in(std::chrono::seconds left, std::optional<std::int64_t> lifetime, std::string access,
                          std::string username) {
    // The expiry is an absolute time in Unix seconds: 20h gives now + 72,000. The lifetime is
    // stored beside it and does not change it.
    return Tokens{std::move(access), "refresh-1", trakt::unix_now() + left.count(), std::move(username), lifetime};
}

// `done` is asked at least once, even with a limit of zero, and then about every 2 ms. The steady
// clock keeps the limit right when the wall clock is set.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace nortavine::trakt_testing
