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
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.starts_with(prefix); ++it) {
        names.push_back(it->first);
    }
    return names;
}

std::unique_ptr<CredentialStore> open_credential_store(const SecretServiceOptions& options) {
    if (const char* choice = std::getenv("NORTAVINE_CREDENTIALS"); choice && std::string_view(choice) == "memory") {
        kLog.info("NORTAVINE_CREDENTIALS=memory: secrets are kept in memory for this session");
        return std::make_unique<MemoryCredentialStore>();
    }
    auto store = std::make_unique<SecretServiceStore>(options);
    if (auto answered = store->probe(); !answered) {
        kLog.warning("no system credential store answered ({}); secrets are kept in memory for this session",
                     answered.error().message);
        return std::make_unique<MemoryCredentialStore>();
    }
    return store;
}

} // namespace nortavine
