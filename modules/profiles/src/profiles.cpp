// The profiles service: up to eight profiles per account, each with an optional PIN and a kids
// flag; entering a profile; and importing profiles restored from the account website.
#include "nortavine/modules/profiles.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/passwords/random.hpp"
#include "nortavine/storage/module_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <array>
#include <fmt/format.h>
#include <map>
#include <mutex>

namespace nortavine {
namespace profiles {
namespace {

// The order is fixed: the later steps alter the table that the first one creates. The name column
// ignores ASCII case, so "Anna" and "anna" clash in the UNIQUE rule and in every comparison with
// the column. A null pin_hash means the profile has no PIN, and profiles made before the kids
// column get 0.
constexpr std::string_view kMigrations[] = {
    R"sql(-- Household profiles of one account (this file lives in the account's folder).
CREATE TABLE profiles (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    created_unix INTEGER NOT NULL
);)sql",
    R"sql(-- Optional profile PIN, stored only as an Argon2id hash.
ALTER TABLE profiles ADD COLUMN pin_hash TEXT;)sql",
    R"sql(-- Kids profiles only see family and animation titles.
ALTER TABLE profiles ADD COLUMN kids INTEGER NOT NULL DEFAULT 0;)sql",
    R"sql(-- The picture each profile chose (an emoji); empty means the one picked from its name.
ALTER TABLE profiles ADD COLUMN avatar TEXT;)sql",
};

// A picture is chosen by hash modulo the number of entries, so adding, removing or reordering them
// changes the pictures of existing profiles.
constexpr std::array<std::string_view, 8> kAvatars = {
    "\U0001F98A", "\U0001F43C", "\U0001F438", "\U0001F981", "\U0001F427", "\U0001F419", "\U0001F984", "\U0001F422",
};

// The messages to the user spell out the limits 8 and 30 as text, so a change here needs the same
// change there.
constexpr std::size_t kMaxProfiles = 8;
constexpr std::size_t kMaxNameCharacters = 30;
constexpr std::string_view kPinRuleText = "A PIN is 4 to 12 digits.";
constexpr std::string_view kOtherAccountText = "Sign in to that account first.";
constexpr std::string_view kWrongPinText = "That PIN isn't right.";

// The same name gives the same picture whatever its case, without anything being stored. The hash
// is meant to wrap at 32 bits, and the cast keeps bytes above 127 equal on platforms where char is
// signed. For "ab": 97, then 97 * 31 + 98 = 3105, and 3105 % 8 = 1 picks the second picture.
std::string pick_profile_avatar(std::string_view name) {
    std::uint32_t h = 0;
    for (char byte : to_lower_full(name)) h = h * 31u + static_cast<std::uint8_t>(byte);
    return std::string(kAvatars[h % kAvatars.size()]);
}

// Only the ASCII digits pass, so the byte count is also the digit count. The PIN stays text, which
// keeps leading zeros: "0123" is valid and differs from "00123".
bool is_valid_pin(std::string_view pin) {
    if (pin.size() < 4 || pin.size() > 12) return false;
    for (char c : pin)
        if (c < '0' || c > '9') return false;
    return true;
}

std::expected<ProfileId, ServiceError> new_profile_id() {
    auto failed = [] {
        return make_service_error(ServiceErrorKind::Failed, "The profile could not be created. Try again.");
    };
    // The random source can fail, and then no profile may be created. Both failures give the same
    // message, since the user can only try again.
    auto uuid = random_uuid_v4();
    if (!uuid) return std::unexpected(failed());
    auto id = parse_profile_id(uuid_hex(*uuid));
    if (!id) return std::unexpected(failed());
    return *id;
}

// A one-row, one-column lookup: the integer, nullopt when there is no row.
std::expected<std::optional<std::int64_t>, StorageError>
query_int(Database& db, std::string_view sql, std::string_view a = {}, std::string_view b = {}, int parameters = 0) {
    // The three outcomes must stay apart for callers: an error, a row that is not there, and a
    // value. The parameter count says how many texts to bind, because an empty text is itself a
    // value that can be bound.
    auto select = db.prepare(sql);
    if (!select) return std::unexpected(select.error());
    if (parameters >= 1) select->bind(1, a);
    if (parameters >= 2) select->bind(2, b);
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(select->column_int64(0));
}

