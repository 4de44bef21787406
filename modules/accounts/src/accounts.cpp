// The accounts service: listing, creating, editing and deleting accounts, signing in and out,
// the settings lock, and signing the last account in again at start-up.
#include "nortavine/modules/accounts.hpp"

#include "store.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/passwords/random.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace nortavine {
namespace accounts {
namespace {

constexpr std::string_view kRememberEntry = "accounts.remember";
constexpr std::string_view kWrongPasswordText = "That password isn't right.";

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
    Service(std::filesystem::path path, std::shared_ptr<CapabilityReader> reader, RuntimeHandle runtime,
            std::shared_ptr<CredentialStore> credentials)
        : path_(std::move(path)), reader_(std::move(reader)), runtime_(std::move(runtime)),
          credentials_(std::move(credentials)) {}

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
    // Database work on the blocking pool, on a connection of its own. Callers build the work
    // as a named local and move it in (g++ 12 mis-compiles lambdas inside a co_await operand).
    template <class Work>
    auto database(Work work) const {
        return run_database_task(runtime_, path_, account_migrations(), std::move(work));
    }

    std::shared_ptr<IdentityService> require_identity_service() const {
        auto found = require_service(*reader_, capability_identity());
        return found ? *found : nullptr;
    }
    std::optional<AccountId> signed_in_account() const {
        auto identity = require_identity_service();
        return identity ? identity->current_identity().account_id() : std::nullopt;
    }

    Task<ServiceResult<std::optional<MasterRow>>> master_row() const;
    Task<void> remember_master(AccountId id);
    Task<bool> check_remember_token(std::string stored_hash) const;

