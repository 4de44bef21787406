// A credential store in memory that fails every call while `failing` is set.
#pragma once

#include "nortavine/system/credential_store.hpp"

#include <atomic>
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

private:
    MemoryCredentialStore memory_;
};

} // namespace nortavine::testing_support