// Wrong PINs per profile. After five in a row, every further try first waits: 30 seconds after
// the fifth, doubling with each wrong one after it, at most an hour. A right PIN clears the
// count. The count lives in memory only: a restart forgets it (starting the application again
// takes longer than a try, and nothing about PIN tries is ever written to disk).
class PinAttempts {
public:
    using Clock = std::chrono::steady_clock;

    // The fifth wrong try is still checked, but it already sets the wait that the sixth one meets.
    static constexpr unsigned kFreeTries = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{3600};

    // Called before a PIN is checked. While the profile must wait, answers how long, and the try
    // does not count. Otherwise the try counts as wrong until right() says otherwise, so tries
    // started at the same moment cannot get past the limit together.
    std::optional<Clock::duration> begin(const std::string& profile, Clock::time_point now) {
        // Calls for different tries may come from different threads, and the read, the count and
        // the new wait have to happen as one step.
        std::lock_guard guard(lock_);
        auto& entry = entries_[profile];
        // A try made during the wait changes nothing, so asking repeatedly does not prolong it.
        if (now < entry.wait_until) return entry.wait_until - now;
        // With wrong PINs, tries one to four set no wait. The fifth sets 30 seconds: a try 10
        // seconds later is told 20 more, and one after the wait is over counts as the sixth and
        // sets 60.
        ++entry.wrong;
        if (entry.wrong >= kFreeTries) entry.wait_until = now + wait_after(entry.wrong);
        return std::nullopt;
    }

    void right(const std::string& profile) {
        std::lock_guard guard(lock_);
        // Erasing the entry also removes a wait that begin() has just set: a right PIN on the
        // fifth try would otherwise leave the profile blocked for 30 seconds.
        entries_.erase(profile);
    }

    // The wait after `wrong` wrong PINs in a row (five or more).
    static Clock::duration wait_after(unsigned wrong) {
        // Five wrong PINs give 30 seconds, six give 60, eleven give 1920, and twelve would give
        // 3840 but are cut to 3600. The loop stops once the limit is reached, so a large count can
        // neither overflow the duration nor take long.
        auto wait = kFirstWait;
        for (unsigned n = kFreeTries; n < wrong && wait < kLongestWait; ++n) wait *= 2;
        return std::min(wait, kLongestWait);
    }

private:
    struct Entry {
        // Counts tries that have begun since the last right PIN, including those whose check is
        // still running.
        unsigned wrong = 0;
        Clock::time_point wait_until{};
    };
    std::mutex lock_;
    std::map<std::string, Entry> entries_; // by account and profile id
};

// "Too many wrong PINs. Try again in 30 seconds.": the wait rounded up, in seconds below a
// minute, else in minutes.
std::string pin_wait_text(PinAttempts::Clock::duration wait) {
    // Rounding up keeps the text from promising too short a wait: 29.2 seconds reads as 30, and
    // 0.1 as 1 rather than 0.
    auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    if (seconds < 60)
        return fmt::format("Too many wrong PINs. Try again in {} second{}.", seconds, seconds == 1 ? "" : "s");
    // Adding 59 rounds up to whole minutes: 60 seconds give 1 minute, 61 give 2.
    auto minutes = (seconds + 59) / 60;
    return fmt::format("Too many wrong PINs. Try again in {} minute{}.", minutes, minutes == 1 ? "" : "s");
}

