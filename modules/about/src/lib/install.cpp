/*
 * Runs one installation from the offer to the system's package installer. install_update admits
 * one caller at a time and turns a failure into the status text; installing does the steps in
 * order: match the offer, download, verify, wait until playback is idle, hand over. File work and
 * the installer's start go to the blocking pool, while the wait for playback is a timer that holds
 * no thread. The state's flags tell the card which phase to show, and InstallingFlag resets them
 * on every way out.
 */
#include "lib/install.hpp"

#include "lib/download.hpp"
#include "release/verify.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <unistd.h>

#include <climits>
#include <string>
#include <variant>

namespace nortavine::about {

namespace {

constexpr log::Logger kLog("about");

ServiceError own_failure(std::string_view message) {
    return ServiceError{std::string(message), true, ServiceErrorKind::Invalid};
}

// Clears the installing flag when the installation ends, however it ends (also when its task
// is dropped), and removes a partial download left by an installation that was dropped.
class InstallingFlag {
public:
    explicit InstallingFlag(AboutState& state) : state_(state) {}
    InstallingFlag(const InstallingFlag&) = delete;
    InstallingFlag& operator=(const InstallingFlag&) = delete;
    ~InstallingFlag() {
        // The order matters: clearing installing lets the next installation in, and within one
        // process the same version gets the same temporary path. With that store last, this cannot
        // delete the next one's partial file or reset its package_downloaded.
        if (!temporary_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary_, ignored);
        }
        state_.package_downloaded.store(false);
        state_.installing.store(false);
    }
    void downloading(std::filesystem::path temporary) { temporary_ = std::move(temporary); }
    void downloaded() { temporary_.clear(); }

private:
    AboutState& state_;
    std::filesystem::path temporary_;
};

// A paused title counts as busy too, so the installer does not open over it; without a player
// service the answer is no.
bool playback_busy(const AboutState& state) {
    auto player = require_service<PlayerService>(*state.capabilities, capability_player());
    if (!player) return false;
    const PlayerState now = (*player)->status().state;
    return now == PlayerState::Loading || now == PlayerState::Playing || now == PlayerState::Paused;
}

// The version as it stands in a package's file name: the characters a version uses (others as
// '_'), at most kLongestVersion of them, so that the name stays one name of bounded length
// whatever the text.
std::string version_for_file_name(std::string_view version) {
    std::string kept;
    for (const char c : version.substr(0, kLongestVersion)) {
        const bool version_character = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                       c == '.' || c == '-' || c == '+';
        // "2.1.0 beta/3" becomes "2.1.0_beta_3"; a slash kept as it is would make the name a path
        // into another folder.
        kept.push_back(version_character ? c : '_');
    }
    return kept;
}

// "Nortavine-", the version, "-", a process id of at most 20 digits and the longest suffix.
static_assert(10 + kLongestVersion + 1 + 20 + 5 <= NAME_MAX, "a package's file name must fit the file system");

// A failed download as the household reads it: the network's own words (a status, libcurl's
// text, the file system's) go to the log; the flags are the network error's.
ServiceError download_error(DownloadFailure failure, bool running) {
    switch (failure.kind) {
    case DownloadFailure::Kind::TimedOut: return own_failure(kDownloadTimedOut);
    case DownloadFailure::Kind::OffSite: return own_failure(kRedirectedOffSite);
    case DownloadFailure::Kind::Network: break;
    }
    const NetworkError& error = failure.error;
    std::string_view sentence = kUpdateSiteTrouble;
    if (error.is_timeout()) {
        sentence = kUpdateSiteSilent;
    } else if (const auto status = error.status_code()) {
        if (*status == 404 || *status == 410) sentence = kUpdateGone;
    } else if (const auto* connect = std::get_if<NetworkError::Connect>(&error.value)) {
        // These texts come from download.cpp and must match it. There "cancelled" means too many
        // bytes or a stopping app, so while the app still runs it is taken as the size.
        if (connect->text == "cancelled") sentence = running ? kUpdateTooLarge : kAppClosing;
        else if (connect->text.starts_with("writing file: ")) sentence = kUpdateNotSaved;
        else sentence = kUpdateSiteUnreachable;
    }
    kLog.warning("the update download failed: {}", fmt_network_error(error));
    ServiceError shown = service_error_from_network(std::move(failure.error));
    shown.message = std::string(sentence);
    return shown;
}

Task<ServiceResult<void>> installing(State state, UpdateOffer offer, InstallingFlag& flag) {
    const auto release = state->remembered_release();
    // A later check may have replaced or cleared the remembered release, so version and address
    // must both still match the offer. The address and size used below are the remembered ones,
    // not the caller's.
    if (!release || release->version != offer.version || release->url != offer.url || !state->site())
        co_return std::unexpected(own_failure(kCheckBeforeInstalling));
    set_update_status(*state, "Downloading Nortavine " + release->version + "\u2026");

    PackageDownload download;
    download.url = release->url;
    download.package = package_path(*state, release->version);
    download.temporary = temporary_package_path(download.package);
    download.size = release->size;
    download.deadline = std::chrono::steady_clock::now() + state->timings.download_limit;
    // Registered before the download starts, so a task dropped while it runs still has its partial
    // file removed.
    flag.downloading(download.temporary);
    AboutState* shared = state.get();
    auto fetch = [shared, &download] {
        remove_old_packages(shared->updates_folder);
        return download_package(download, *shared);
    };
    auto fetched = co_await state->runtime.run_blocking(std::move(fetch));
    // run_blocking wraps the download's own result. A failure of the outer layer is shown as the
    // app closing, through "cancelled" and false for running.
    if (!fetched) co_return std::unexpected(download_error({DownloadFailure::Kind::Network, NetworkError::connect("cancelled")}, false));
    if (!*fetched) co_return std::unexpected(download_error(std::move(fetched->error()), state->is_running()));
    flag.downloaded();

    auto verify = [&download, &release] { return verify_update_file(download.package, *release); };
    auto verdict = co_await state->runtime.run_blocking(std::move(verify));
    if (!verdict) co_return std::unexpected(own_failure(kVerificationStopped));
    // A set verdict holds the reason for refusal; the package is deleted so that a refused file
    // does not stay under its final name.
    if (*verdict) {
        std::error_code ignored;
        std::filesystem::remove(download.package, ignored);
        co_return std::unexpected(own_failure(**verdict));
    }

    state->package_downloaded.store(true);
    for (;;) {
        // Tested first on each pass, also after a wait, so an app that began closing meanwhile
        // gives up before the installer is opened.
        if (!state->is_running()) co_return std::unexpected(own_failure(kAppClosing));
        if (!playback_busy(*state)) break;
        set_update_status(*state, std::string(kWaitingForPlayback));
        asio::steady_timer timer(co_await asio::this_coro::executor, state->timings.playback_retest);
        co_await timer.async_wait(asio::use_awaitable);
    }

    auto installer = state->installer;
    auto open = [installer, &download] { return installer->open_package(download.package); };
    auto opened = co_await state->runtime.run_blocking(std::move(open));
    if (!opened || !*opened) co_return std::unexpected(own_failure(kInstallerUnavailable));
    set_update_status(*state, std::string(kHandedToInstaller));
    co_return ServiceResult<void>{};
}

} // namespace

