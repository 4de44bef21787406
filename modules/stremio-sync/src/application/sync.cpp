#include "application/sync.hpp"

#include "nortavine/addons/address.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace nortavine::stremio_sync {

namespace {

constexpr log::Logger kLog("stremio-sync");

using Addresses = std::set<std::string, std::less<>>;

std::string_view target_text(Target target) { return target == Target::Catalog ? kTargetCatalog : kTargetSource; }

ServiceError sign_in_first() { return make_request_error(std::string(kSignInFirstText)); }

// One of the two local add-on lists, as the sync uses it.
class TargetList {
public:
    virtual ~TargetList() = default;
    // The addresses listed; none when the list could not be read.
    virtual Task<std::optional<Addresses>> installed(IdentityState identity) = 0;
    virtual Task<bool> add(IdentityState identity, std::string address) = 0;
    virtual Task<bool> remove(IdentityState identity, std::string address) = 0;
};

class CatalogList final : public TargetList {
public:
    explicit CatalogList(std::shared_ptr<CatalogAddonsService> service) : service_(std::move(service)) {}
    Task<std::optional<Addresses>> installed(IdentityState identity) override {
        auto listed = co_await service_->list_catalog_addons(std::move(identity));
        if (!listed) co_return std::nullopt;
        Addresses addresses;
        for (auto& addon : *listed) addresses.insert(std::move(addon.url));
        co_return addresses;
    }
    Task<bool> add(IdentityState identity, std::string address) override {
        auto added = co_await service_->add_catalog_addon(std::move(identity), std::move(address));
        co_return added.has_value();
    }
    Task<bool> remove(IdentityState identity, std::string address) override {
        auto removed = co_await service_->remove_catalog_addon(std::move(identity), std::move(address));
        co_return removed.has_value();
    }

private:
    std::shared_ptr<CatalogAddonsService> service_;
};

class SourceList final : public TargetList {
public:
    explicit SourceList(std::shared_ptr<SourceAddonsService> service) : service_(std::move(service)) {}
    Task<std::optional<Addresses>> installed(IdentityState identity) override {
        auto listed = co_await service_->list_source_addons(std::move(identity));
        Addresses addresses;
        if (listed.is_empty()) co_return addresses;
        if (!listed.is_ready()) co_return std::nullopt;
        for (auto& addon : listed.value()) addresses.insert(std::move(addon.url));
        co_return addresses;
    }
    Task<bool> add(IdentityState identity, std::string address) override {
        auto added = co_await service_->add_source_addon(std::move(identity), std::move(address));
        co_return added.has_value();
    }
    Task<bool> remove(IdentityState identity, std::string address) override {
        auto removed = co_await service_->remove_source_addon(std::move(identity), std::move(address));
        co_return removed.has_value();
    }

private:
    std::shared_ptr<SourceAddonsService> service_;
};

// The list's service as the registry has it now; none when nobody provides it.
std::unique_ptr<TargetList> find_target(const CapabilityReader& capabilities, Target target) {
    if (target == Target::Catalog) {
        auto service = require_service(capabilities, capability_catalog_addons());
        if (!service) return nullptr;
        return std::make_unique<CatalogList>(std::move(*service));
    }
    auto service = require_service(capabilities, capability_source_addons());
    if (!service) return nullptr;
    return std::make_unique<SourceList>(std::move(*service));
}

struct Run {
    const Collection& collection;
    const SyncedSet& synced;
    SyncedSet kept;
    SyncReport report;
};

// One list's pass. The calls are made one after the other, in the account's order, so the
// add-ons land in the list in that order and each decision sees the one before it done.
Task<void> run_pass(TargetList& list, IdentityState identity, Target target, Run& run) {
    const std::string text(target_text(target));
    // Taken once, before any add of this pass.
    const std::optional<Addresses> listed = co_await list.installed(identity);
    if (!listed) {
        // A list that cannot be read is left alone: nothing added or removed, and its records
        // stay as they were, so an add-on installed by hand is never taken for a synced one.
        for (const auto& pair : run.synced)
            if (pair.target == text) run.kept.insert(pair);
        co_return;
    }
    const Addresses& installed = *listed;
    for (const auto& descriptor : run.collection.addons) {
        const auto targets = addon_targets(descriptor);
        if (std::find(targets.begin(), targets.end(), target) == targets.end()) continue;
        auto address = normalize_addon_url(descriptor.transport_url);
        if (!address) {
            ++run.report.skipped;
            continue;
        }
        if (installed.contains(*address)) {
            // Installed by an earlier sync: kept. Installed by hand: left to the user.
            if (synced_contains(run.synced, *address, text)) {
                run.kept.insert(SyncedPair{*address, text});
            } else {
                ++run.report.skipped;
                ++run.report.already_installed;
            }
            continue;
        }
        std::string added_address = *address;
        const bool added = co_await list.add(identity, std::move(added_address));
        if (!added) {
            ++run.report.skipped;
            continue;
        }
        ++(target == Target::Catalog ? run.report.catalog_added : run.report.source_added);
        run.kept.insert(SyncedPair{std::move(*address), text});
    }
    for (const auto& pair : run.synced) {
        if (pair.target != text || run.kept.contains(pair)) continue;
        // A failed removal is not tried again: the add-on becomes the user's own.
        std::string removed_address = pair.url;
        const bool removed = co_await list.remove(identity, std::move(removed_address));
        if (removed) ++run.report.removed;
    }
}

bool offers(const Manifest& manifest, std::string_view resource) {
    return manifest_supports(manifest, resource, "movie", "tt") || manifest_supports(manifest, resource, "series", "tt");
}

} // namespace

