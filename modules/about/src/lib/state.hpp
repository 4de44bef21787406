// What the about module's two services and every task they start share for the life of the
// module: where packages go, whether the module still runs, the registry (to find Player@1),
// the update site, the last status text, the remembered release and whether an installation
// runs. Nothing of it is stored on disk: a restart forgets the release and the status.
#pragma once

#include "release/feed.hpp"

#include "nortavine/host/registry.hpp"
#include "nortavine/modules/about.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace nortavine::about {

// The bounds of an installation, fixed in the product and shortened by tests.
struct InstallTimings {
    std::chrono::milliseconds download_limit{900'000};   // the whole download
    std::chrono::milliseconds connect_timeout{15'000};
    std::chrono::milliseconds silence_limit{60'000};     // nothing received for this long
    std::chrono::milliseconds playback_retest{2'000};
};

struct AboutState {
    std::filesystem::path updates_folder;
    std::shared_ptr<std::atomic<bool>> running;
    std::shared_ptr<CapabilityReader> capabilities;
    RuntimeHandle runtime;
    std::string site_text; // the configured address, for the privacy note's domain when unreadable

    // The site the feed names, read from `site_text` when first asked for (by a check, off the
    // UI thread: reading an address opens libcurl); none when the address cannot be read, and
    // then every check fails and nothing is ever offered.
    const std::optional<UpdateSite>& site() const {
        std::call_once(site_once_, [this] { site_ = update_site(site_text); });
        return site_;
    }
    std::shared_ptr<PackageInstaller> installer;
    InstallTimings timings;

    mutable std::mutex status_lock;
    std::optional<std::string> status; // guarded by status_lock

    mutable std::mutex release_lock;
    std::optional<UpdateRelease> remembered; // guarded by release_lock

    std::atomic<bool> installing{false};
    // While `installing`: whether the package is still on its way (and being verified), else
    // downloaded and waiting for playback to end.
    std::atomic<bool> package_downloaded{false};

    bool is_running() const { return running->load(); }
    std::optional<UpdateRelease> remembered_release() const {
        std::lock_guard guard(release_lock);
        return remembered;
    }
    std::optional<std::string> status_text() const {
        std::lock_guard guard(status_lock);
        return status;
    }

private:
    mutable std::once_flag site_once_;
    mutable std::optional<UpdateSite> site_;
};

using State = std::shared_ptr<AboutState>;

// Replaces the status text.
void set_update_status(AboutState& state, std::string text);

} // namespace nortavine::about
