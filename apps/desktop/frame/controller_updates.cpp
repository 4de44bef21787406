// The controller's update check: Updates@1 asked on the runtime a minute after start-up and then
// every 15 minutes, its answer posted back to the UI thread. A newer version is announced once
// per session with a notice; the household installs it from About in Settings, never from here.
#include "app/controller.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

using CheckAnswer = ServiceResult<std::optional<UpdateOffer>>;

Task<CheckAnswer> ask_for_update(std::shared_ptr<UpdatesService> updates, IdentityState identity) {
    auto answer = co_await updates->check_for_update(std::move(identity));
    co_return answer;
}

UpdateCheckAnswer check_answer(const TaskOutcome<CheckAnswer>& outcome) {
    using Kind = UpdateCheckAnswer::Kind;
    if (!outcome) return {Kind::Failure, outcome.error().text};
    if (!*outcome) return {Kind::Failure, outcome->error().message};
    if (!**outcome) return {Kind::Latest, {}};
    return {Kind::Offer, (**outcome)->version};
}

} // namespace

void Controller::start_update_checks(UpdateCheckTimes times) {
    stop_update_checks();
    if (!require_service(*host_->capabilities(), capability_updates())) return; // nothing to ask
    update_checks_.running = true;
    update_checks_.times = times;
    update_checks_.in_flight = CancelSource();
    update_checks_.timer.start(this, times.first, [this] { run_update_check(); });
}

void Controller::stop_update_checks() {
    ++update_checks_.generation;
    update_checks_.running = false;
    update_checks_.timer.stop();
    update_checks_.in_flight.cancel();
}

void Controller::run_update_check() {
    if (!update_checks_.running) return;
    auto found = require_service(*host_->capabilities(), capability_updates());
    if (!found) {
        update_checks_.running = false;
        return;
    }
    std::shared_ptr<UpdatesService> updates = std::move(*found);
    const std::uint64_t generation = update_checks_.generation;
    QPointer<Controller> self(this);
    run_ui_task_outcome<CheckAnswer>(ask_for_update(std::move(updates), host_->current_session()),
                                     update_checks_.in_flight,
                                     [self, generation](TaskOutcome<CheckAnswer> outcome) {
                                         if (self) self->update_check_done(generation, std::move(outcome));
                                     });
}

void Controller::update_check_done(std::uint64_t generation, TaskOutcome<CheckAnswer> outcome) {
    if (!update_checks_.running || generation != update_checks_.generation) return;
    const UpdateCheckAnswer answer = check_answer(outcome);
    switch (update_check_reaction(update_checks_.memory, answer)) {
    case UpdateCheckReaction::Announce:
        update_checks_.memory.announced.insert(answer.text);
        show_notice(QString::fromStdString(update_available_notice(answer.text)));
        break;
    case UpdateCheckReaction::Log:
        update_checks_.memory.logged.insert(answer.text);
        // The log keeps no more of an address than its scheme and host.
        kLog.warning("the update check failed: {}", answer.text);
        break;
    case UpdateCheckReaction::Nothing: break;
    }
    // The next check counts from this answer, so two never overlap.
    update_checks_.timer.start(this, update_checks_.times.every, [this] { run_update_check(); });
}

} // namespace nortavine::desktop
