// Who is signed in and which profile is active: passed first to every service operation.
#pragma once

#include "nortavine/contracts/ids.hpp"

#include <optional>
#include <string>

namespace nortavine {

class IdentityState {
public:
    enum class Form : std::uint8_t { Anonymous, Account, Profile };

    IdentityState() = default;
    static IdentityState anonymous() { return {}; }
    static IdentityState account(AccountId id) { return IdentityState(Form::Account, id, {}); }
    static IdentityState profile(AccountId id, ProfileId profile) { return IdentityState(Form::Profile, id, profile); }

    Form form() const { return form_; }
    bool is_anonymous() const { return form_ == Form::Anonymous; }
    // The signed-in account, when there is one.
    std::optional<AccountId> account_id() const {
        return form_ == Form::Anonymous ? std::nullopt : std::optional<AccountId>(account_);
    }
    // The active profile, when there is one.
    std::optional<ProfileId> profile_id() const {
        return form_ == Form::Profile ? std::optional<ProfileId>(profile_) : std::nullopt;
    }
    // The text stored in per-profile columns: the profile id, or "" for the account's default scope.
    std::string profile_column() const { return form_ == Form::Profile ? fmt_account_id(profile_) : std::string(); }

    friend bool operator==(const IdentityState&, const IdentityState&) = default;

private:
    IdentityState(Form form, AccountId account, ProfileId profile) : form_(form), account_(account), profile_(profile) {}
    Form form_ = Form::Anonymous;
    AccountId account_{};
    ProfileId profile_{};
};

// A text naming the form and its ids, for in-memory cache keys only.
std::string identity_cache_text(const IdentityState& identity);

} // namespace nortavine
