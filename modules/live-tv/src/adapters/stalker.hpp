// The Stalker portal client: the portal found under the address typed, the set-top-box login
// with the MAC address, the channel list page by page, stream links and the 48-hour guide.
#pragma once

#include "adapters/providers.hpp"
#include "adapters/requests.hpp"
#include "application/countries.hpp"
#include "application/records.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/errors.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nortavine::live_tv {

struct StalkerSession {
    std::string portal; // the candidate address that answered the handshake
    std::string mac;
    std::string token;
    TransferBounds bounds; // of every request of the session
};

std::vector<std::string> stalker_portal_candidates(std::string_view portal);
std::vector<std::pair<std::string, std::string>> stalker_headers(const StalkerSession& session);
std::string stalker_address(const StalkerSession& session, std::string_view query);

// A portal's reply, held whole and checked as JSON, and where its "js" member stands in it.
struct StalkerReply {
    std::string body;
    std::size_t at = 0, length = 0;
    // The "js" member as JSON text ("null" when it has none or the reply is no object).
    std::string_view payload() const;
};
std::expected<StalkerReply, NetworkError> read_stalker_reply(std::string body);

// The reply's "js" member as JSON text ("null" when it has none or the reply is no object).
Task<ServiceResult<std::string>> stalker_request(StalkerSession session, std::string query);
Task<ServiceResult<StalkerSession>> open_stalker_session(std::string portal, std::string mac,
                                                         TransferBounds bounds = {});

// The channel list's pages together are read up to this many bytes (a real portal sends its
// whole list in a few MiB); the walk ends with what they gave.
inline constexpr std::size_t kMaxStalkerPageBytes = kMaxReplyBytes;
Task<ServiceResult<PlaylistContent>> fetch_stalker(StalkerProvider provider, TransferBounds bounds = {},
                                                   std::size_t page_bytes = kMaxStalkerPageBytes);
// The new command of create_link, when the portal gave one.
Task<ServiceResult<std::optional<std::string>>> stalker_create_link(StalkerSession session, std::string command);
Task<ServiceResult<std::vector<Programme>>> fetch_stalker_guide(StalkerSession session);

std::optional<std::string> stream_address_from_command(std::string_view command);

// The readers of the payloads (exposed for tests).
// The guide's programmes, their texts cut to the length the guide shows, as many as the bounds
// of one guide allow (kMaxGuideProgrammes, and `keep_bytes` of records and texts).
std::vector<Programme> read_stalker_guide(std::string_view payload, std::size_t keep_bytes = kMaxGuideKeptBytes);
// At most kMaxProviderGroups genres, their titles cut to the length the guide shows.
KeyMap<std::string> read_stalker_genres(std::string_view payload);

// The hash a channel fetch keeps of each raw id it has seen.
std::uint64_t stalker_id_hash(std::string_view raw_id);

// What a channel fetch keeps across pages: the channels, two hashes of each raw id seen (the
// first the key, the second telling a repeated id from another one of the same first hash), and
// what each channel is read with.
struct StalkerChannels {
    ChannelList channels;
    std::unordered_map<std::uint64_t, std::uint64_t> seen;
    std::unordered_set<std::uint64_t> seen_past_a_shared_hash; // second hashes of those ids
    std::uint64_t (*id_hash)(std::string_view) = &stalker_id_hash;
    KeyMap<std::string> genres;
    CountryDetector countries;
};
struct StalkerPage {
    std::size_t added = 0, elements = 0;
    std::uint64_t total = 0;
};
// One page's payload read into `into`, up to kMaxProviderChannels channels in all.
StalkerPage read_stalker_channel_page(std::string_view payload, StalkerChannels& into);

} // namespace nortavine::live_tv
