// The accounts service: listing, creating, editing and deleting accounts, signing in and out,
// the settings lock, and signing the last account in again at start-up.
#include "nortavine/modules/accounts.hpp"

#include "store.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/passwords/random.hpp"
#include "nortavine/storage/module_store.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace nortavine {
namespace accounts {
namespace {

constexpr std::string_view kRememberEntry = "accounts.remember";
constexpr std::string_view kWrongPasswordText = "That password isn't right.";
constexpr std::string_view kSignedOutMeanwhileText = "You signed out before the sign-in finished.";
constexpr std::string_view kSignedInMeanwhileText = "Another sign-in started before this one finished.";
constexpr std::string_view kAccountChangedMeanwhileText =
    "The account changed before the settings were unlocked. Enter the master password again.";

ServiceError identity_unavailable() { return make_service_error(ServiceErrorKind::Failed, "Identity is unavailable."); }

std::expected<std::string, ServiceError> validate_account_name(std::string_view name) {
    std::string trimmed = trim_white_space(name);
    if (trimmed.empty()) return std::unexpected(make_request_error("Enter a name for the account."));
    if (scalar_count(trimmed) > 40)
        return std::unexpected(make_request_error("Account names can be at most 40 characters."));
    if (contains_control(trimmed))
        return std::unexpected(make_request_error("Account names can't contain control characters."));
    return trimmed;
}

// Sign-out hands the forgetting of the remembered sign-in to a thread of its own and returns.
// A sign-in waits until every forgetting begun before it has finished, so the forgetting can
// never delete what a following sign-in has just written. The threads are joined at stop.
class ForgetWorkers {
public:
    ForgetWorkers() = default;
    ForgetWorkers(const ForgetWorkers&) = delete;
    ForgetWorkers& operator=(const ForgetWorkers&) = delete;
    ~ForgetWorkers() { join_all(); }

    void start(std::filesystem::path path, std::shared_ptr<CredentialStore> credentials) {
        std::lock_guard lock(mutex_);
        // With nothing pending, the earlier threads have done their work: collect them.
        if (pending_ == 0) join_locked();
        ++pending_;
        try {
            threads_.emplace_back([this, path = std::move(path), credentials]() { forget(path, credentials); });
        } catch (const std::system_error&) {
            // No thread to be had: forget here and now rather than not at all.
            --pending_;
            forget_rows_and_entry(path, credentials);
        }
    }

    // Blocks until no forgetting is pending. Called on the blocking pool only.
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

    void join_all() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads)
            if (thread.joinable()) thread.join();
    }

private:
    static void forget_rows_and_entry(const std::filesystem::path& path,
                                      const std::shared_ptr<CredentialStore>& credentials) {
        try {
            forget_sign_in_rows(path);
            if (credentials) (void)credentials->remove(kRememberEntry);
        } catch (...) {
            // Every failure of the forgetting is ignored.
        }
    }

    void forget(const std::filesystem::path& path, const std::shared_ptr<CredentialStore>& credentials) {
        forget_rows_and_entry(path, credentials);
        std::lock_guard lock(mutex_);
        --pending_;
        idle_.notify_all();
    }

    void join_locked() {
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
        threads_.clear();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    int pending_ = 0;
    std::vector<std::thread> threads_;
};

class Service final : public AccountsService, public std::enable_shared_from_this<Service> {
public:
    Service(ModuleStore store, std::shared_ptr<CapabilityReader> reader, std::shared_ptr<CredentialStore> credentials)
        : store_(std::move(store)), reader_(std::move(reader)), credentials_(std::move(credentials)) {}

    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override;
    Task<ServiceResult<AccountSummary>> create_account(std::string name, std::optional<std::string> password) override;
    Task<ServiceResult<void>> delete_account(AccountId id) override;
    Task<ServiceResult<void>> sign_in_account(AccountId id, std::optional<std::string> password) override;
    void sign_out_account() override;
    Task<ServiceResult<void>> unlock_settings(std::string password) override;
    Task<bool> settings_unlocked() override;
    std::vector<std::string> account_avatars() const override;
    Task<ServiceResult<AccountSummary>> edit_account(AccountId id, std::string name, std::string avatar) override;

