/*
 * Starts the plex module in a real host for the tests and wraps its services in calls that wait
 * for a result. A Harness takes the address of a scripted Plex, gives the module a test clock and,
 * if wanted, a credential store that the test can also reach, and then looks up each service by
 * its capability key. Tasks run on the host's runtime while the test thread blocks in run(). The
 * free functions supply fixed accounts, stored sessions and references that agree with one
 * another.
 */
#include "test_support.hpp"

#include "nortavine/host/host.hpp"
#include "nortavine/modules/plex.hpp"

#include "hosted_module.hpp"
#include "plex_client.hpp"



#include <stdexcept>
#include <thread>

namespace nortavine::plex_testing {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- scopes

AccountId account_a() { return AccountId{0x0123456789abcdefULL, 0x1111}; }
AccountId account_b() { return AccountId{0x2222, 0x3333}; }
IdentityState account_scope() { return IdentityState::account(account_a()); }
IdentityState profile_scope(std::uint64_t low) { return IdentityState::profile(account_a(), ProfileId{0x9, low}); }
IdentityState other_account() { return IdentityState::account(account_b()); }

std::string session_entry() { return "plex:" + fmt_account_id(account_a()); }

// The values are pasted in without escaping, so they must not contain quotes or backslashes. No
// server_id is written, so the module derives the server's key from the address, which is what
// reference_to relies on.
std::string session_text(const std::string& server, std::string_view name, std::string_view server_token) {
    return "{\"token\":\"account-token-1\",\"server_name\":\"" + std::string(name) + "\",\"server\":\"" + server +
           "\",\"server_token\":\"" + std::string(server_token) + "\"}";
}

std::string reference_to(const std::string& server, std::string_view path) {
    return "plex://" + plex::plex_server_key(server) + std::string(path);
}

std::expected<std::string, std::string> fetch(const Harness& harness, std::string address) {
    return testing_support::fetch_text(harness.runtime(), std::move(address));
}

MediaRef movie(std::string imdb, std::string title) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(title), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}

MediaRef series(std::string imdb, std::string title) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(title), std::nullopt, std::nullopt,
                    MediaKind::Series};
}

// ---------------------------------------------------------------- Harness

Harness::Harness(const testing_support::ScriptedServer& plex, bool with_store) : Harness(plex.address(), with_store) {}

Harness::Harness(std::string account_address, bool with_store) {
    LinkedModules modules;
    PlexOptions options;
    options.account_address = std::move(account_address);
    options.clock = time.clock();
    std::shared_ptr<CredentialStore> store;
    // Without a store the module receives a null pointer. With one, it shares the object in
    // credentials, so a test can inspect or change it while the module runs.
    if (with_store) store = credentials;
    modules.emplace_back("plex", new_plex_module(std::move(store), std::move(options)));
    hosted_ = std::make_unique<testing_support::HostedModule>("plex", std::move(modules), "nortavine-plex");
}

// The host goes first, while the store and the clock that the module uses still exist.
Harness::~Harness() { hosted_.reset(); }

bool Harness::provides(std::string_view key) const { return hosted_->provides(key); }

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return hosted_->service<CatalogSourceService>("CatalogSourcePlex@1");
}
std::shared_ptr<SourceProviderService> Harness::sources() const {
    return hosted_->service<SourceProviderService>("SourceProviderPlex@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const {
    return hosted_->service<ConnectionService>("ConnectionPlex@1");
}

std::shared_ptr<AddressAccessService> Harness::access() const {
    return hosted_->service<AddressAccessService>("AddressAccessPlex@1");
}

ServiceResult<std::string> Harness::resolve(const IdentityState& identity, std::string reference) {
    return run(access()->resolve(identity, std::move(reference)));
}

void Harness::publish(const HostEvent& event) const { hosted_->publish(event); }

RuntimeHandle Harness::runtime() const { return hosted_->runtime(); }

ConnectionCard Harness::card(const IdentityState& identity) {
    auto card = run(connection()->card(identity));
    // A failed card is thrown rather than returned, so a test stops with the service's own
    // message, also from within card_becomes.
    if (!card) throw std::runtime_error("the card failed: " + card.error().message);
    return *card;
}

ServiceResult<std::string> Harness::act(const IdentityState& identity, std::string action) {
    return run(connection()->action(identity, std::move(action)));
}

bool Harness::card_becomes(const IdentityState& identity, const std::function<bool(const ConnectionCard&)>& ready,
                           std::chrono::milliseconds limit) {
    // The limit runs on the real steady clock, not on the clock the test moves. The time is
    // checked before each look, so a limit of zero answers false without reading the card.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (ready(card(identity))) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

} // namespace nortavine::plex_testing