// Must be owned by a shared_ptr: each service call is a coroutine that first takes
// shared_from_this(), so the object outlives its suspensions even if the caller lets go. Profiles
// live in the account's database, and the current identity lives in the identity service, so every
// change of profile goes through switch_identity.
class Service final : public ProfilesService,
                      public ProfileImportService,
                      public std::enable_shared_from_this<Service> {
public:
    Service(StorageLocation location, std::shared_ptr<CapabilityReader> reader, RuntimeHandle runtime,
            ProfilesOptions options)
        : store_(runtime, std::move(location), kMigrations), reader_(std::move(reader)), runtime_(std::move(runtime)),
          now_(std::move(options.now)), verify_pin_(std::move(options.verify_pin)) {
        // Filling the empty options here lets the rest of the class call both functions without
        // checking them.
        if (!now_) now_ = [] { return PinAttempts::Clock::now(); };
        if (!verify_pin_) verify_pin_ = [](std::string_view pin, std::string_view stored) {
            return verify_password(pin, stored);
        };
    }

    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId account) override;
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId account, std::string name, bool kids) override;
    Task<ServiceResult<bool>> profile_is_kids(IdentityState identity) override;
    Task<ServiceResult<void>> enter_profile(AccountId account, std::optional<ProfileId> target,
                                            std::optional<std::string> pin) override;
    Task<ServiceResult<void>> set_profile_pin(AccountId account, ProfileId profile,
                                              std::optional<std::string> pin) override;
    Task<ServiceResult<ProfileSummary>> import_profile(AccountId account, RestoredProfile profile) override;

private:
    // The identity service and the state the account guard passed on.
    struct SignedIn {
        // The state is the snapshot that switch_identity later compares with, so it must be the
        // one the guard saw and not be read again.
        std::shared_ptr<IdentityService> service;
        IdentityState state;
    };

    // The account guard: the caller must act for the signed-in account.
    std::expected<SignedIn, ServiceError> require_signed_in_account(AccountId account) const {
        // The service is looked up at each call, so a missing one becomes an error of that call
        // rather than of the start.
        auto identity = require_service(*reader_, capability_identity());
        if (!identity) return std::unexpected(make_service_error(ServiceErrorKind::Failed, "Identity is unavailable."));
        auto state = (*identity)->current_identity();
        // Only the account is compared. Any profile of that account passes, and a method that
        // needs a certain profile checks that itself.
        if (state.account_id() != account) return std::unexpected(make_request_error(std::string(kOtherAccountText)));
        return SignedIn{*identity, state};
    }

    // Sets the identity the guard let through to `next`, unless it changed meanwhile: a
    // sign-out (or another account) during the PIN check leaves the profile not entered.
    static ServiceResult<void> switch_identity(const SignedIn& signed_in, AccountId account, IdentityState next);

    Task<ServiceResult<std::optional<std::string>>> hash_profile_pin(std::optional<std::string> pin) const;

    ModuleStore store_;
    std::shared_ptr<CapabilityReader> reader_;
    RuntimeHandle runtime_;
    std::function<PinAttempts::Clock::time_point()> now_;
    std::function<bool(std::string_view, std::string_view)> verify_pin_;
    // Shared by all calls of this service, which is what lets parallel tries for one profile see
    // the same count.
    PinAttempts attempts_;
};

ServiceResult<void> Service::switch_identity(const SignedIn& signed_in, AccountId account, IdentityState next) {
    // The swap happens only if the identity is still the one the guard saw, so nothing that
    // changed during a suspension is overwritten.
    if (signed_in.service->compare_and_set_identity(signed_in.state, next)) return ServiceResult<void>{};
    // The order of the checks decides the answer: reaching the wanted state by another call is a
    // success, a different account asks for a sign-in, and what remains is another choice within
    // the same account.
    auto now = signed_in.service->current_identity();
    if (now == next) return ServiceResult<void>{}; // entered by another call meanwhile
    if (now.account_id() != account) return std::unexpected(make_request_error(std::string(kOtherAccountText)));
    return std::unexpected(make_request_error("Another profile was chosen meanwhile."));
}