    static Task<void> restore_remembered_account(std::shared_ptr<Service> self);
    void stop() { forgetting_.join_all(); }

private:
    std::shared_ptr<IdentityService> require_identity_service() const {
        auto found = require_service(*reader_, capability_identity());
        return found ? *found : nullptr;
    }
    std::optional<AccountId> signed_in_account() const {
        auto identity = require_identity_service();
        return identity ? identity->current_identity().account_id() : std::nullopt;
    }

    // Every sign-in and sign-out takes a ticket when it begins, and only the latest one may
    // still change the identity, the lock and the remembered sign-in when it ends: a sign-out
    // during a sign-in's password check or remember step is never undone, whatever the
    // identity was before (signing out while nobody is signed in changes no state, so the
    // state alone cannot tell). The lowest bit says whether the latest was a sign-out.
    std::uint64_t take_ticket(bool sign_out) {
        auto current = intents_.load();
        std::uint64_t next = 0;
        do {
            next = (((current >> 1) + 1) << 1) | (sign_out ? 1u : 0u);
        } while (!intents_.compare_exchange_weak(current, next));
        return next;
    }
    bool is_latest(std::uint64_t ticket) const { return intents_.load() == ticket; }
    bool latest_is_sign_out() const { return (intents_.load() & 1u) != 0; }
    // What a sign-in that lost to a later sign-in or sign-out answers.
    ServiceError superseded() const {
        return make_request_error(std::string(latest_is_sign_out() ? kSignedOutMeanwhileText : kSignedInMeanwhileText));
    }

    Task<ServiceResult<std::optional<MasterRow>>> master_row() const;
    Task<void> remember_master(AccountId id, std::uint64_t ticket);
    Task<bool> check_remember_token(std::string stored_hash) const;

    // The settings lock is opened for one session: the account signed in at that moment (nobody,
    // for a guest). Every change of the signed-in account through this service (a sign-in, a
    // sign-out, the deletion of the signed-in account, the start-up restore) ends the session
    // under `lock_mutex_`, in the same step as the identity when it runs inside an identity
    // decision; the lock also counts as closed as soon as another account is signed in than the
    // one it was opened for, whoever changed the identity.
    struct OpenLock {
        bool open = false;
        std::optional<AccountId> account; // the session's account; nobody for a guest
        std::uint64_t session = 0;        // `sessions_` when it was opened
    };
    // Ends the session in progress: the next one begins with the settings locked.
    void end_session() { begin_session(OpenLock{}); }
    // Ends the session in progress: the next one, the master's `account`, begins unlocked.
    void begin_master_session(AccountId account) { begin_session(OpenLock{true, account, 0}); }
    void begin_session(OpenLock lock) {
        std::lock_guard guard(lock_mutex_);
        ++sessions_;
        lock.session = sessions_;
        lock_ = lock;
    }
    // Opens the lock for the session `session` once the master password was checked; false when
    // that session has ended meanwhile.
    bool open_lock(std::uint64_t session, std::optional<AccountId> account) {
        std::lock_guard guard(lock_mutex_);
        if (sessions_ != session) return false;
        lock_ = OpenLock{true, account, session};
        return true;
    }
    std::uint64_t current_session() const {
        std::lock_guard guard(lock_mutex_);
        return sessions_;
    }
    // Whether the lock is open for the session in progress and the account signed in now.
    bool lock_open() const {
        OpenLock lock;
        std::uint64_t sessions = 0;
        {
            std::lock_guard guard(lock_mutex_);
            lock = lock_;
            sessions = sessions_;
        }
        if (!lock.open || lock.session != sessions) return false;
        auto identity = require_identity_service();
        const std::optional<AccountId> signed_in = identity ? identity->current_identity().account_id() : std::nullopt;
        return signed_in == lock.account;
    }