    std::filesystem::path path_;
    std::shared_ptr<CapabilityReader> reader_;
    RuntimeHandle runtime_;
    std::shared_ptr<CredentialStore> credentials_;
    std::atomic<bool> unlocked_{false};
    ForgetWorkers forgetting_;
};

Task<ServiceResult<std::optional<MasterRow>>> Service::master_row() const {
    auto work = [](Database& db) { return read_master(db); };
    auto master = co_await database(std::move(work));
    if (!master) co_return std::unexpected(storage_error_for_user(std::move(master.error())));
    co_return std::move(*master);
}

Task<ServiceOutcome<std::vector<AccountSummary>>> Service::list_accounts() {
    auto self = shared_from_this();
    auto work = [](Database& db) { return list_account_rows(db); };
    auto rows = co_await database(std::move(work));
    if (!rows) co_return storage_error_for_user(std::move(rows.error()));
    if (rows->empty()) co_return ServiceOutcome<std::vector<AccountSummary>>::empty();
    co_return std::move(*rows);
}

Task<ServiceResult<AccountSummary>> Service::create_account(std::string name, std::optional<std::string> password) {
    auto self = shared_from_this();
    auto valid = validate_account_name(name);
    if (!valid) co_return std::unexpected(valid.error());
    if (password && password->empty()) password.reset();

    CreateRules rules{password.has_value(), unlocked_.load(), signed_in_account()};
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
    auto inserted = co_await database(std::move(work));
    if (!inserted) co_return std::unexpected(storage_error_for_user(std::move(inserted.error())));
    if (!*inserted) co_return std::unexpected(inserted->error());
    co_return AccountSummary{*id, std::move(*valid), std::move(avatar), password.has_value(), **inserted};
}

Task<ServiceResult<void>> Service::delete_account(AccountId id) {
    auto self = shared_from_this();
    // Only the master may delete: with the settings unlocked, or signed in as the master.
    if (!unlocked_.load()) {
        auto signed_in = signed_in_account();
        if (!signed_in) co_return std::unexpected(make_request_error(std::string(kMasterOnlyText)));
        auto master = co_await master_row();
        if (!master) co_return std::unexpected(master.error());
        if (!*master || (*master)->id != fmt_account_id(*signed_in))
            co_return std::unexpected(make_request_error(std::string(kMasterOnlyText)));
    }
    auto work = [id](Database& db) { return delete_user_account(db, id); };
    auto deleted = co_await database(std::move(work));
    if (!deleted) co_return std::unexpected(storage_error_for_user(std::move(deleted.error())));
    if (*deleted == 0) co_return std::unexpected(make_request_error("The master account can't be deleted."));
    if (auto identity = require_identity_service())
        if (identity->current_identity().account_id() == id) identity->set_identity(IdentityState::anonymous());
    co_return ServiceResult<void>{};
}

Task<ServiceResult<void>> Service::sign_in_account(AccountId id, std::optional<std::string> password) {
    auto self = shared_from_this();
    auto work = [forgetting = &forgetting_, id, &password](Database& db) {
        forgetting->wait_idle();
        return record_sign_in(db, id, password);
    };
    auto recorded = co_await database(std::move(work));
    if (!recorded) co_return std::unexpected(storage_error_for_user(std::move(recorded.error())));
    if (!*recorded) co_return std::unexpected(make_request_error(std::string(kWrongPasswordText)));
    auto identity = require_identity_service();
    if (!identity) co_return std::unexpected(identity_unavailable());

    bool master = (*recorded)->master;
    unlocked_.exchange(master);
    if (master) co_await remember_master(id);
    identity->set_identity(IdentityState::account(id));
    co_return ServiceResult<void>{};
}

// Remembers a master sign-in on this device: a new random token in the credential store and
// its hash in the database. Any failure just leaves the sign-in unremembered.
Task<void> Service::remember_master(AccountId id) {
    if (!credentials_) co_return;
    auto first = random_uuid_v4();
    auto second = random_uuid_v4();
    if (!first || !second) co_return;
    std::string token = uuid_hex(*first) + uuid_hex(*second);
    auto work = [&credentials = credentials_, &token, id](Database& db) {
        auto hash = hash_password(token);
        if (!hash) return std::expected<void, StorageError>{};
        if (!credentials->write(kRememberEntry, token)) return std::expected<void, StorageError>{};
        return write_remember_value(db, fmt_account_id(id) + " " + *hash);
    };
    co_await database(std::move(work));
}

void Service::sign_out_account() {
    unlocked_.exchange(false);
    if (auto identity = require_identity_service()) identity->set_identity(IdentityState::anonymous());
    forgetting_.start(path_, credentials_);
}

Task<ServiceResult<void>> Service::unlock_settings(std::string password) {
    auto self = shared_from_this();
    auto work = [&password](Database& db) -> std::expected<bool, StorageError> {
        auto master = read_master(db);
        if (!master) return std::unexpected(master.error());
        if (!*master || !(*master)->password_hash) return false;
        return verify_password(password, *(*master)->password_hash);
    };
    auto verified = co_await database(std::move(work));
    if (!verified) co_return std::unexpected(storage_error_for_user(std::move(verified.error())));
    if (!*verified) co_return std::unexpected(make_request_error(std::string(kWrongPasswordText)));
    unlocked_.exchange(true);
    co_return ServiceResult<void>{};
}

Task<bool> Service::settings_unlocked() {
    auto self = shared_from_this();
    if (unlocked_.load()) co_return true;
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
    auto updated = co_await database(std::move(work));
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
    auto checked = co_await runtime_.run_blocking(std::move(work));
    co_return checked&&* checked;
}

Task<void> Service::restore_remembered_account(std::shared_ptr<Service> self) {
    auto work = [](Database& db) { return read_remembered_sign_in(db); };
    auto remembered = co_await self->database(std::move(work));
    if (!remembered || !*remembered) co_return;
    auto identity = self->require_identity_service();
    if (!identity) co_return;
    // A sign-in that happened before we got here is never replaced.
    if (!identity->current_identity().is_anonymous()) co_return;

    RememberedSignIn& account = **remembered;
    if (!account.password_hash) {
        identity->set_identity(IdentityState::account(account.id));
        co_return;
    }
    if (!account.master || !account.remember) co_return;
    auto space = account.remember->find(' ');
    if (space == std::string::npos) co_return;
    auto remembered_id = parse_account_id(std::string_view(*account.remember).substr(0, space));
    if (!remembered_id || *remembered_id != account.id) co_return;
    std::string stored_hash = account.remember->substr(space + 1);
    if (!co_await self->check_remember_token(std::move(stored_hash))) co_return;
    // The check takes a moment; somebody may have signed in meanwhile.
    if (!identity->current_identity().is_anonymous()) co_return;
    self->unlocked_.exchange(true);
    identity->set_identity(IdentityState::account(account.id));
}

class AccountsModule final : public Module {
public:
    explicit AccountsModule(std::shared_ptr<CredentialStore> credentials) : credentials_(std::move(credentials)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto path = global_database_path(context.storage_location());
        auto spawner = context.spawner();
        service_ = std::make_shared<Service>(std::move(path), context.capabilities(), spawner->runtime(), credentials_);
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
