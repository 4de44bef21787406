#include "lib/card.hpp"

#include "lib/check.hpp"
#include "lib/install.hpp"
#include "release/version.hpp"

#include "nortavine/log/log.hpp"

namespace nortavine::about {
namespace {

constexpr log::Logger kCheckLog("about");

// A failed check as the household reads it: the module's own sentences stand, a network error
// becomes one (its text goes to the log), with the error's flags kept.
ServiceError check_error(ServiceError error) {
    if (error.message == kIncompatibleFeed) return error;
    kCheckLog.warning("the update check failed: {}", error.message);
    if (error.kind == ServiceErrorKind::TimedOut) error.message = std::string(kCheckSilent);
    else if (error.message.starts_with("could not connect")) error.message = std::string(kCheckUnreachable);
    else error.message = std::string(kCheckTrouble);
    return error;
}

} // namespace

std::string update_domain(const AboutState& state) { return state.site() ? state.site()->host : state.site_text; }

std::string about_text(std::string_view domain_view) {
    const std::string domain(domain_view);
    return "Third-party licenses are listed in THIRD_PARTY_LICENSES.txt next to the app. Nortavine includes no "
           "movies, series or channels; you connect your own sources.\n\n"
           "Privacy: Nortavine sends no analytics. Bug reports you write with Report bug are sent, with the app "
           "version, to the developer's site (" +
           domain + "). It also checks " + domain +
           " for application updates every 15 minutes. Install downloads the new version from there, verifies its "
           "size and checksum and hands it to your system's package installer, which asks you before installing it; "
           "Nortavine never installs anything silently or with administrator rights."
           // What the built-in defaults reach with no setup at all, each with when it happens.
           " Without any setup it also contacts the built-in catalog add-on and the IMDb ratings service for the "
           "titles you browse, the anime lists about once a day (when it ranks sources for any title or opens the "
           "Anime page), the intro database and the anime id and skip-time services while an episode plays, the "
           "video site of a trailer that plays, and the sports schedule services for teams or leagues you follow."
           " Otherwise it contacts only the services you set up (your website account, catalog, stream and subtitle "
           "add-ons, TMDB, Trakt, Simkl, MDBList, Stremio, your media servers and IPTV provider), and the image "
           "hosts all of these point to. Passwords for local accounts are stored only as hashes; service keys and "
           "tokens are kept in your system's credential store.";
}

ConnectionCard about_card(const AboutState& state) {
    ConnectionCard card;
    card.title = "About";
    card.description = about_text(update_domain(state));
    // This platform's wording: an update is installed only when the household asks (the package
    // installer opens it), so the line says no more than that checks run by themselves.
    card.status = "Nortavine " + std::string(kRunningVersion) + ". Updates are checked automatically.";
    if (auto status = state.status_text()) card.status += " " + *status;
    card.actions.push_back(CardAction{std::string(kCheckAction), "Check for updates", false});
    const bool installing = state.installing.load();
    if (auto release = state.remembered_release()) {
        // While it runs, Install says what it is doing, rather than offering a second download.
        std::string label = !installing                        ? "Install " + release->version
                            : state.package_downloaded.load() ? std::string(kWaitingLabel)
                                                               : std::string(kDownloadingLabel);
        card.actions.push_back(CardAction{std::string(kInstallAction), std::move(label), true});
    }
    card.connected = true;
    card.waiting = installing;
    return card;
}

Task<ServiceResult<std::string>> about_action(State state, std::string action_id) {
    if (action_id == kCheckAction) {
        auto checked = co_await fetch_update_feed(state);
        if (!checked) co_return std::unexpected(check_error(std::move(checked.error())));
        std::string message =
            *checked ? "Version " + (*checked)->version + " is available." : std::string(kLatestVersion);
        set_update_status(*state, message);
        co_return message;
    }
    if (action_id == kInstallAction) {
        auto release = state->remembered_release();
        if (!release) co_return std::unexpected(ServiceError{std::string(kCheckFirst), true, ServiceErrorKind::Invalid});
        UpdateOffer offer{release->version, release->url};
        auto installed = co_await install_update(state, std::move(offer));
        if (!installed) co_return std::unexpected(std::move(installed.error()));
        co_return std::string(kInstallerOpened);
    }
    co_return std::unexpected(ServiceError{std::string(kUnknownAction), true, ServiceErrorKind::Invalid});
}

} // namespace nortavine::about