Task<ServiceOutcome<std::vector<ProfileSummary>>> Service::list_profiles(AccountId account) {
    auto self = shared_from_this();
    // Both guard failures, a missing identity service and another account, are answered as signed
    // out.
    if (!require_signed_in_account(account)) co_return ServiceOutcome<std::vector<ProfileSummary>>::signed_out();
    auto work = [](Database& db) -> std::expected<std::vector<ProfileSummary>, StorageError> {
        // Only whether a PIN exists is selected, so the hash itself stays in the database.
        auto select = db.prepare("SELECT id, name, pin_hash IS NOT NULL, kids FROM profiles ORDER BY created_unix");
        if (!select) return std::unexpected(select.error());
        std::vector<ProfileSummary> list;
        for (;;) {
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) return list;
            auto id = parse_profile_id(select->column_text(0));
            // A row whose id cannot be read is left out, so it does not cost the user the rest of
            // the list.
            if (!id) continue;
            std::string name(select->column_text(1));
            // The picture has to be picked before the name is moved into the summary.
            std::string avatar = pick_profile_avatar(name);
            list.push_back(ProfileSummary{*id, std::move(name), std::move(avatar), select->column_int64(2) != 0,
                                          select->column_int64(3) != 0});
        }
    };
    auto rows = co_await store_.account(account, std::move(work));
    if (!rows) co_return storage_error_for_user(std::move(rows.error()));
    if (rows->empty()) co_return ServiceOutcome<std::vector<ProfileSummary>>::empty();
    co_return std::move(*rows);
}

Task<ServiceResult<ProfileSummary>> Service::create_profile(AccountId account, std::string name, bool kids) {
    auto self = shared_from_this();
    if (auto guard = require_signed_in_account(account); !guard) co_return std::unexpected(guard.error());
    std::string trimmed = trim_white_space(name);
    // The length is counted in Unicode scalars after trimming, not in bytes, so thirty accented
    // letters fit and a name of spaces alone is refused.
    if (trimmed.empty() || scalar_count(trimmed) > kMaxNameCharacters)
        co_return std::unexpected(make_request_error("Profile names need 1 to 30 characters."));
    auto id = new_profile_id();
    if (!id) co_return std::unexpected(id.error());

    // The count, the name check and the insert share one write transaction, so two creations
    // at the same moment can neither pass nine profiles nor clash on a name.
    using Outcome = std::expected<void, ServiceError>;
    // The lambda refers to locals of this coroutine, which stay alive because the coroutine is
    // suspended until the work is done. The result has two layers: the outer error is a storage
    // failure, the inner one a refusal with a text for the user.
    auto work = [&id = *id, &trimmed, kids](Database& db) -> std::expected<Outcome, StorageError> {
        // Immediate mode takes the write lock before the first read, so the count and the name
        // check are still true when the insert runs.
        auto tx = db.transaction(TransactionMode::Immediate);
        if (!tx) return std::unexpected(tx.error());
        auto count = query_int(db, "SELECT COUNT(*) FROM profiles");
        if (!count) return std::unexpected(count.error());
        if (count->value_or(0) >= static_cast<std::int64_t>(kMaxProfiles))
            return Outcome(std::unexpect, make_request_error("Up to 8 profiles per account."));
        // The column's collation applies here too, so "anna" is refused when "Anna" exists.
        // Checking first gives the user a clear message in place of a failed insert.
        auto taken = query_int(db, "SELECT 1 FROM profiles WHERE name = ?1", trimmed, {}, 1);
        if (!taken) return std::unexpected(taken.error());
        if (*taken) return Outcome(std::unexpect, make_request_error("A profile with that name already exists."));
        auto insert = db.prepare("INSERT INTO profiles (id, name, created_unix, kids) VALUES (?1, ?2, ?3, ?4)");
        if (!insert) return std::unexpected(insert.error());
        insert->bind(1, fmt_account_id(id))
            .bind(2, trimmed)
            .bind(3, static_cast<std::int64_t>(unix_now_seconds()))
            .bind(4, kids ? 1 : 0);
        if (auto done = insert->run(); !done) return std::unexpected(done.error());
        if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
        return Outcome{};
    };
    auto created = co_await store_.account(account, std::move(work));
    if (!created) co_return std::unexpected(storage_error_for_user(std::move(created.error())));
    // The storage layer has to be checked before this one, since the inner result exists only if
    // the work ran.
    if (!*created) co_return std::unexpected(created->error());
    std::string avatar = pick_profile_avatar(trimmed);
    // The insert leaves pin_hash null, so a new profile is reported without a PIN.
    co_return ProfileSummary{*id, std::move(trimmed), std::move(avatar), false, kids};
}

