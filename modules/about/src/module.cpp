// The about module: one shared state behind the About card and Updates@1.
#include "nortavine/modules/about.hpp"

#include "lib/card.hpp"
#include "lib/check.hpp"
#include "lib/install.hpp"
#include "lib/state.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/updates.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/storage/storage.hpp"

#include <utility>

namespace nortavine {

namespace {

using about::State;

// Passed to service_address together with the option and the environment name when the module is
// constructed; no path is needed, since update_site puts kFeedPath in place of any path.
constexpr std::string_view kPublicUpdateSite = "https://nortavine.app";

class AboutCard final : public ConnectionService {
public:
    // The card and Updates are built on the same State pointer, so an installation started from
    // one shows in the status and flags the other reads.
    explicit AboutCard(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        co_return about::about_card(*state_);
    }
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues) override { co_return std::string(); }
    Task<ServiceResult<std::string>> action(IdentityState, std::string action_id) override {
        return about::about_action(state_, std::move(action_id));
    }

private:
    State state_;
};

class Updates final : public UpdatesService {
public:
    explicit Updates(State state) : state_(std::move(state)) {}
    Task<ServiceResult<std::optional<UpdateOffer>>> check_for_update(IdentityState) override {
        return about::check_for_update(state_);
    }
    Task<ServiceResult<void>> install_update(IdentityState, UpdateOffer offer) override {
        // install_update takes State by value, so the installation can hold its own reference to
        // the state and does not depend on this service object for it.
        return about::install_update(state_, std::move(offer));
    }

private:
    State state_;
};

class AboutModule final : public Module {
public:
    explicit AboutModule(AboutOptions options)
        : site_text_(service_address(options.update_url, "NORTAVINE_UPDATE_URL", kPublicUpdateSite)),
          installer_(options.installer ? std::move(options.installer) : desktop_package_installer()) {
        // Only these two bounds can be overridden; connect_timeout and silence_limit keep their
        // defaults of 15 and 60 seconds.
        if (options.download_limit) timings_.download_limit = *options.download_limit;
        if (options.playback_retest) timings_.playback_retest = *options.playback_retest;
    }

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<about::AboutState>();
        // The pointer is shared, not the value: stop() clears the same flag that is_running()
        // reads in tasks already started.
        state->running = running_;
        // Only the last path component changes: a database at /data/main.db would give
        // /data/about-updates.
        state->updates_folder = global_database_path(context.storage_location()).replace_filename("about-updates");
        state->capabilities = context.capabilities();
        state->runtime = context.spawner()->runtime();
        // Only the text is stored; site() parses it on first use, so an unreadable address does
        // not make registration fail.
        state->site_text = site_text_;
        state->installer = installer_;
        state->timings = timings_;
        // When the card cannot be provided, its error is returned and Updates@1 is never offered.
        if (auto provided = context.provide_named<ConnectionService>("ConnectionZAbout", std::make_shared<AboutCard>(state));
            !provided)
            return provided;
        return context.provide(capability_updates(), std::make_shared<Updates>(state));
    }

    // Fetches answer nothing from now on; a download stops at its next chunk and an
    // installation at its next look at the flag.
    void stop() override { running_->exchange(false); }

private:
    // Made with the module rather than in register_module, so stop() has a flag to clear even if
    // registration never ran.
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
    std::string site_text_;
    std::shared_ptr<PackageInstaller> installer_;
    about::InstallTimings timings_;
};

} // namespace

std::unique_ptr<Module> new_about_module(AboutOptions options) {
    return std::make_unique<AboutModule>(std::move(options));
}

} // namespace nortavine
