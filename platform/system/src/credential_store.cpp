/*
 * Keeps secrets by entry name, in process memory or in a slower store with copies held in front of
 * it, and picks between the two at start-up. The memory store checks each name it is given and
 * then works on one sorted map under a mutex. The caching store answers a read from its copies
 * when it can; otherwise it asks the store without holding the copies' lock and keeps the answer
 * if the change counter has not moved. Writes and removals queue on a second mutex, taken before
 * the first.
 */
#include "nortavine/system/credential_store.hpp"

#include "nortavine/log/log.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nortavine {

namespace {
constexpr log::Logger kLog("credentials");
}

ServiceError credential_error_for_user(const CredentialError& error) {
    kLog.error(error.message);
    return ServiceError{std::string(credential_store_unavailable_text), false, ServiceErrorKind::Failed};
}

std::expected<void, CredentialError> check_entry_name(std::string_view name) {
    if (name.empty()) {
        return std::unexpected(CredentialError{"empty entry name"});
    }
    // The length form of the check is needed because a string_view need not end in NUL.
    if (name.find('\0') != std::string_view::npos || !g_utf8_validate_len(name.data(), name.size(), nullptr)) {
        return std::unexpected(CredentialError{"entry name is not valid UTF-8 text"});
    }
    return {};
}

std::expected<std::optional<std::string>, CredentialError> MemoryCredentialStore::read(std::string_view name) {
    if (auto checked = check_entry_name(name); !checked) {
        return std::unexpected(checked.error());
    }
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(name); it != entries_.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::expected<void, CredentialError> MemoryCredentialStore::write(std::string_view name, std::string_view secret) {
    if (auto checked = check_entry_name(name); !checked) {
        return checked;
    }
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(name), std::string(secret));
    return {};
}

std::expected<void, CredentialError> MemoryCredentialStore::remove(std::string_view name) {
    if (auto checked = check_entry_name(name); !checked) {
        return checked;
    }
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(name); it != entries_.end()) {
        entries_.erase(it);
    }
    return {};
}

std::expected<std::vector<std::string>, CredentialError> MemoryCredentialStore::list(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    // Names sharing a prefix are neighbours in the sorted map: with "calendar:a", "live-tv:1" and
    // "tmdb-api-key", the prefix "live-tv:" starts at the second and stops at the third. An empty
    // prefix matches every entry.
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.starts_with(prefix); ++it) {
        names.push_back(it->first);
    }
    return names;
}

CachingCredentialStore::CachingCredentialStore(std::unique_ptr<CredentialStore> store, std::size_t capacity)
    : store_(std::move(store)), capacity_(std::max<std::size_t>(capacity, 1)) {}

std::expected<std::optional<std::string>, CredentialError> CachingCredentialStore::read(std::string_view name) {
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(mutex_);
        if (auto it = copies_.find(name); it != copies_.end()) return it->second;
        seen = generation_;
    }
    auto value = store_->read(name);
    // This tests that the call succeeded, not that the entry exists, so a missing entry is
    // remembered as nullopt too.
    if (value) remember(name, *value, seen);
    return value;
}

std::expected<void, CredentialError> CachingCredentialStore::write(std::string_view name, std::string_view secret) {
    std::lock_guard change(change_mutex_);
    auto written = store_->write(name, secret);
    // Taken only after the store has answered, so cached reads don't wait for a slow write.
    std::lock_guard lock(mutex_);
    // Counted even when the write failed: a read that began at 4 finds 5 here and its answer is
    // not kept.
    ++generation_;
    if (!written) {
        if (auto it = copies_.find(name); it != copies_.end()) copies_.erase(it);
        return written;
    }
    // Replacing a copy adds none, so only a new name can empty a full map.
    if (copies_.size() >= capacity_ && !copies_.contains(name)) copies_.clear();
    copies_.insert_or_assign(std::string(name), std::optional<std::string>(std::string(secret)));
    return written;
}

std::expected<void, CredentialError> CachingCredentialStore::remove(std::string_view name) {
    std::lock_guard change(change_mutex_);
    auto removed = store_->remove(name);
    std::lock_guard lock(mutex_);
    ++generation_;
    if (!removed) {
        if (auto it = copies_.find(name); it != copies_.end()) copies_.erase(it);
        return removed;
    }
    if (copies_.size() >= capacity_ && !copies_.contains(name)) copies_.clear();
    // The nullopt copy lets the next read report the entry absent without asking the store.
    copies_.insert_or_assign(std::string(name), std::nullopt);
    return removed;
}

std::expected<std::vector<std::string>, CredentialError> CachingCredentialStore::list(std::string_view prefix) {
    return store_->list(prefix);
}

void CachingCredentialStore::remember(std::string_view name, std::optional<std::string> value,
                                      std::uint64_t seen_generation) {
    std::lock_guard lock(mutex_);
    // The counter covers all entries, so a change to another name also discards this answer; the
    // cost is one more store read later.
    if (generation_ != seen_generation) return;
    if (copies_.size() >= capacity_) copies_.clear();
    copies_.insert_or_assign(std::string(name), std::move(value));
}

std::unique_ptr<CredentialStore> open_credential_store(const SecretServiceOptions& options) {
    if (const char* choice = std::getenv("NORTAVINE_CREDENTIALS"); choice && std::string_view(choice) == "memory") {
        kLog.info("NORTAVINE_CREDENTIALS=memory: secrets are kept in memory for this session");
        return std::make_unique<MemoryCredentialStore>();
    }
    auto store = std::make_unique<SecretServiceStore>(options);
    // Probed before wrapping, since probe() is not part of the CredentialStore interface.
    if (auto answered = store->probe(); !answered) {
        kLog.warning("no system credential store answered ({}); secrets are kept in memory for this session",
                     answered.error().message);
        return std::make_unique<MemoryCredentialStore>();
    }
    return std::make_unique<CachingCredentialStore>(std::move(store));
}

} // namespace nortavine
