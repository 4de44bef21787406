/*
 * Asks an updates service for an offer again and again and turns each current answer into a
 * notice, a log line or nothing. The timer fires a check, the check runs as a coroutine, and its
 * callback reacts to the answer and sets the timer again. A generation number ties an answer to
 * the run that asked, so one arriving after a stop or restart is dropped.
 */
#include "frame/update_check.hpp"

#include "app/controller.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

using CheckAnswer = ServiceResult<std::optional<UpdateOffer>>;

// Both arguments are taken by value, so the coroutine frame keeps the service alive while the call
// is suspended.
Task<CheckAnswer> ask_for_update(std::shared_ptr<UpdatesService> updates, IdentityState identity) {
    auto answer = co_await updates->check_for_update(std::move(identity));
    co_return answer;
}

// Three layers are opened from the outside in, as each may be read only once the one around it
// holds a value: the task, the service's result, the optional offer.
UpdateCheckAnswer check_answer(const TaskOutcome<CheckAnswer>& outcome) {
    using Kind = UpdateCheckAnswer::Kind;
    if (!outcome) return {Kind::Failure, outcome.error().text};
    if (!*outcome) return {Kind::Failure, outcome->error().message};
    if (!**outcome) return {Kind::Latest, {}};
    return {Kind::Offer, (**outcome)->version};
}

} // namespace

UpdateCheck::UpdateCheck(Controller& app) : app_(app) {}

void UpdateCheck::start(UpdateCheckTimes times) {
    stop();
    if (!require_service(*app_.host().capabilities(), capability_updates())) return; // nothing to ask
    checks_.running = true;
    checks_.times = times;
    // The stop above cancelled the old source, so a new run needs a fresh one.
    checks_.in_flight = CancelSource();
    checks_.timer.start(this, times.first, [this] { run_check(); });
}

void UpdateCheck::stop() {
    ++checks_.generation;
    checks_.running = false;
    checks_.timer.stop();
    checks_.in_flight.cancel();
}

void UpdateCheck::run_check() {
    if (!checks_.running) return;
    // Looked up again for each check; without a provider the run ends here and no timer is set
    // until the next start.
    auto found = require_service(*app_.host().capabilities(), capability_updates());
    if (!found) {
        checks_.running = false;
        return;
    }
    std::shared_ptr<UpdatesService> updates = std::move(*found);
    // The first start makes this 1; a stop then makes it 2 and another start 3, so a late answer
    // carrying 1 no longer matches.
    const std::uint64_t generation = checks_.generation;
    QPointer<UpdateCheck> self(this);
    app_.run_ui_task_outcome<CheckAnswer>(ask_for_update(std::move(updates), app_.host().current_session()),
                                     checks_.in_flight,
                                     [self, generation](TaskOutcome<CheckAnswer> outcome) {
                                         if (self) self->check_done(generation, std::move(outcome));
                                     });
}

void UpdateCheck::check_done(std::uint64_t generation, TaskOutcome<CheckAnswer> outcome) {
    if (!checks_.running || generation != checks_.generation) return;
    const UpdateCheckAnswer answer = check_answer(outcome);
    switch (update_check_reaction(checks_.memory, answer)) {
    case UpdateCheckReaction::Announce:
        checks_.memory.announced.insert(answer.text);
        app_.show_notice(QString::fromStdString(update_available_notice(answer.text)));
        break;
    case UpdateCheckReaction::Log:
        checks_.memory.logged.insert(answer.text);
        // The log keeps no more of an address than its scheme and host.
        kLog.warning("the update check failed: {}", answer.text);
        break;
    case UpdateCheckReaction::Nothing: break;
    }
    // The next check counts from this answer, so two never overlap.
    checks_.timer.start(this, checks_.times.every, [this] { run_check(); });
}

} // namespace nortavine::desktop
