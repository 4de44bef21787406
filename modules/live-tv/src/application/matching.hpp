// Extra guides: their link list, and the matching of lineup channels to a guide's channels by
// id, by name and by United States call sign.
#pragma once

#include "adapters/xmltv.hpp"
#include "application/records.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::live_tv {

std::vector<std::string> parse_guide_links(std::string_view text);
std::string name_key(std::string_view text);
std::optional<std::string> guide_id_country(std::string_view id);
std::string guide_id_key(std::string_view id);
std::vector<std::string> call_signs(std::string_view text);
std::vector<std::string> bracketed_call_signs(std::string_view text);

struct GuideIndex {
    KeyMap<std::string> ids;                                         // lower-cased id -> id
    std::map<std::pair<std::optional<std::string>, std::string>, std::string> names; // (qualifier, key) -> id
    KeyMap<std::vector<std::string>> names_by_key;                   // key -> ids, in channel order
    KeyMap<std::string> call_signs;                                  // call sign -> id
};

GuideIndex build_guide_index(const std::vector<XmltvChannel>& channels);
std::optional<std::string> lookup_name_key(const GuideIndex& index, const std::optional<std::string>& qualifier,
                                           std::string_view key);
std::optional<std::string> match_guide_channel(const GuideIndex& index, const Channel& channel);
// Lineup channel id -> guide channel id, for the candidates only.
KeyMap<std::string> match_lineup_channels(const std::vector<Channel>& lineup, const KeySet& candidates,
                                          const GuideIndex& index);

} // namespace nortavine::live_tv
