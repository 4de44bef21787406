// The Xtream Codes client: the account, categories and streams of the player interface turned
// into the provider's channels, its guide address and the server's clock offset.
#pragma once

#include "adapters/providers.hpp"
#include "adapters/requests.hpp"
#include "application/records.hpp"
#include "nortavine/contracts/service.hpp"

#include <string_view>

namespace nortavine::live_tv {

Task<ServiceResult<PlaylistContent>> fetch_xtream(XtreamProvider provider, TransferBounds bounds = {});

// Reads the replies (exposed for tests and the benchmark).
std::int64_t server_clock_offset(std::string_view account_reply);
// The channels of a streams reply, read into the compact list as the reply is read and at most
// kMaxProviderChannels of them, or none when the reply is valid JSON but not an array; an error
// text when it is not JSON.
std::expected<std::optional<ChannelList>, std::string>
read_xtream_streams(std::string_view reply, const KeyMap<std::string>& categories, const XtreamProvider& provider);
// At most kMaxProviderGroups categories, their names cut to the length the guide shows.
KeyMap<std::string> read_xtream_categories(std::string_view reply);

std::string xtream_interface_address(const XtreamProvider& provider);
std::string xtream_guide_address(const XtreamProvider& provider);

} // namespace nortavine::live_tv