Task<ServiceResult<bool>> Service::profile_is_kids(IdentityState identity) {
    auto self = shared_from_this();
    auto profile = identity.profile_id();
    // An identity without a profile is the account itself, which has no kids flag.
    if (!profile) co_return false;
    auto work = [profile = *profile](Database& db) {
        return query_int(db, "SELECT kids FROM profiles WHERE id = ?1", fmt_account_id(profile), {}, 1);
    };
    // Asking never creates a database: an account without one has no profiles, so no kids.
    auto kids = co_await store_.existing(store_.account_path(identity.account_id()), std::move(work));
    // A flag that cannot be read is an error, never "not kids".
    if (!kids) co_return std::unexpected(storage_error_for_user(std::move(kids.error())));
    // Two absences mean false: here no database exists, and in the next line an empty inner value
    // means the database has no such profile.
    if (!*kids) co_return false;
    co_return (**kids).value_or(0) != 0;
}

Task<ServiceResult<std::optional<std::string>>> Service::hash_profile_pin(std::optional<std::string> pin) const {
    // A missing PIN and an empty one both mean no PIN: the result is a success with an empty
    // value, not an error.
    if (!pin || pin->empty()) co_return std::optional<std::string>();
    if (!is_valid_pin(*pin)) co_return std::unexpected(make_request_error(std::string(kPinRuleText)));
    // Argon2 is slow by design, so it runs on the blocking pool and does not hold up other tasks.
    // The reference to the PIN stays valid because the parameter lives in this coroutine until the
    // result arrives.
    auto work = [&pin = *pin] { return hash_password(pin); };
    auto hashed = co_await runtime_.run_blocking(std::move(work));
    // Two things can fail, running the job and hashing itself, and neither may lead to a profile
    // stored without the PIN that was asked for.
    if (!hashed || !*hashed)
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "The PIN could not be secured."));
    co_return std::optional<std::string>(std::move(**hashed));
}

Task<ServiceResult<void>> Service::enter_profile(AccountId account, std::optional<ProfileId> target,
                                                 std::optional<std::string> pin) {
    auto self = shared_from_this();
    auto signed_in = require_signed_in_account(account);
    if (!signed_in) co_return std::unexpected(signed_in.error());
    // No target means leaving the profile for the account itself, which needs no PIN and no
    // database.
    if (!target) co_return switch_identity(*signed_in, account, IdentityState::account(account));

    // The stored PIN, if the profile has one; nullopt when there is no such profile.
    using StoredPin = std::optional<std::optional<std::string>>;
    auto work = [id = *target](Database& db) -> std::expected<StoredPin, StorageError> {
        auto select = db.prepare("SELECT pin_hash FROM profiles WHERE id = ?1");
        if (!select) return std::unexpected(select.error());
        select->bind(1, fmt_account_id(id));
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        // The outer optional is empty when there is no such row, the inner one when the row has no
        // PIN. Keeping them apart stops a deleted profile from being entered as one without a PIN.
        if (!*row) return StoredPin();
        if (select->column_is_null(0)) return StoredPin(std::optional<std::string>());
        return StoredPin(std::optional<std::string>(std::string(select->column_text(0))));
    };
    auto stored = co_await store_.account(account, std::move(work));
    if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));
    if (!*stored)
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That profile no longer exists."));
    const IdentityState next = IdentityState::profile(account, *target);
    if (!**stored) co_return switch_identity(*signed_in, account, next); // no PIN: a given one is ignored

    // The wait after wrong PINs comes before any hash is checked.
    const std::string attempt_key = fmt::format("{}/{}", fmt_account_id(account), fmt_account_id(*target));
    // From here the try counts as wrong until right() is called, so every early return below
    // leaves it counted, including one with no PIN given or a check that could not run.
    if (auto wait = attempts_.begin(attempt_key, now_()))
        co_return std::unexpected(make_request_error(pin_wait_text(*wait)));
    // A missing PIN is false without any hashing and gets the same answer as a wrong one. The
    // references are to members and to this coroutine's own values, which outlive the check.
    auto check = [&verify = verify_pin_, &pin, &hash = ***stored] { return pin && verify(*pin, hash); };
    auto checked = co_await runtime_.run_blocking(std::move(check));
    if (!checked || !*checked) co_return std::unexpected(make_request_error(std::string(kWrongPinText)));
    // The count is cleared before the switch, because the PIN was right even if the switch is then
    // refused.
    attempts_.right(attempt_key);
    // This compares with the snapshot taken before the database read and the hash check, so a
    // sign-out during either of them makes the switch fail.
    co_return switch_identity(*signed_in, account, next);
}

