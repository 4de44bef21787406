// The website session of a local account (its credential-store entry), TV-code linking with its
// poller, the check and the sign-out, the restore registrations, and the per-account notice.
#pragma once

#include "state.hpp"

#include "nortavine/contracts/errors.hpp"
#include "nortavine/network/errors.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::norta_account {

inline constexpr std::string_view kSessionEntryPrefix = "norta-account:";

inline constexpr std::string_view kCredentialTaskText = "The credential task could not finish.";
inline constexpr std::string_view kCredentialStoreText = "The system credential store is unavailable. Please try again.";
inline constexpr std::string_view kUnreadableSessionText =
    "The saved website session is unreadable. Sign out and link the TV again.";
inline constexpr std::string_view kLinkFirstText = "Link this TV first.";
inline constexpr std::string_view kLinkedText = "Website account linked.";
inline constexpr std::string_view kRetryingText = "Connection interrupted. Retrying until the code expires\u2026";
inline constexpr std::string_view kLinkEndedText = "This link request ended. Request a new TV code.";
inline constexpr std::string_view kLinkRefusedText = "The website could not complete this link. Request a new code.";
inline constexpr std::string_view kSignedOutText = "Signed out of the website. Local data is preserved.";
inline constexpr std::string_view kConnectionWorksText = "Website account connection is working.";

// "norta-account:" + the account id in 32 lowercase hex digits.
std::string session_entry_name(AccountId account);

// A ServiceError of this module: transient, of the given kind.
ServiceError account_error(std::string_view message, ServiceErrorKind kind = ServiceErrorKind::Invalid);

// ------------------------------------------------------------------ the session entry
// Each runs its credential-store call on the blocking pool. Failures: kCredentialTaskText when the
// blocking task did not run to its end, kCredentialStoreText when the store failed (both kind
// Failed), kUnreadableSessionText (kind Invalid) when the entry holds no usable session (the
// entry is left in place).

Task<ServiceResult<std::optional<Session>>> load_website_session(State state, AccountId account);
Task<ServiceResult<void>> save_website_session(State state, AccountId account, std::string text);
Task<ServiceResult<void>> delete_website_session(State state, AccountId account); // none stored is done

// ------------------------------------------------------------------ accounts, attempts, notices

// The module runs, Identity@1 is there and has exactly this account signed in.
bool is_active_account(const WebsiteAccountState& state, AccountId account);
// The account is active and its pending attempt is this one and has not passed its deadline.
bool link_is_current(WebsiteAccountState& state, AccountId account, std::string_view link_id);
// Ends the attempt with `message` as the account's notice, only while the attempt is still this
// one; a newer attempt and its notice are left alone.
void finish_link(WebsiteAccountState& state, AccountId account, std::string_view link_id, std::string_view message);
void set_notice(WebsiteAccountState& state, AccountId account, std::string message);
// The website profile whose data the restore put into the account's default scope, under which
// that scope's progress is uploaded; set by the restore, read by the upload.
void set_merged_website_profile(WebsiteAccountState& state, AccountId account, std::string remote_profile);
std::optional<std::string> merged_website_profile_of(WebsiteAccountState& state, AccountId account);
std::optional<std::string> notice_of(WebsiteAccountState& state, AccountId account);

// What the last call to the website with the account's session found: an answer (also a refusal
// or an unreadable reply: the website was there) or no way through to it (no answer, a time-out,
// an error of the website's own). Only the check and the restore note it; signing out forgets it.
void note_website_answered(WebsiteAccountState& state, AccountId account);
void note_website_failure(WebsiteAccountState& state, AccountId account, const NetworkError& error);
bool website_unreachable(WebsiteAccountState& state, AccountId account);

// The notice a restore leaves: "The restore at " + the local time of `when` as HH:MM + " finished."
// or " failed." + " " + the restore's own text.
std::string restore_notice(std::int64_t when, bool finished, std::string_view text);

// ------------------------------------------------------------------ card actions
// Each expects the caller to hold the session lock.

// Asks the website for a TV code, records the attempt and starts its poller.
Task<ServiceResult<std::string>> start_website_link(State state, AccountId account);
// Asks the website who the stored token belongs to and keeps the answer.
Task<ServiceResult<std::string>> check_website_session(State state, AccountId account);
// Forgets the session (and tells the website), ends the attempt and the restore of the account.
Task<ServiceResult<std::string>> sign_out_website(State state, AccountId account);

// The poller of one attempt; started by start_website_link.
Task<void> website_link_task(State state, AccountId account, std::string link_id, std::string device_code,
                             std::uint64_t interval);

// ------------------------------------------------------------------ restores

// Registers a restore for the account and starts it, unless one is registered already.
// `household_asked`: started by the card's Restore website data or a fresh link (see RestoreRun).
void start_website_restore(const State& state, AccountId account, Session session, bool household_asked = false);
// The task of one registered restore: runs it and, while it is still registered, unregisters it
// and shows its result as the account's notice.
Task<void> run_website_restore(State state, AccountId account, std::string token, Session session,
                               bool household_asked);
// Downloads the website's snapshot and hands it to the state's restore_snapshot, holding the
// module's restore lock for the whole run. A 401 or 403 forgets the stored session when it still
// holds the token that was refused.
Task<ServiceResult<std::string>> restore_website_data(State state, AccountId account, Session session,
                                                      std::string token, bool household_asked = false);
// Succeeds while the account is active and the restore `token` is still registered for it;
// otherwise the restore's cancellation (restore_cancelled_error).
ServiceResult<void> restore_is_current(WebsiteAccountState& state, AccountId account, std::string_view token);
// Starts a restore when the account has a stored session; a failure to load is dropped.
Task<void> restore_if_linked(State state, AccountId account);

} // namespace nortavine::norta_account
