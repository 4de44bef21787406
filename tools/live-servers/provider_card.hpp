// Uses the Live TV card (ConnectionIptv) on a data folder, as the settings page would for the
// account signed in there: submits a provider's M3U playlist address, then reads the card back.
//
// Everything goes through the modules' own services (Accounts@1 and the live-tv module's card) in
// a module host over the folder, so the provider is kept exactly where the application reads it:
// the credential store given, under the account's entry.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::tools {

struct ProviderCardOptions {
    std::filesystem::path data_folder; // prepared by seed_library (someone signed in)
    std::string playlist;              // the card's "M3U playlist URL"
    std::shared_ptr<CredentialStore> credentials;
};

struct ProviderCardReport {
    std::string account; // the signed-in account's name
    std::string notice;  // what the card answered ("Live TV connected: 12 channels.")
    std::string status;  // the card's status line afterwards
};

// A clear sentence on failure: no folder, nobody signed in, no credential store, a module that
// did not start, or the card's own error text (a playlist it could not read).
std::expected<ProviderCardReport, std::string> add_playlist_provider(const ProviderCardOptions& options);

} // namespace nortavine::tools
