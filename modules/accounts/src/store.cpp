/*
 * Keeps local accounts in a SQLite database and answers what the sign-in flow needs to know about
 * them. The functions working on accounts and sign-ins take a Database and report storage failures
 * as the outer error, while a refusal meant for the user travels inside the successful value. Work
 * that depends on what another writer might change runs in an immediate transaction, with slow
 * password work done before it. The state table remembers the last account and a remember value,
 * which the sign-in functions write, read back and clear.
 */
#include "store.hpp"

#include "nortavine/passwords/argon2.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>

namespace nortavine::accounts {
namespace {

// In the second step the order of the updates matters: the master is picked by its hash, so the
// hashes can be cleared only afterwards. With A (created 100, no password), B (200, password) and
// C (300, password), B becomes master and C loses its hash. If no account has a password, the
// subquery yields NULL, nothing matches and there is no master until one is created. The schema
// does not limit master to one row; decide_new_account_role, called under the write lock, keeps
// that rule for new accounts.
constexpr std::string_view kMigrations[] = {
    R"sql(-- Local accounts. Passwords are stored only as Argon2id PHC hashes.
CREATE TABLE accounts (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT,
    created_unix INTEGER NOT NULL
);
CREATE TABLE state (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);)sql",
    R"sql(-- One master account: the only account with a password, and the only one
-- that can add or delete accounts and change settings.
ALTER TABLE accounts ADD COLUMN master INTEGER NOT NULL DEFAULT 0;
-- Existing installs: the oldest account with a password becomes the master.
UPDATE accounts SET master = 1
WHERE id = (SELECT id FROM accounts WHERE password_hash IS NOT NULL ORDER BY created_unix LIMIT 1);
-- Every other account becomes a user account, without a password.
UPDATE accounts SET password_hash = NULL WHERE master = 0;)sql",
    R"sql(-- The picture each account chose (an emoji); empty means the one picked from its name.
ALTER TABLE accounts ADD COLUMN avatar TEXT;)sql",
};

// The order is part of the behaviour: avatar_for_name picks by index, so moving entries changes
// the picture of accounts that never chose one.
constexpr std::array<std::string_view, 32> kAvatars = {
    "\U0001F98A", "\U0001F43C", "\U0001F438", "\U0001F981", "\U0001F427", "\U0001F419", "\U0001F984", "\U0001F422",
    "\U0001F42F", "\U0001F428", "\U0001F436", "\U0001F431", "\U0001F43B", "\U0001F430", "\U0001F435", "\U0001F989",
    "\U0001F996", "\U0001F409", "\U0001F988", "\U0001F42C", "\U0001F98B", "\U0001F41D", "\U0001F680", "\U0001F47D",
    "\U0001F916", "\U0001F47B", "\U0001F3AE", "\u26BD",     "\U0001F3B8", "\U0001F355", "\U0001F31F", "\U0001F308",
};

// Row keys in the state table, shared by the writers, the reader and forget_sign_in_rows. Changing
// a string would leave rows already stored under the old key unread and undeleted.
constexpr std::string_view kLastAccountKey = "last_account";
constexpr std::string_view kRememberKey = "remember";

// Keeps NULL distinct from an empty string, which matters for password_hash, where NULL means the
// account has no password. The text is copied because SQLite's column memory lasts only until the
// statement moves on.
std::optional<std::string> optional_text(const Statement& statement, int column) {
    if (statement.column_is_null(column)) return std::nullopt;
    return std::string(statement.column_text(column));
}

} // namespace

std::span<const std::string_view> account_migrations() { return kMigrations; }

const std::array<std::string_view, 32>& account_avatar_list() { return kAvatars; }

// Matches the whole string byte for byte, so an empty text, or a listed emoji followed by a
// variation selector, is not accepted.
bool is_account_avatar(std::string_view text) {
    return std::find(kAvatars.begin(), kAvatars.end(), text) != kAvatars.end();
}

// Lower-casing first gives "AB" and "ab" the same picture. The hash wraps at 256: for "ab", h is
// 97, then 97 * 31 + 98 = 3105, which wraps to 33, and 33 % 32 selects index 1. An empty name
// gives index 0.
std::string avatar_for_name(const std::optional<std::string>& stored, std::string_view name) {
    if (stored && is_account_avatar(*stored)) return *stored;
    std::uint8_t h = 0;
    for (char byte : to_lower_full(name)) h = static_cast<std::uint8_t>(h * 31u + static_cast<std::uint8_t>(byte));
    return std::string(kAvatars[h % 32]);
}

// An empty optional means there is no master yet, which decide_new_account_role takes as
// permission to create one; a failed read must therefore stay an error and not turn into an empty
// result.
std::expected<std::optional<MasterRow>, StorageError> read_master(Database& db) {
    auto select = db.prepare("SELECT id, password_hash FROM accounts WHERE master = 1");
    if (!select) return std::unexpected(select.error());
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<MasterRow>();
    return std::optional<MasterRow>(MasterRow{std::string(select->column_text(0)), optional_text(*select, 1)});
}