    ModuleStore store_; // global/accounts.sqlite
    std::shared_ptr<CapabilityReader> reader_;
    std::shared_ptr<CredentialStore> credentials_;
    mutable std::mutex lock_mutex_;
    OpenLock lock_;
    std::uint64_t sessions_ = 0;
    std::atomic<std::uint64_t> intents_{0};
    ForgetWorkers forgetting_;
};

Task<ServiceResult<std::optional<MasterRow>>> Service::master_row() const {
    auto work = [](Database& db) { return read_master(db); };
    auto master = co_await store_.global(std::move(work));
    if (!master) co_return std::unexpected(storage_error_for_user(std::move(master.error())));
    co_return std::move(*master);
}

Task<ServiceOutcome<std::vector<AccountSummary>>> Service::list_accounts() {
    auto self = shared_from_this();
    auto work = [](Database& db) { return list_account_rows(db); };
    auto rows = co_await store_.global(std::move(work));
    if (!rows) co_return storage_error_for_user(std::move(rows.error()));
    if (rows->empty()) co_return ServiceOutcome<std::vector<AccountSummary>>::empty();
    co_return std::move(*rows);
}

Task<ServiceResult<AccountSummary>> Service::create_account(std::string name, std::optional<std::string> password) {
    auto self = shared_from_this();
    auto valid = validate_account_name(name);
    if (!valid) co_return std::unexpected(valid.error());
    if (password && password->empty()) password.reset();

    CreateRules rules{password.has_value(), lock_open(), signed_in_account()};
    // An early answer from the master row as it is now; the insert decides again inside its
    // write transaction, which is what counts.
    auto master = co_await master_row();
    if (!master) co_return std::unexpected(master.error());
    if (auto role = decide_new_account_role(*master, rules); !role) co_return std::unexpected(role.error());

    auto uuid = random_uuid_v4();
    if (!uuid)
        co_return std::unexpected(
            make_service_error(ServiceErrorKind::Failed, "The account could not be created. Try again."));
    auto id = parse_account_id(uuid_hex(*uuid));
    if (!id)
        co_return std::unexpected(
            make_service_error(ServiceErrorKind::Failed, "The account could not be created. Try again."));
    std::string avatar = avatar_for_name(std::nullopt, *valid);

    auto work = [&id = *id, &name = *valid, &password, &rules](Database& db) {
        return insert_account(db, id, name, password, rules);
    };
    auto inserted = co_await store_.global(std::move(work));
    if (!inserted) co_return std::unexpected(storage_error_for_user(std::move(inserted.error())));
    if (!*inserted) co_return std::unexpected(inserted->error());
    co_return AccountSummary{*id, std::move(*valid), std::move(avatar), password.has_value(), **inserted};
}

Task<ServiceResult<void>> Service::delete_account(AccountId id) {
    auto self = shared_from_this();
    // Only the master may delete: with the settings unlocked, or signed in as the master.
    if (!lock_open()) {
        auto signed_in = signed_in_account();
        if (!signed_in) co_return std::unexpected(make_request_error(std::string(kMasterOnlyText)));
        auto master = co_await master_row();
        if (!master) co_return std::unexpected(master.error());
        if (!*master || (*master)->id != fmt_account_id(*signed_in))
            co_return std::unexpected(make_request_error(std::string(kMasterOnlyText)));
    }
    auto work = [id](Database& db) { return delete_user_account(db, id); };
    auto deleted = co_await store_.global(std::move(work));
    if (!deleted) co_return std::unexpected(storage_error_for_user(std::move(deleted.error())));
    if (*deleted == 0) co_return std::unexpected(make_request_error("The master account can't be deleted."));
    // The deleted account is signed out, whatever profile it is in by now, and its session ends
    // with it: an unlock it had opened does not pass to the guest that follows.
    if (auto identity = require_identity_service()) {
        auto decide = [this, id](const IdentityState& current) {
            if (current.account_id() != id) return false;
            end_session();
            return true;
        };
        identity->set_identity_if(decide, IdentityState::anonymous());
    }
    co_return ServiceResult<void>{};
}

Task<ServiceResult<void>> Service::sign_in_account(AccountId id, std::optional<std::string> password) {
    auto self = shared_from_this();
    const std::uint64_t ticket = take_ticket(false);
    std::function<bool()> still_current = [this, ticket] { return is_latest(ticket); };
    auto work = [forgetting = &forgetting_, id, &password, &still_current](Database& db) {
        forgetting->wait_idle();
        return record_sign_in(db, id, password, still_current);
    };
    auto recorded = co_await store_.global(std::move(work));
    if (!recorded) co_return std::unexpected(storage_error_for_user(std::move(recorded.error())));
    if (recorded->check == SignInCheck::Refused)
        co_return std::unexpected(make_request_error(std::string(kWrongPasswordText)));
    if (recorded->check == SignInCheck::Superseded) co_return std::unexpected(superseded());
    auto identity = require_identity_service();
    if (!identity) co_return std::unexpected(identity_unavailable());

    const bool master = recorded->auth.master;
    if (master) co_await remember_master(id, ticket);
    // The lock follows the account in the same step as the identity: a master sign-in unlocks
    // the settings, a user sign-in locks them, and a sign-out after this ticket wins over both.
    auto decide = [this, ticket, master, id](const IdentityState&) {
        if (!is_latest(ticket)) return false;
        if (master) begin_master_session(id);
        else end_session();
        return true;
    };
    if (!identity->set_identity_if(decide, IdentityState::account(id))) co_return std::unexpected(superseded());
    co_return ServiceResult<void>{};
}

// Remembers a master sign-in on this device: a new random token in the credential store and
// its hash in the database. Any failure just leaves the sign-in unremembered; so does a later
// sign-in or sign-out, which decides what is remembered instead.
Task<void> Service::remember_master(AccountId id, std::uint64_t ticket) {
    if (!credentials_) co_return;
    auto first = random_uuid_v4();
    auto second = random_uuid_v4();
    if (!first || !second) co_return;
    std::string token = uuid_hex(*first) + uuid_hex(*second);
    std::function<bool()> still_current = [this, ticket] { return is_latest(ticket); };
    auto work = [this, &token, id, &still_current](Database& db) -> std::expected<void, StorageError> {
        if (!still_current()) return {};
        auto hash = hash_password(token);
        if (!hash) return {};
        if (!credentials_->write(kRememberEntry, token)) return {};
        std::string value = fmt_account_id(id);
        value += ' ';
        value += *hash;
        auto written = write_remember_value(db, value, still_current);
        // A sign-out while the token was written may have removed the entry before we wrote it:
        // the token must not outlive the sign-out.
        if (!(written && *written) && latest_is_sign_out()) (void)credentials_->remove(kRememberEntry);
        if (!written) return std::unexpected(written.error());
        return {};
    };
    co_await store_.global(std::move(work));
}

void Service::sign_out_account() {
    end_session();
    const std::uint64_t ticket = take_ticket(true);
    if (auto identity = require_identity_service()) {
        // Only a sign-in begun after this sign-out (from another thread) may keep its own state.
        auto decide = [this, ticket](const IdentityState&) {
            if (!is_latest(ticket)) return false;
            end_session();
            return true;
        };
        identity->set_identity_if(decide, IdentityState::anonymous());
    }
    forgetting_.start(store_.global_path(), credentials_);
}

Task<ServiceResult<void>> Service::unlock_settings(std::string password) {
    auto self = shared_from_this();
    // The session the password is typed in; the check takes a moment and the unlock belongs to it.
    const std::uint64_t session = current_session();
    const std::optional<AccountId> account = signed_in_account();
    auto work = [&password](Database& db) -> std::expected<bool, StorageError> {
        auto master = read_master(db);
        if (!master) return std::unexpected(master.error());
        if (!*master || !(*master)->password_hash) return false;
        return verify_password(password, *(*master)->password_hash);
    };
    auto verified = co_await store_.global(std::move(work));
    if (!verified) co_return std::unexpected(storage_error_for_user(std::move(verified.error())));
    if (!*verified) co_return std::unexpected(make_request_error(std::string(kWrongPasswordText)));
    if (!open_lock(session, account) || signed_in_account() != account)
        co_return std::unexpected(make_request_error(std::string(kAccountChangedMeanwhileText)));
    co_return ServiceResult<void>{};
}

Task<bool> Service::settings_unlocked() {
    auto self = shared_from_this();
    if (lock_open()) co_return true;
    auto master = co_await master_row();
    if (!master) co_return false;
    // A household without a master account has no settings lock.
    co_return !master->has_value();
}

std::vector<std::string> Service::account_avatars() const {
    const auto& list = account_avatar_list();
    return std::vector<std::string>(list.begin(), list.end());
}

Task<ServiceResult<AccountSummary>> Service::edit_account(AccountId id, std::string name, std::string avatar) {
    auto self = shared_from_this();
    if (signed_in_account() != id) co_return std::unexpected(make_request_error("Sign in to that account to edit it."));
    auto valid = validate_account_name(name);
    if (!valid) co_return std::unexpected(valid.error());
    if (!is_account_avatar(avatar)) co_return std::unexpected(make_request_error("Choose one of the icons."));
    auto work = [id, &name = *valid, &avatar](Database& db) { return update_account(db, id, name, avatar); };
    auto updated = co_await store_.global(std::move(work));
    if (!updated) co_return std::unexpected(storage_error_for_user(std::move(updated.error())));
    if (!*updated) co_return std::unexpected(updated->error());
    co_return AccountSummary{id, std::move(*valid), std::move(avatar), (*updated)->has_password, (*updated)->master};
}

Task<bool> Service::check_remember_token(std::string stored_hash) const {
    if (!credentials_) co_return false;
    auto work = [&credentials = credentials_, &stored_hash] {
        auto token = credentials->read(kRememberEntry);
        if (!token || !*token) return false;
        return verify_password(**token, stored_hash);
    };
    auto checked = co_await store_.runtime().run_blocking(std::move(work));
    co_return checked&&* checked;
}

Task<void> Service::restore_remembered_account(std::shared_ptr<Service> self) {
    // Any sign-in or sign-out the user begins from here on wins over this task.
    const std::uint64_t seen = self->intents_.load();
    auto work = [](Database& db) { return read_remembered_sign_in(db); };
    auto remembered = co_await self->store_.global(std::move(work));
    if (!remembered || !*remembered) co_return;
    auto identity = self->require_identity_service();
    if (!identity) co_return;
    // A sign-in that happened before we got here is never replaced.
    if (!identity->current_identity().is_anonymous()) co_return;

    RememberedSignIn& account = **remembered;
    if (!account.password_hash) {
        // A user account: whatever a guest unlocked meanwhile ends with the guest's session.
        auto decide = [&self, seen](const IdentityState& current) {
            if (!current.is_anonymous() || !self->is_latest(seen)) return false;
            self->end_session();
            return true;
        };
        identity->set_identity_if(decide, IdentityState::account(account.id));
        co_return;
    }
    if (!account.master || !account.remember) co_return;
    auto space = account.remember->find(' ');
    if (space == std::string::npos) co_return;
    auto remembered_id = parse_account_id(std::string_view(*account.remember).substr(0, space));
    if (!remembered_id || *remembered_id != account.id) co_return;
    std::string stored_hash = account.remember->substr(space + 1);
    const bool token_matches = co_await self->check_remember_token(std::move(stored_hash));
    if (!token_matches) co_return;
    // The check takes a moment: somebody may have signed in or out meanwhile.
    auto decide = [&self, seen, id = account.id](const IdentityState& current) {
        if (!current.is_anonymous() || !self->is_latest(seen)) return false;
        self->begin_master_session(id);
        return true;
    };
    identity->set_identity_if(decide, IdentityState::account(account.id));
}

class AccountsModule final : public Module {
public:
    explicit AccountsModule(std::shared_ptr<CredentialStore> credentials) : credentials_(std::move(credentials)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        ModuleStore store(spawner->runtime(), context.storage_location(), account_migrations());
        service_ = std::make_shared<Service>(std::move(store), context.capabilities(), credentials_);
        spawner->spawn(Service::restore_remembered_account(service_));
        return context.provide(capability_accounts(), service_);
    }

    void stop() override {
        if (service_) service_->stop();
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    std::shared_ptr<Service> service_;
};

} // namespace
} // namespace accounts

std::unique_ptr<Module> new_accounts_module(std::shared_ptr<CredentialStore> credentials) {
    return std::make_unique<accounts::AccountsModule>(std::move(credentials));
}

} // namespace nortavine
