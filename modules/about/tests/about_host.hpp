// The about module started by a real host with the build's composition, with a fake package
// installer and, when asked, a fake media player beside it.
#pragma once

#include "function_module.hpp"
#include "hosted_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/updates.hpp"
#include "nortavine/modules/about.hpp"
#include "nortavine/runtime/wait.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nortavine::about::testing {

// The card's first sentence. This platform's wording: updates are only checked by themselves,
// never installed unasked.
inline std::string version_line() {
    // Tests compare the whole status with this, or with this, a space and one further sentence.
    return "Nortavine " + std::string(NORTAVINE_APP_VERSION) + ". Updates are checked automatically.";
}

// Records each package it is handed, with the package's bytes at that moment.
class FakeInstaller final : public PackageInstaller {
public:
    // Reads the file before taking the lock, and records the call even when it is about to fail,
    // so count() counts attempts and not successes.
    std::expected<void, std::string> open_package(const std::filesystem::path& package) override {
        std::ifstream in(package, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::lock_guard guard(lock);
        opened.push_back(package);
        contents.push_back(std::move(bytes));
        if (fail) return std::unexpected("no package installer");
        return {};
    }
    std::size_t count() const {
        // Locked because a test may ask for the count while an installation still runs on another
        // thread.
        std::lock_guard guard(lock);
        return opened.size();
    }

    // Guards the two lists below. Tests index them directly only once install() has returned; fail
    // is set before the installation starts.
    mutable std::mutex lock;
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> contents;
    bool fail = false;
};

// Plays nothing: it exists to report whatever state the test stores, which is what holds a
// verified package back or lets it go.
class FakePlayer final : public PlayerService {
public:
    std::expected<void, std::string> play(IdentityState, PlayRequest) override { return {}; }
    void command(PlayerCommand) override {}
    PlayerStatus status() const override {
        PlayerStatus now;
        now.state = state.load();
        return now;
    }
    std::vector<TrackEntry> subtitle_tracks() const override { return {}; }
    std::vector<TrackEntry> audio_tracks() const override { return {}; }

    // Atomic because the test thread changes it while an installation in progress asks for
    // status().
    std::atomic<PlayerState> state{PlayerState::Idle};
};

struct HostSetup {
    bool with_player = false;
    std::optional<std::chrono::milliseconds> download_limit;
    // Short, so that a test which ends playback sees the installation go on soon after.
    std::optional<std::chrono::milliseconds> playback_retest = std::chrono::milliseconds(100);
    bool use_environment = false; // leave the site to NORTAVINE_UPDATE_URL
};

// Owns the host, the fakes and the service handles. The calls below block until their task has
// finished, so a test that must act during an installation runs install() on a thread of its own.
class AboutHost {
public:
    // modules() runs while hosted_ is being constructed and uses installer, player and module_, so
    // these must be declared before hosted_. The services can be looked up only afterwards, hence
    // in the body.
    AboutHost(const std::string& origin, HostSetup setup = {}) : hosted_("about", modules(origin, setup)) {
        card_service_ = hosted_.service<ConnectionService>("ConnectionZAbout@1");
        updates_ = hosted_.service<UpdatesService>("Updates@1");
    }

    ServiceResult<std::optional<UpdateOffer>> check() {
        return wait_for_task(hosted_.runtime(), updates_->check_for_update(IdentityState{}));
    }
    ServiceResult<void> install(UpdateOffer offer) {
        return wait_for_task(hosted_.runtime(), updates_->install_update(IdentityState{}, std::move(offer)),
                             std::chrono::seconds(60));
    }
    ConnectionCard card() {
        auto answer = wait_for_task(hosted_.runtime(), card_service_->card(IdentityState{}));
        // Thrown because a helper that returns a value cannot use the ASSERT macros; the test then
        // fails at once with the service's own message.
        if (!answer) throw std::runtime_error(answer.error().message);
        return *answer;
    }
    ServiceResult<std::string> act(std::string action) {
        return wait_for_task(hosted_.runtime(), card_service_->action(IdentityState{}, std::move(action)),
                             std::chrono::seconds(60));
    }
    ServiceResult<std::string> submit(FieldValues values) {
        return wait_for_task(hosted_.runtime(), card_service_->submit(IdentityState{}, std::move(values)));
    }

    std::filesystem::path updates_folder() const { return hosted_.data_folder() / "global" / "about-updates"; }
    std::set<std::string> files() const {
        std::set<std::string> names;
        std::error_code error;
        // With the error_code overloads a folder that does not exist yet gives an empty set
        // instead of an exception.
        for (std::filesystem::directory_iterator it(updates_folder(), error), end; !error && it != end; it.increment(error))
            names.insert(it->path().filename().string());
        return names;
    }
    // Stops the module alone. The host stays up, so tests can still ask for the card or try
    // another installation.
    void stop_module() { module_->stop(); }

    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<ConnectionService> card_service_;
    std::shared_ptr<UpdatesService> updates_;

private:
    LinkedModules modules(const std::string& origin, const HostSetup& setup) {
        AboutOptions options;
        // Left unset, the option lets NORTAVINE_UPDATE_URL decide, and origin goes unused.
        if (!setup.use_environment) options.update_url = origin;
        options.installer = installer;
        options.download_limit = setup.download_limit;
        options.playback_retest = setup.playback_retest;
        auto about = new_about_module(std::move(options));
        // Taken before the move below hands the module over; from then on this pointer does not
        // own it.
        module_ = about.get();
        LinkedModules linked;
        linked.emplace_back("about", std::move(about));
        if (setup.with_player) linked.emplace_back("media-player", testing_support::module_of(capability_player(), player));
        return linked;
    }

    // Must stay above hosted_: declared after it, this initializer would run later and reset the
    // pointer that modules() has just stored.
    Module* module_ = nullptr;
    testing_support::HostedModule hosted_;
};

} // namespace nortavine::about::testing