std::expected<std::optional<AccountAuth>, StorageError> read_account_auth(Database& db, const AccountId& id) {
    auto select = db.prepare("SELECT password_hash, master FROM accounts WHERE id = ?1");
    if (!select) return std::unexpected(select.error());
    select->bind(1, fmt_account_id(id));
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<AccountAuth>();
    return std::optional<AccountAuth>(AccountAuth{optional_text(*select, 0), select->column_int64(1) != 0});
}

// The master sorts first because its flag is 1, then names follow without regard to ASCII case.
std::expected<std::vector<AccountSummary>, StorageError> list_account_rows(Database& db) {
    auto select = db.prepare("SELECT id, name, password_hash IS NOT NULL, master, avatar FROM accounts "
                             "ORDER BY master DESC, name COLLATE NOCASE");
    if (!select) return std::unexpected(select.error());
    std::vector<AccountSummary> rows;
    for (;;) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) return rows;
        auto id = parse_account_id(select->column_text(0));
        // A row whose id does not parse is left out, so one bad row does not hide the rest of the
        // list.
        if (!id) continue;
        std::string name(select->column_text(1));
        // Must run before name is moved into the summary, since the fallback picture is computed
        // from it.
        std::string avatar = avatar_for_name(optional_text(*select, 4), name);
        rows.push_back(AccountSummary{*id, std::move(name), std::move(avatar), select->column_int64(2) != 0,
                                      select->column_int64(3) != 0});
    }
}

// True means the new account becomes the master. With no master, a password is required and the
// other rules are not consulted. With one, permission is checked before the password rule, so a
// caller lacking permission gets that refusal even when a password was also supplied.
std::expected<bool, ServiceError> decide_new_account_role(const std::optional<MasterRow>& master,
                                                          const CreateRules& rules) {
    if (master) {
        bool signed_in_as_master = rules.signed_in && fmt_account_id(*rules.signed_in) == master->id;
        if (!rules.settings_unlocked && !signed_in_as_master)
            return std::unexpected(make_request_error(std::string(kMasterOnlyText)));
        if (rules.has_password)
            return std::unexpected(
                make_request_error("Only the master account has a password. Leave it empty for user accounts."));
        return false;
    }
    if (!rules.has_password)
        return std::unexpected(
            make_request_error("The first account is the master account. Choose a password for it."));
    return true;
}