Task<ServiceResult<void>> Service::set_profile_pin(AccountId account, ProfileId profile,
                                                   std::optional<std::string> pin) {
    auto self = shared_from_this();
    auto signed_in = require_signed_in_account(account);
    if (!signed_in) co_return std::unexpected(signed_in.error());
    // The profile must be the current one, not just one of the account's. Whoever changes or
    // removes a PIN has therefore already entered that profile.
    if (signed_in->state != IdentityState::profile(account, profile))
        co_return std::unexpected(make_request_error("Switch to the profile to change its PIN."));
    auto hash = co_await hash_profile_pin(std::move(pin));
    if (!hash) co_return std::unexpected(hash.error());
    // An empty hash takes the PIN off the profile. The update names the profile by id, so the
    // others of the account keep theirs.
    auto work = [profile, &hash = *hash](Database& db) {
        auto update = db.prepare("UPDATE profiles SET pin_hash = ?1 WHERE id = ?2");
        if (!update) return std::expected<void, StorageError>(std::unexpect, update.error());
        update->bind(1, hash).bind(2, fmt_account_id(profile));
        return update->run();
    };
    auto updated = co_await store_.account(account, std::move(work));
    if (!updated) co_return std::unexpected(storage_error_for_user(std::move(updated.error())));
    co_return ServiceResult<void>{};
}

