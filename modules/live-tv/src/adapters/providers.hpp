// The account's IPTV providers: the records, the text kept in the credential store (with the
// extra guide links, which may carry a user name and password too), the validation of the
// connection form's fields and the label that names a provider.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nortavine::live_tv {

struct M3uProvider {
    std::string url;
    friend bool operator==(const M3uProvider&, const M3uProvider&) = default;
};
struct XtreamProvider {
    std::string server;
    std::string username;
    std::string password;
    friend bool operator==(const XtreamProvider&, const XtreamProvider&) = default;
};
struct StalkerProvider {
    std::string portal;
    std::string mac;
    friend bool operator==(const StalkerProvider&, const StalkerProvider&) = default;
};
using Provider = std::variant<M3uProvider, XtreamProvider, StalkerProvider>;

struct Saved {
    std::uint32_t slot = 0;
    Provider provider;
    friend bool operator==(const Saved&, const Saved&) = default;
};

// Everything the account's credential entry holds.
struct ProviderList {
    std::vector<Saved> providers;
    std::string guides; // the extra guide links, joined by ", "
    friend bool operator==(const ProviderList&, const ProviderList&) = default;
};

inline constexpr std::size_t kMaxProviders = 5;

// "live-tv:" + the account id.
std::string provider_entry_name(const AccountId& account);

// The entry's text: the compact array of providers, or, when there are guide links, an object
// holding that array under "providers" and the links under "guides".
std::string write_provider_list(const ProviderList& list);
// Reads every form ever written (that object, the array, a single provider of the oldest
// form); anything else is an empty list.
ProviderList read_provider_list(std::string_view text);

std::optional<std::string> normalize_address(std::string_view text);
std::optional<std::string> normalize_mac(std::string_view text);

using FormFields = std::vector<std::pair<std::string, std::string>>;
std::expected<Provider, ServiceError> provider_from_fields(const FormFields& fields);

// The host of an address with its port, without any user name or password before it.
std::string address_host(std::string_view address);
std::string provider_label(const Provider& provider);

} // namespace nortavine::live_tv
