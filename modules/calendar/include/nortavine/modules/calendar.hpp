// The calendar module: the Calendar page (CalendarPage@1), with the new episodes of the saved
// series or the games of the followed teams and leagues by day of a month, and the sports card
// of the settings page (ConnectionCalendar@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where the sports schedules come from: each a scheme and host, optionally a port and a path
// prefix; a bare host name means https. Each one not given here comes from its environment
// variable when that is set and not empty (NORTAVINE_NHL_SCHEDULE_URL, NORTAVINE_ESPN_URL,
// NORTAVINE_SPORTSDB_URL), else from the public default.
struct CalendarOptions {
    std::optional<std::string> nhl_schedule_url; // default https://api-web.nhle.com
    std::optional<std::string> espn_url;         // default https://site.api.espn.com
    std::optional<std::string> sportsdb_url;     // default https://www.thesportsdb.com
};

// The household's TheSportsDB key lives in `credentials` (one entry per account, one for
// nobody signed in); without a store no key is read and saving or removing one fails with the
// store's user-facing text.
std::unique_ptr<Module> new_calendar_module(std::shared_ptr<CredentialStore> credentials, CalendarOptions options = {});

} // namespace nortavine