std::vector<Target> addon_targets(const Descriptor& descriptor) {
    const auto manifest = read_descriptor_manifest(descriptor);
    if (!manifest) return {Target::Catalog, Target::Source};
    std::vector<Target> targets;
    const bool catalog =
        std::any_of(manifest->catalogs.begin(), manifest->catalogs.end(),
                    [](const ManifestCatalog& c) { return c.type == "movie" || c.type == "series"; }) ||
        offers(*manifest, "meta");
    if (catalog) targets.push_back(Target::Catalog);
    if (offers(*manifest, "stream") || offers(*manifest, "subtitles")) targets.push_back(Target::Source);
    return targets;
}

Task<ServiceOutcome<LinkStatus>> link_status(State state, IdentityState identity) {
    const auto account = identity.account_id();
    if (!account) co_return ServiceOutcome<LinkStatus>::signed_out();
    auto status = co_await state->links.read_link_status(state->links.database_path(*account));
    if (!status) co_return std::move(status.error());
    co_return std::move(*status);
}

Task<ServiceResult<LinkStatus>> link_account(State state, IdentityState identity, std::string email,
                                             std::string password) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(sign_in_first());
    const auto path = state->links.database_path(*account);
    const std::string trimmed(trim_unicode_white_space(email));
    if (trimmed.empty() || password.empty())
        co_return std::unexpected(make_request_error(std::string(kEnterCredentialsText)));

    // The password goes out in this one request and is kept nowhere.
    std::string body = login_body(trimmed, password);
    std::string method = "login";
    auto reply = co_await post_account_api(state->api_base, std::move(method), std::move(body));
    if (!reply) co_return std::unexpected(service_error_from_api(reply.error()));
    auto login = login_reply(*reply);
    if (!login) co_return std::unexpected(service_error_from_api(login.error(), password));

    auto written = co_await state->links.write_session(*account, std::move(login->auth_key));
    if (!written) co_return std::unexpected(credential_failure_for_user(written.error()));

    std::string remembered = login->email.empty() ? trimmed : std::move(login->email);
    auto saved = co_await state->links.save_link(path, std::move(remembered));
    if (!saved) co_return std::unexpected(storage_error_for_user(std::move(saved.error())));
    co_return co_await state->links.read_link_status(path);
}

Task<ServiceResult<void>> unlink_account(State state, IdentityState identity) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(sign_in_first());
    const auto path = state->links.database_path(*account);
    auto session = co_await state->links.read_session(*account);
    if (!session) co_return std::unexpected(credential_failure_for_user(session.error()));
    if (*session) {
        // Whatever the service answers, the link goes: the reply is not even read.
        std::string body = logout_body(**session);
        std::string method = "logout";
        (void)co_await post_account_api(state->api_base, std::move(method), std::move(body));
    }
    co_return co_await state->links.forget_link(path, *account);
}

bool BusyAccounts::claim(AccountId account) {
    const std::lock_guard lock(mutex_);
    return busy_.insert(account).second;
}

