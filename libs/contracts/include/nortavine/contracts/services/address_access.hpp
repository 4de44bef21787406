// AddressAccess<Name>@1: the credential an address needs, added only when the address is used.
//
// Secrets live only in the credential store, so an address that needs one (a Plex server token,
// a Jellyfin or Emby api key, an IPTV provider's user name and password) never leaves the module
// that keeps the secret. Records that travel (posters, stream addresses, downloads, progress)
// carry a reference instead, whose scheme names the module that understands it:
//
//   plex://<server id>/<path and query>        the Plex module       AddressAccessPlex@1
//   jellyfin://<server key>/<path and query>   Jellyfin and Emby     AddressAccessJellyfin@1
//   iptv://<provider id>/<rest>                Live TV providers     AddressAccessIptv@1
//   download://<account id>/<download id>      the downloads module  AddressAccessDownloads@1
//
// Whoever makes the request (the player, the downloads worker, the picture loader) asks that
// module for the address to use at that moment, uses it for that one request and never stores,
// logs or shows it.
//
// A download's reference is the one that leads to a local file: the downloads module answers
// with the real path of its own finished file, and only the player takes it, for the household's
// own request. Every other reference leads to a web address.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace nortavine {

inline constexpr std::string_view kFamilyAddressAccess = "AddressAccess";

class AddressAccessService {
public:
    virtual ~AddressAccessService() = default;
    // The address to request now for a reference this module handed out, with its credential.
    // NotFound when the account, server or provider behind it is gone or signed out; Invalid for
    // a reference this module does not understand.
    virtual Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) = 0;
};

// The member name of the module that understands `address` when it is a reference ("Plex" for
// plex://, "Jellyfin" for jellyfin://, "Iptv" for iptv://, "Downloads" for download://, schemes
// compared without case); none for any other address, which is used as it is.
std::optional<std::string_view> address_access_name(std::string_view address);

// Whether `address` is a finished download's reference (download://...).
bool is_download_reference(std::string_view address);

// The capability that resolves `address`, when it is a reference.
std::optional<Capability<AddressAccessService>> address_access_capability(std::string_view address);

// The two parts of a reference "<scheme>://<owner>/<path>".
struct AddressReference {
    std::string owner; // lower-cased
    std::string path;  // a server path: "/..." and the query after it
};

// Reads a reference of `scheme` (given lower-case, e.g. "plex://"; compared without case). The
// owner must be 1 to 64 letters, digits or '-'; the path must start with exactly one '/' (so it
// stays on the server whatever origin is put in front of it) and hold no white space, control
// character, '\' or '#'.
std::optional<AddressReference> read_address_reference(std::string_view reference, std::string_view scheme);

// `address` with "name=value" added to its query; the value is put in as it is given.
std::string with_query_parameter(std::string_view address, std::string_view name, std::string_view value);

// A short stable name for a text (16 hex digits of its FNV-1a hash), for an owner that must not
// show what it names (a server's address, say).
std::string stable_text_key(std::string_view text);

} // namespace nortavine
