// The credential store: where every secret the application must remember lives (API keys,
// tokens, provider passwords, the remembered sign-in). Entries are named by our own texts,
// a module prefix and the account or profile they belong to ("tmdb-api-key",
// "calendar:thesportsdb", "live-tv:<account id>").
//
// On Linux the store is the desktop's Secret Service (gnome-keyring, KWallet, KeePassXC ...)
// reached over D-Bus; when none answers, secrets stay in process memory for the session.
// Secrets are never written to a file or a database, never logged and never part of an error.
#pragma once

#include "nortavine/contracts/errors.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {

// What went wrong, in technical words for the log. Never holds a secret.
struct CredentialError {
    std::string message;
    friend bool operator==(const CredentialError&, const CredentialError&) = default;
};

// The text the user sees whenever the credential store cannot be used.
inline constexpr std::string_view credential_store_unavailable_text = "The system credential store isn't available.";

// Logs "[credentials] " + the error's message (one line) and gives the user-facing error:
// the text above, not transient, kind Failed.
ServiceError credential_error_for_user(const CredentialError& error);

// Every implementation is thread-safe; every call may block for a short, bounded time, so
// callers on the runtime run them on the blocking pool.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The entry's secret, or nullopt when there is no such entry.
    virtual std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) = 0;
    // Creates the entry or replaces its secret.
    virtual std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) = 0;
    // Deletes the entry; an absent entry counts as removed.
    virtual std::expected<void, CredentialError> remove(std::string_view name) = 0;
    // Names of the entries that begin with `prefix` (all of ours for ""), sorted, no duplicates.
    virtual std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) = 0;
};

// Entry names must be non-empty UTF-8 text without NUL characters.
std::expected<void, CredentialError> check_entry_name(std::string_view name);

// Secrets kept in this process's memory only: for tests, and the fallback when the system
// has no credential store.
class MemoryCredentialStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override;
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override;
    std::expected<void, CredentialError> remove(std::string_view name) override;
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> entries_;
};

// Keeps what was last read or written of each entry in memory in front of a slow store (the
// Secret Service answers over D-Bus), so a page of titles that needs the same token dozens of
// times reads it once. Every write and removal goes to the store first and then updates the
// copy; a failed one forgets the copy, since the store's state is then unknown. Failures are
// never kept. A read that raced a change keeps its answer out of the copy. At most `capacity`
// entries are kept; beyond that the copy starts afresh. list() always asks the store.
class CachingCredentialStore final : public CredentialStore {
public:
    explicit CachingCredentialStore(std::unique_ptr<CredentialStore> store, std::size_t capacity = 256);

    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override;
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override;
    std::expected<void, CredentialError> remove(std::string_view name) override;
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override;

private:
    void remember(std::string_view name, std::optional<std::string> value, std::uint64_t seen_generation);

    std::unique_ptr<CredentialStore> store_;
    std::size_t capacity_;
    std::mutex mutex_;
    // Writes and removals reach the store and then the copies one at a time, so two changes of
    // one entry can never land in the store in one order and in the copies in the other.
    std::mutex change_mutex_;
    std::uint64_t generation_ = 0; // counts changes, so a read that raced one is not kept
    std::map<std::string, std::optional<std::string>, std::less<>> copies_;
};

struct SecretServiceOptions {
    // Bound of every call; a store that does not answer by then gives an error.
    std::chrono::milliseconds timeout{5000};
    // Bound of the one probe open_credential_store makes.
    std::chrono::milliseconds probe_timeout{2000};
};

// The Secret Service (gnome-keyring, KWallet, KeePassXC ...) on the session bus of the
// environment, through libsecret. Items use the schema "org.nortavine.Credential" with the
// attributes application="nortavine" and name=<entry name>, live in the default collection and
// carry the label "Nortavine: <entry name>".
// One thread of ours ("nortavine-creds") drives all D-Bus traffic, one call after another;
// callers wait for it at most the time-out, then the call is cancelled and gives "the
// credential store did not answer in time" (a write the service had already received may
// still take effect). Destroy the store only when no call is running; that joins the thread.
class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(SecretServiceOptions options = {});
    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override;
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override;
    std::expected<void, CredentialError> remove(std::string_view name) override;
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override;

    // One round trip to the service (a search that matches nothing), bounded by the probe
    // time-out: success means a Secret Service answers.
    std::expected<void, CredentialError> probe();

private:
    class Worker;
    SecretServiceOptions options_;
    std::unique_ptr<Worker> worker_;
};

// The store the application uses: the Secret Service (behind a CachingCredentialStore) when one
// answers, else (after one log line) a memory store for this session. NORTAVINE_CREDENTIALS=memory forces the memory store.
std::unique_ptr<CredentialStore> open_credential_store(const SecretServiceOptions& options = {});

} // namespace nortavine
