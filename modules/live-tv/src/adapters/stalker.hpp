// The Stalker portal client: the portal found under the address typed, the set-top-box login
// with the MAC address, the channel list page by page, stream links and the 48-hour guide.
#pragma once

#include "adapters/providers.hpp"
#include "adapters/requests.hpp"
#include "application/records.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>
#include <string_view>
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

// The reply's "js" member as JSON text ("null" when it has none or the reply is no object).
Task<ServiceResult<std::string>> stalker_request(StalkerSession session, std::string query);
Task<ServiceResult<StalkerSession>> open_stalker_session(std::string portal, std::string mac,
                                                         TransferBounds bounds = {});
Task<ServiceResult<PlaylistContent>> fetch_stalker(StalkerProvider provider, TransferBounds bounds = {});
// The new command of create_link, when the portal gave one.
Task<ServiceResult<std::optional<std::string>>> stalker_create_link(StalkerSession session, std::string command);
Task<ServiceResult<std::vector<Programme>>> fetch_stalker_guide(StalkerSession session);

std::optional<std::string> stream_address_from_command(std::string_view command);

// The readers of the payloads (exposed for tests).
std::vector<Programme> read_stalker_guide(std::string_view payload);

} // namespace nortavine::live_tv
