// Taking credentials out of an address: for records written before addresses that need a
// credential travelled as references (see services/address_access.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortavine {

// The address without the credentials it carries:
// - the user name and password before the host ("http://user:password@host/...") go;
// - query parameters that carry a credential go: X-Plex-Token, api_key, ApiKey, X-Emby-Token
//   and password (names compared without ASCII case, after percent-decoding); a query left
//   empty goes with its '?';
// - an IPTV provider's address whose path holds the user name and password cannot be used
//   without them: its path ends in /live/<user>/<password>/<id>, /movie/..., /series/... or
//   /timeshift/<user>/<password>/<minutes>/<start>/<id> (<id> digits with an optional
//   extension). None then: the caller drops the address.
// Everything else stays as it was, byte for byte. Texts without a "scheme://" start and
// references (plex://, jellyfin://, iptv://) come back unchanged.
std::optional<std::string> address_without_credentials(std::string_view address);

// Every %XX (hex digits of either case) as the byte it stands for; a '%' without two hex digits
// after it stays as it is.
std::string percent_decode(std::string_view text);

} // namespace nortavine