Task<ServiceResult<ProfileSummary>> Service::import_profile(AccountId account, RestoredProfile profile) {
    auto self = shared_from_this();
    if (auto guard = require_signed_in_account(account); !guard) co_return std::unexpected(guard.error());
    // A restored name that is too long is shortened, not refused as in create_profile, because
    // nobody is there to type another one.
    std::string name = truncate_scalars(trim_white_space(profile.name), kMaxNameCharacters);
    if (name.empty() || contains_control(name))
        co_return std::unexpected(make_request_error("A restored profile needs a valid name."));
    auto hash = co_await hash_profile_pin(std::move(profile.pin));
    if (!hash) co_return std::unexpected(hash.error());
    // Hashing takes a moment: the account may have signed out meanwhile.
    if (auto guard = require_signed_in_account(account); !guard) co_return std::unexpected(guard.error());

    // Remembered for the summary at the end, which reports only whether there is a PIN.
    bool has_pin = hash->has_value();
    using Outcome = std::expected<std::string, ServiceError>;
    auto work = [id = profile.id, &name, kids = profile.kids,
                 &hash = *hash](Database& db) -> std::expected<Outcome, StorageError> {
        std::string id_text = fmt_account_id(id);
        auto tx = db.transaction(TransactionMode::Immediate);
        if (!tx) return std::unexpected(tx.error());
        auto exists = query_int(db, "SELECT EXISTS(SELECT 1 FROM profiles WHERE id=?1)", id_text, {}, 1);
        if (!exists) return std::unexpected(exists.error());
        auto count = query_int(db, "SELECT COUNT(*) FROM profiles");
        if (!count) return std::unexpected(count.error());
        // Restoring a profile that is already here replaces its row and adds none, so the limit
        // applies only to a new id. With eight profiles, a repeated import of one of them still
        // works.
        if (exists->value_or(0) == 0 && count->value_or(0) >= static_cast<std::int64_t>(kMaxProfiles))
            return Outcome(std::unexpect,
                           make_request_error("Up to 8 profiles per account. The website profile was not restored."));

        // The name, or on a clash the first 17 characters with " (website n)"; the ninth
        // suffixed candidate is taken unchecked (a clash then fails the insert).
        std::string candidate = name;
        // The suffix " (website 1)" has 12 characters, so 17 + 12 = 29 stays within the limit of
        // 30.
        std::string prefix = truncate_scalars(name, 17);
        // If "Anna" is taken, the next round checks "Anna (website 1)", then "Anna (website 2)",
        // and so on. The profile's own row is excluded by its id, so importing it again does not
        // clash with itself.
        for (int n = 1; n <= 9; ++n) {
            auto taken =
                query_int(db, "SELECT EXISTS(SELECT 1 FROM profiles WHERE name=?1 AND id<>?2)", candidate, id_text, 2);
            if (!taken) return std::unexpected(taken.error());
            if (taken->value_or(0) == 0) break;
            candidate = fmt::format("{} (website {})", prefix, n);
        }

        // On a known id the name, kids flag and PIN are overwritten, and a restored profile
        // without a PIN clears the one stored. created_unix is left alone, so the profile keeps
        // its place in the list, which is sorted by it.
        auto upsert = db.prepare("INSERT INTO profiles (id,name,created_unix,kids,pin_hash) VALUES (?1,?2,?3,?4,?5) "
                                 "ON CONFLICT(id) DO UPDATE SET name=excluded.name,kids=excluded.kids,"
                                 "pin_hash=excluded.pin_hash");
        if (!upsert) return std::unexpected(upsert.error());
        upsert->bind(1, id_text)
            .bind(2, candidate)
            .bind(3, static_cast<std::int64_t>(unix_now_seconds()))
            .bind(4, kids ? 1 : 0)
            .bind(5, hash);
        if (auto done = upsert->run(); !done) return std::unexpected(done.error());
        if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
        // The name goes back to the caller because it may have gained a suffix.
        return Outcome(std::move(candidate));
    };
    auto stored = co_await store_.account(account, std::move(work));
    if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));
    if (!*stored) co_return std::unexpected(stored->error());
    // The picture comes from the name as stored, so it matches what list_profiles will show.
    std::string avatar = pick_profile_avatar(**stored);
    co_return ProfileSummary{profile.id, std::move(**stored), std::move(avatar), has_pin, profile.kids};
}

class ProfilesModule final : public Module {
public:
    explicit ProfilesModule(ProfilesOptions options) : options_(std::move(options)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // One service object stands behind both capabilities, so imports and profile entry share
        // one store and one count of wrong PINs. The options are copied and stay with the module.
        auto service = std::make_shared<Service>(context.storage_location(), context.capabilities(),
                                                 context.spawner()->runtime(), options_);
        if (auto provided = context.provide(capability_profiles(), service);
            !provided)
            return provided;
        auto key = make_capability_key("ProfileImport", 1);
        if (!key) return std::unexpected(fmt_id_error(key.error()));
        return context.provide(typed_capability<ProfileImportService>(std::move(*key)),
                               service);
    }

private:
    ProfilesOptions options_;
};

} // namespace
} // namespace profiles

std::unique_ptr<Module> new_profiles_module() { return new_profiles_module(ProfilesOptions{}); }

std::unique_ptr<Module> new_profiles_module(ProfilesOptions options) {
    return std::make_unique<profiles::ProfilesModule>(std::move(options));
}

} // namespace nortavine
