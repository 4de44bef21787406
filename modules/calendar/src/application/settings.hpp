// The calendar's two settings, the followed teams and leagues (the preference calendar.sports)
// and the household's TheSportsDB key (the credential store), and ConnectionCalendar@1: the
// sports card of the settings page, the saving of its form and the removal of the key. Every
// operation reads the settings afresh; nothing is kept in memory.
#pragma once

#include "application/state.hpp"

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/identity.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::calendar {

inline constexpr std::string_view kFollowedPreference = "calendar.sports";
inline constexpr std::string_view kForgetKeyAction = "forget-key";

// "calendar:thesportsdb:<account id>" for a signed-in caller (every profile of the account
// shares it), else "calendar:thesportsdb".
std::string sportsdb_entry_name(const IdentityState& identity);

// The entries of a typed list, trimmed, empty ones left out, joined by ", ".
std::string normalise_followed_text(std::string_view text);

// The stored followed text; empty when none is stored or Preferences@1 cannot answer.
Task<std::string> load_followed_sports(State state, IdentityState identity);
// The stored key; none when absent, empty or unreadable (never reported).
Task<std::optional<std::string>> load_sportsdb_key(State state, IdentityState identity);

Task<ServiceResult<ConnectionCard>> calendar_card(State state, IdentityState identity);
Task<ServiceResult<std::string>> save_calendar_settings(State state, IdentityState identity,
                                                        std::vector<std::pair<std::string, std::string>> fields);
Task<ServiceResult<std::string>> remove_sportsdb_key(State state, IdentityState identity, std::string action);

} // namespace nortavine::calendar
