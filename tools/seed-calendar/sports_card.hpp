// Uses the Calendar's sports card (ConnectionCalendar@1) on a data folder, as the settings page
// would for the account signed in there: submits the followed teams and leagues and a
// TheSportsDB key, or removes the key, then reads the card back.
//
// Everything goes through the modules' own services (Accounts@1, Preferences@1 and the calendar
// module's card) in a module host over the folder, so the preference and the key are exactly
// where the application reads them.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::tools {

struct SportsCardOptions {
    std::filesystem::path data_folder;       // prepared by seed_library (someone signed in)
    std::optional<std::string> follow;       // the card's "Teams and leagues to follow"
    std::optional<std::string> sportsdb_key; // the card's "TheSportsDB API key"
    bool forget_key = false;                 // "Remove TheSportsDB key", after any submit
    // Where the key is kept; none: no key is read, saved or removed.
    std::shared_ptr<CredentialStore> credentials;
};

struct SportsCardReport {
    std::string account;               // the signed-in account's name
    std::vector<std::string> notices;  // what the card answered, in order
    std::string status;                // the card's status line afterwards
    std::string followed;              // the card's follow field afterwards
    bool key_kept = false;             // the card offers to remove a key
};

// A clear sentence on failure: nobody signed in, a module that did not start, or the card's own
// error text.
std::expected<SportsCardReport, std::string> use_sports_card(const SportsCardOptions& options);

} // namespace nortavine::tools