std::filesystem::path package_path(const AboutState& state, std::string_view version) {
    return state.updates_folder / ("Nortavine-" + version_for_file_name(version) + "-" + std::to_string(::getpid()) +
                                   std::string(package_suffix(kPlatformKey)));
}

// Only the part after the last dot changes: "Nortavine-1.4.0-812.deb" becomes
// "Nortavine-1.4.0-812.part". Both names lie in one folder, so download_package can finish with a
// plain rename.
std::filesystem::path temporary_package_path(const std::filesystem::path& package) {
    auto temporary = package;
    temporary.replace_extension(".part");
    return temporary;
}

Task<ServiceResult<void>> install_update(State state, UpdateOffer offer) {
    if (!state->is_running()) {
        set_update_status(*state, std::string(kAppClosing));
        co_return std::unexpected(own_failure(kAppClosing));
    }
    // exchange tests and sets in one step, so of two simultaneous calls only one goes on. The
    // other returns before an InstallingFlag exists, whose destructor would clear the flag of the
    // running installation.
    if (state->installing.exchange(true)) {
        set_update_status(*state, std::string(kAlreadyPreparing));
        co_return std::unexpected(own_failure(kAlreadyPreparing));
    }
    ServiceResult<void> outcome;
    {
        InstallingFlag flag(*state);
        outcome = co_await installing(state, std::move(offer), flag);
        // The failure becomes the status text before the flag is cleared, so a card built in
        // between never shows an idle card with an old status.
        if (!outcome) set_update_status(*state, outcome.error().message);
    }
    co_return outcome;
}

} // namespace nortavine::about
