/*
 * Builds the fixture for the media-server tests: fixed identities and form values, and a Harness
 * that starts the module in a host and talks to it through the services looked up there. The
 * constructor gives the module the same credential store that env(), store_session and stored use,
 * so a test can plant or read a session beside the running module. Calls such as card, submit and
 * resolve look up a service, start its task and block in run until the result is there.
 */
#include "test_support.hpp"

#include "nortavine/host/host.hpp"
#include "nortavine/modules/media_server.hpp"

#include "hosted_module.hpp"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace nortavine::media_server_testing {

// ---------------------------------------------------------------- identities

AccountId first_account() { return AccountId{0x1111, 0x2222}; }
AccountId second_account() { return AccountId{0x3333, 0x4444}; }
IdentityState first() { return IdentityState::account(first_account()); }
// Shares its account with first(), so tests can set a profile against its own account; a different
// n gives another profile of that account.
IdentityState first_profile(std::uint64_t n) { return IdentityState::profile(first_account(), ProfileId{0x77, n}); }
IdentityState second() { return IdentityState::account(second_account()); }

Session session_for(std::string server) {
    return Session{std::move(server), std::string(kUserId), "Anna", std::string(kToken), "Home"};
}

FieldValues form(std::string server, std::string username, std::string password) {
    FieldValues values;
    values.emplace_back("server", std::move(server));
    values.emplace_back("username", std::move(username));
    values.emplace_back("password", std::move(password));
    return values;
}

// Malformed JSON text throws from parse, so a mistyped fixture does not pass for an item without a
// reference, which would be an empty optional.
std::optional<MediaRef> item_ref_of(const std::string& server, std::string_view item) {
    return media_server::item_ref(server, nlohmann::json::parse(item));
}

// ---------------------------------------------------------------- Harness

Harness::Harness() {
    // The store already exists here, because its default member initializer runs before this body;
    // Harness keeps its own pointer to it.
    LinkedModules modules;
    modules.emplace_back("media-server", new_media_server_module(credentials));
    hosted_ = std::make_unique<testing_support::HostedModule>("media-server", std::move(modules),
                                                              "nortavine-media-server");
}

// Defined here because the header only forward-declares HostedModule, and deleting it through
// unique_ptr needs the complete type. The host goes first, while Harness still holds the
// credential store.
Harness::~Harness() { hosted_.reset(); }

namespace {
template <class I>
std::shared_ptr<I> lookup(const testing_support::HostedModule& hosted, std::string_view key) {
    // A missing service throws, so callers can use the returned pointer without a null check.
    auto found = hosted.service<I>(key);
    if (!found) throw std::runtime_error("not provided");
    return found;
}
} // namespace

std::shared_ptr<ConnectionService> Harness::connection() const {
    return lookup<ConnectionService>(*hosted_, "ConnectionJellyfin@1");
}
std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return lookup<CatalogSourceService>(*hosted_, "CatalogSourceJellyfin@1");
}
std::shared_ptr<SourceProviderService> Harness::sources() const {
    return lookup<SourceProviderService>(*hosted_, "SourceProviderJellyfin@1");
}

std::shared_ptr<AddressAccessService> Harness::access() const {
    return lookup<AddressAccessService>(*hosted_, "AddressAccessJellyfin@1");
}

ServiceResult<std::string> Harness::resolve(const IdentityState& identity, std::string reference) const {
    // The pointer from access() is a temporary that lives until the end of this full expression,
    // so the service stays alive while run waits for its task. The shorthands over connection()
    // rely on the same.
    return run(access()->resolve(identity, std::move(reference)));
}

std::expected<std::string, std::string> Harness::fetch(std::string address) const {
    return testing_support::fetch_text(runtime(), std::move(address));
}

void Harness::publish(const HostEvent& event) const { hosted_->publish(event); }

media_server::Env Harness::env() const { return media_server::Env{credentials, hosted_->runtime()}; }

// Entry name and text come from the module's own functions, so the planted session has the form
// the module uses. The write's result is dropped; stored() shows what the store really holds.
void Harness::store_session(const AccountId& account, const Session& session) const {
    (void)credentials->write(media_server::session_entry_name(account), media_server::session_json(session));
}

std::optional<std::string> Harness::stored(std::string_view entry) const { return credentials->peek(entry); }

RuntimeHandle Harness::runtime() const { return hosted_->runtime(); }

ServiceResult<ConnectionCard> Harness::card(const IdentityState& identity) const {
    return run(connection()->card(identity));
}
ServiceResult<std::string> Harness::submit(const IdentityState& identity, FieldValues values) const {
    return run(connection()->submit(identity, std::move(values)));
}
ServiceResult<std::string> Harness::action(const IdentityState& identity, std::string id) const {
    return run(connection()->action(identity, std::move(id)));
}

} // namespace nortavine::media_server_testing
