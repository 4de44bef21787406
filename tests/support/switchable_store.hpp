// A credential store in memory that fails every call while `failing` is set. Writes that went
// through can be waited for.
#pragma once

#include "nortavine/system/credential_store.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {

class SwitchableStore final : public CredentialStore {
public:
    std::atomic<bool> failing{false};
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override;
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override;
    std::expected<void, CredentialError> remove(std::string_view name) override;
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override;
    // The secret stored under `name`, read past `failing`.
    std::optional<std::string> peek(std::string_view name);
    // Stores a secret past `failing`, without counting as a write.
    void put(std::string_view name, std::string_view secret) { (void)memory_.write(name, secret); }
    // Waits until `name` has been written; false when it was not in time.
    bool wait_for_write(std::string_view name, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until `name` has been read (past `failing` or not) since the store was made; false when
    // it was not in time.
    bool wait_for_read(std::string_view name, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    MemoryCredentialStore memory_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<std::string> writes_;
    std::vector<std::string> reads_;
    std::condition_variable read_;
};

} // namespace nortavine::testing_support