// rules.has_password must agree with password: the role is decided from the flag, while the stored
// hash comes from the password itself.
std::expected<std::expected<bool, ServiceError>, StorageError>
insert_account(Database& db, const AccountId& id, const std::string& name, const std::optional<std::string>& password,
               const CreateRules& rules) {
    using Outcome = std::expected<bool, ServiceError>;
    std::optional<std::string> hash;
    if (password) {
        auto hashed = hash_password(*password);
        if (!hashed)
            return Outcome(std::unexpect, make_service_error(ServiceErrorKind::Failed,
                                                             "The password could not be secured. Try again."));
        hash = std::move(*hashed);
    }

    // Immediate mode takes SQLite's write lock at the start, so the master and name read below
    // cannot change before the insert commits. Hashing is deliberately slow and is finished by
    // now, which keeps the lock short.
    auto tx = db.transaction(TransactionMode::Immediate);
    if (!tx) return std::unexpected(tx.error());
    auto master = read_master(db);
    if (!master) return std::unexpected(master.error());
    auto role = decide_new_account_role(*master, rules);
    if (!role) return Outcome(std::unexpect, role.error());

    // The column's NOCASE collation applies here, so "Ann" and "ann" clash, though only ASCII
    // letters are folded. Asking first turns a duplicate into a readable refusal instead of a
    // constraint error from the insert.
    auto taken = db.prepare("SELECT 1 FROM accounts WHERE name = ?1");
    if (!taken) return std::unexpected(taken.error());
    taken->bind(1, name);
    auto row = taken->step();
    if (!row) return std::unexpected(row.error());
    if (*row) return Outcome(std::unexpect, make_request_error(std::string(kNameTakenText)));

    auto insert =
        db.prepare("INSERT INTO accounts (id, name, password_hash, created_unix, master) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert) return std::unexpected(insert.error());
    insert->bind(1, fmt_account_id(id))
        .bind(2, name)
        .bind(3, hash)
        .bind(4, static_cast<std::int64_t>(unix_now_seconds()))
        .bind(5, *role ? 1 : 0);
    if (auto done = insert->run(); !done) return std::unexpected(done.error());
    if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
    return Outcome(*role);
}

std::expected<std::expected<UpdatedAccount, ServiceError>, StorageError>
update_account(Database& db, const AccountId& id, const std::string& name, const std::string& avatar) {
    using Outcome = std::expected<UpdatedAccount, ServiceError>;
    std::string id_text = fmt_account_id(id);
    // Leaving out the account's own row lets it keep its name or change just the case, such as
    // "ann" to "Ann".
    auto taken = db.prepare("SELECT 1 FROM accounts WHERE name = ?1 AND id <> ?2");
    if (!taken) return std::unexpected(taken.error());
    taken->bind(1, name).bind(2, id_text);
    auto row = taken->step();
    if (!row) return std::unexpected(row.error());
    if (*row) return Outcome(std::unexpect, make_request_error(std::string(kNameTakenText)));

    // RETURNING yields a row only if the id matched, so this one statement both makes the change
    // and reveals a missing account. The avatar is stored as given; one outside the list is
    // replaced by the derived picture when rows are listed.
    auto update = db.prepare(
        "UPDATE accounts SET name = ?1, avatar = ?2 WHERE id = ?3 RETURNING password_hash IS NOT NULL, master");
    if (!update) return std::unexpected(update.error());
    update->bind(1, name).bind(2, avatar).bind(3, id_text);
    auto updated = update->step();
    if (!updated) return std::unexpected(updated.error());
    if (!*updated) return Outcome(std::unexpect, make_request_error("That account no longer exists."));
    // The columns have to be read here, before run() moves the statement past this row.
    UpdatedAccount result{update->column_int64(0) != 0, update->column_int64(1) != 0};
    // Finish the statement so the change is committed before the connection closes.
    if (auto rest = update->run(); !rest) return std::unexpected(rest.error());
    return Outcome(result);
}

// The master is excluded in the WHERE clause itself, so its id and an unknown id both delete
// nothing. The id is the primary key, so at most one row goes.
std::expected<std::int64_t, StorageError> delete_user_account(Database& db, const AccountId& id) {
    auto remove = db.prepare("DELETE FROM accounts WHERE id = ?1 AND master = 0");
    if (!remove) return std::unexpected(remove.error());
    remove->bind(1, fmt_account_id(id));
    if (auto done = remove->run(); !done) return std::unexpected(done.error());
    return db.changes();
}

std::expected<SignInRecord, StorageError> record_sign_in(Database& db, const AccountId& id,
                                                         const std::optional<std::string>& password,
                                                         const std::function<bool()>& still_current) {
    auto auth = read_account_auth(db, id);
    if (!auth) return std::unexpected(auth.error());
    if (!*auth) return SignInRecord{};
    // The slow password check runs before the write lock is taken.
    if ((*auth)->password_hash && !(password && verify_password(*password, *(*auth)->password_hash)))
        return SignInRecord{};
    // From here the credentials were accepted, so the account's details are returned even when the
    // outcome is Superseded.
    SignInRecord record{SignInCheck::Recorded, std::move(**auth)};
    auto tx = db.transaction(TransactionMode::Immediate);
    if (!tx) return std::unexpected(tx.error());
    // The callback runs while the write lock is held, so it should be quick and must not wait for
    // a write on another connection.
    if (!still_current()) {
        record.check = SignInCheck::Superseded;
        return record;
    }
    if (auto written = write_key_value(db, "state", kLastAccountKey, fmt_account_id(id)); !written)
        return std::unexpected(written.error());
    if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
    return record;
}

// False is not a failure: it means still_current declined and the stored value was left as it was.
std::expected<bool, StorageError> write_remember_value(Database& db, const std::string& value,
                                                       const std::function<bool()>& still_current) {
    auto tx = db.transaction(TransactionMode::Immediate);
    if (!tx) return std::unexpected(tx.error());
    if (!still_current()) return false;
    if (auto written = write_key_value(db, "state", kRememberKey, value); !written) return std::unexpected(written.error());
    if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
    return true;
}

// Empty when no sign-in is recorded, when the stored id does not parse, or when that account has
// since been deleted, as deleting an account leaves last_account in place. A missing remember row
// does not empty the result; only that field stays unset.
std::expected<std::optional<RememberedSignIn>, StorageError> read_remembered_sign_in(Database& db) {
    auto last = read_key_value(db, "state", kLastAccountKey);
    if (!last) return std::unexpected(last.error());
    if (!*last) return std::optional<RememberedSignIn>();
    auto id = parse_account_id(**last);
    if (!id) return std::optional<RememberedSignIn>();
    auto auth = read_account_auth(db, *id);
    if (!auth) return std::unexpected(auth.error());
    if (!*auth) return std::optional<RememberedSignIn>();
    auto remember = read_key_value(db, "state", kRememberKey);
    if (!remember) return std::unexpected(remember.error());
    return std::optional<RememberedSignIn>(
        RememberedSignIn{*id, std::move((*auth)->password_hash), (*auth)->master, std::move(*remember)});
}

void forget_sign_in_rows(const std::filesystem::path& path) {
    auto db = open_module_database(path, account_migrations());
    if (!db) return;
    // One statement removes both rows, so a failure cannot leave just one of them behind.
    auto remove = db->prepare("DELETE FROM state WHERE key IN (?1, ?2)");
    if (!remove) return;
    remove->bind(1, kLastAccountKey).bind(2, kRememberKey);
    (void)remove->run();
}

} // namespace nortavine::accounts
