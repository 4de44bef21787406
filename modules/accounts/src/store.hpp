// The accounts database (global/accounts.sqlite): schema, the avatar rule and the short units
// of database work the service runs on the blocking pool, one connection each.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/storage/storage.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::accounts {

std::span<const std::string_view> account_migrations();

// Refusals shared by the store's checks and the service.
inline constexpr std::string_view kMasterOnlyText =
    "Only the master account can do that. Enter the master password first.";
inline constexpr std::string_view kNameTakenText = "An account with that name already exists.";

// The 32 account pictures, each one code point.
const std::array<std::string_view, 32>& account_avatar_list();
bool is_account_avatar(std::string_view text);
// The stored picture when it is one of the 32, else the one derived from the name.
std::string avatar_for_name(const std::optional<std::string>& stored, std::string_view name);

// The master row: its id text and its PHC string (a master always has one in practice).
struct MasterRow {
    std::string id;
    std::optional<std::string> password_hash;
};
std::expected<std::optional<MasterRow>, StorageError> read_master(Database& db);

struct AccountAuth {
    std::optional<std::string> password_hash;
    bool master = false;
};
std::expected<std::optional<AccountAuth>, StorageError> read_account_auth(Database& db, const AccountId& id);

std::expected<std::vector<AccountSummary>, StorageError> list_account_rows(Database& db);

// What creating an account is allowed to do, decided against the master row as it is at the
// moment of writing.
struct CreateRules {
    bool has_password = false;
    bool settings_unlocked = false;     // the service's lock flag when the operation began
    std::optional<AccountId> signed_in; // the signed-in account, when there is one
};
// The refusal for these rules given the master row, or whether the new account is the master.
std::expected<bool, ServiceError> decide_new_account_role(const std::optional<MasterRow>& master,
                                                          const CreateRules& rules);

// Hashes the password (when given), then in one write transaction checks the rules against
// the current master, checks the name and inserts. The role decision and the insert cannot be
// split by another writer, so two first accounts created at once never both become master.
// Returns whether the new account is the master, or the refusal.
std::expected<std::expected<bool, ServiceError>, StorageError>
insert_account(Database& db, const AccountId& id, const std::string& name, const std::optional<std::string>& password,
               const CreateRules& rules);

struct UpdatedAccount {
    bool has_password = false;
    bool master = false;
};
std::expected<std::expected<UpdatedAccount, ServiceError>, StorageError>
update_account(Database& db, const AccountId& id, const std::string& name, const std::string& avatar);

std::expected<std::int64_t, StorageError> delete_user_account(Database& db, const AccountId& id);

// What a sign-in attempt came to in the database.
enum class SignInCheck : std::uint8_t {
    Refused,    // no such account, or a wrong or missing password
    Superseded, // accepted, but `still_current` said a later sign-in or sign-out decides
    Recorded,   // accepted and recorded as last_account
};
struct SignInRecord {
    SignInCheck check = SignInCheck::Refused;
    AccountAuth auth;
};

// Checks the password where the account has one and records the sign-in as last_account.
// `still_current` is asked inside the write transaction, so a sign-out that takes its turn
// after the answer also deletes after the write.
std::expected<SignInRecord, StorageError> record_sign_in(Database& db, const AccountId& id,
                                                         const std::optional<std::string>& password,
                                                         const std::function<bool()>& still_current);

// Writes the remember row when `still_current` (asked inside the write transaction) agrees;
// answers whether it wrote.
std::expected<bool, StorageError> write_remember_value(Database& db, const std::string& value,
                                                       const std::function<bool()>& still_current);

struct RememberedSignIn {
    AccountId id;
    std::optional<std::string> password_hash;
    bool master = false;
    std::optional<std::string> remember;
};
std::expected<std::optional<RememberedSignIn>, StorageError> read_remembered_sign_in(Database& db);

// Deletes last_account and remember; every failure is ignored. Opens its own connection.
void forget_sign_in_rows(const std::filesystem::path& path);

} // namespace nortavine::accounts