void BusyAccounts::release(AccountId account) {
    const std::lock_guard lock(mutex_);
    busy_.erase(account);
}

namespace {

// The account's place in the busy set, given back on every way out.
class SyncClaim {
public:
    SyncClaim(std::shared_ptr<BusyAccounts> busy, AccountId account)
        : busy_(std::move(busy)), account_(account), held_(busy_->claim(account)) {}
    SyncClaim(const SyncClaim&) = delete;
    SyncClaim& operator=(const SyncClaim&) = delete;
    ~SyncClaim() {
        if (held_) busy_->release(account_);
    }
    bool held() const { return held_; }

private:
    std::shared_ptr<BusyAccounts> busy_;
    AccountId account_;
    bool held_;
};

// One sync of a signed-in account; the caller holds the account's claim.
Task<ServiceResult<SyncReport>> run_sync(State state, IdentityState identity, AccountId account) {
    const auto path = state->links.database_path(account);
    auto session = co_await state->links.read_session(account);
    if (!session) co_return std::unexpected(credential_failure_for_user(session.error()));
    if (!*session) co_return std::unexpected(make_request_error(std::string(kLinkFirstText)));
    const std::string key = std::move(**session);

    std::string body = collection_body(key);
    std::string method = "addonCollectionGet";
    auto reply = co_await post_account_api(state->api_base, std::move(method), std::move(body));
    if (!reply) co_return std::unexpected(service_error_from_api(reply.error()));
    auto collection = collection_reply(*reply);
    if (!collection) {
        if (!collection.error().session_expired())
            co_return std::unexpected(service_error_from_api(collection.error(), key));
        // The installed add-ons stay; only the link and the record of them go.
        auto forgotten = co_await state->links.forget_link(path, account);
        if (!forgotten) co_return std::unexpected(std::move(forgotten.error()));
        co_return std::unexpected(service_error_from_api(collection.error()));
    }

    auto synced = co_await state->links.read_synced_addons(path);
    if (!synced) co_return std::unexpected(storage_error_for_user(std::move(synced.error())));

    Run run{*collection, *synced, {}, {}};
    for (const Target target : {Target::Catalog, Target::Source}) {
        // A list nobody provides is left alone, and its records leave `synced`.
        auto list = find_target(*state->capabilities, target);
        if (!list) continue;
        co_await run_pass(*list, identity, target, run);
    }

    std::vector<SyncedPair> pairs(run.kept.begin(), run.kept.end());
    auto recorded = co_await state->links.record_sync(path, std::move(pairs), state->unix_now());
    if (!recorded) co_return std::unexpected(storage_error_for_user(std::move(recorded.error())));
    co_return run.report;
}

} // namespace

Task<ServiceResult<SyncReport>> sync_now(State state, IdentityState identity) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(sign_in_first());
    const SyncClaim claim(state->busy, *account);
    if (!claim.held()) co_return std::unexpected(make_request_error(std::string(kSyncRunningText)));
    co_return co_await run_sync(std::move(state), std::move(identity), *account);
}

namespace {

// Tells the observer, if any, that an automatic sync has ended, on every way out.
struct EndNotice {
    explicit EndNotice(const std::function<void()>& observer) : ended(observer) {}
    const std::function<void()>& ended;
    EndNotice(const EndNotice&) = delete;
    EndNotice& operator=(const EndNotice&) = delete;
    ~EndNotice() {
        if (ended) ended();
    }
};

} // namespace

Task<void> automatic_sync_task(State state, IdentityState identity) {
    const EndNotice notice(state->automatic_sync_ended);
    const auto account = identity.account_id();
    if (!account) co_return;
    // A status that cannot be read ends it quietly: the storage layer has logged why.
    auto status = co_await state->links.read_link_status(state->links.database_path(*account));
    if (!status || !status->email) co_return;
    if (status->last_sync_unix && state->unix_now() - *status->last_sync_unix < kAutomaticSyncInterval) co_return;
    // Claimed only once a sync is due, so that a manual sync is never refused for a check.
    // Another sync of the account is running: that one is enough.
    const SyncClaim claim(state->busy, *account);
    if (!claim.held()) co_return;
    auto synced = co_await run_sync(state, identity, *account);
    if (!synced) kLog.error("automatic sync failed: {}", synced.error().message);
}

} // namespace nortavine::stremio_sync
