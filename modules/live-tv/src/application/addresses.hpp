// Addresses that carry a provider's credentials never leave the module. A stream or catch-up
// address handed to the player, the downloads or any other module is either free of every
// credential the module keeps, or a reference the module turns back into the address when it
// is used (AddressAccessIptv@1):
//
//   iptv://<slot>/live/<stream>          an Xtream stream: server/live/<user>/<password>/<stream>
//   iptv://<slot>/movie/<stream>         the same for movie/, series/ and timeshift/
//   iptv://<slot>/channel/<channel id>   a lineup channel's stream (Stalker: a link made then)
//   iptv://<slot>/catch-up/<channel id>/<start>/<stop>   a past programme of that channel
//
// <slot> is the provider's number in the account; a reference of a provider the account no
// longer has resolves to nothing.
//
// The card shows the extra guide links with their credentials masked and reads a masked link
// sent back as the link it stands for.
#pragma once

#include "adapters/providers.hpp"
#include "application/records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nortavine::live_tv {

inline constexpr std::string_view kReferenceScheme = "iptv://";
inline constexpr std::string_view kMask = "****";

// ---- credentials in addresses

// Whether a query key names a credential (username, user, password, pass, token, key, mac, ...;
// ASCII case ignored).
bool is_credential_key(std::string_view key);
// The address with the user name and password before its host and the values of its
// credential query keys replaced by kMask: http://****:****@host/x?user=****&a=1.
std::string mask_address(std::string_view address);
// The texts of the address that are credentials: the user name and password before the host and
// the values of credential query keys, each as written and percent-decoded.
std::vector<std::string> address_credentials(std::string_view address);

// Every text a provider's addresses may carry that must not leave the module: the Xtream user
// name and password, the Stalker MAC address, the credentials of an M3U playlist's address;
// each as it is and percent-encoded.
std::vector<std::string> provider_secrets(const Provider& provider);
bool carries_secret(std::string_view text, const std::vector<std::string>& secrets);

// ---- references

struct XtreamReference {
    std::string kind; // live, movie, series, timeshift
    std::string tail; // what follows the password
};
struct ChannelReference {
    std::string channel; // the lineup channel id
};
struct CatchUpReference {
    std::string channel;
    std::int64_t start = 0;
    std::int64_t stop = 0;
};
struct Reference {
    std::uint32_t slot = 0;
    std::variant<XtreamReference, ChannelReference, CatchUpReference> target;
};

// None for anything but a well-formed reference (the scheme is read without case).
std::optional<Reference> parse_reference(std::string_view text);
std::string write_reference(const Reference& reference);

// The address to hand out for `address`, a stream of the lineup channel `channel_id` (or, with
// `programme`, a past programme of it) from the provider in `slot`: an Xtream address becomes
// its Xtream reference; any other that carries a secret becomes a channel or catch-up reference;
// the rest go out as they are.
std::string outside_address(std::uint32_t slot, const Provider& provider, const std::vector<std::string>& secrets,
                            std::string_view channel_id, std::string_view address,
                            std::optional<std::pair<std::int64_t, std::int64_t>> programme = std::nullopt);

// The Xtream address a reference stands for.
std::string xtream_address(const XtreamProvider& provider, const XtreamReference& reference);

} // namespace nortavine::live_tv
