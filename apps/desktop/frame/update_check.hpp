// The app's own update check: Updates@1 asked on the runtime first `UpdateCheckTimes::first`
// after it starts and then `every` after each answer, the answer posted back to the UI thread. An
// offer of a version not announced before in this session shows one notice that points to About
// in Settings, where the household installs it; nothing is installed from here. A failure is
// logged once per text and shows nothing. Without an Updates@1 provider nothing runs.
#pragma once

#include "app/timer_slot.hpp"
#include "frame/core/update_notice.hpp"

#include "nortavine/contracts/services/updates.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QObject>

#include <cstdint>
#include <optional>

namespace nortavine::desktop {

class Controller;

class UpdateCheck final : public QObject {
    Q_OBJECT

public:
    explicit UpdateCheck(Controller& app);

    void start(UpdateCheckTimes times = {});
    // Ends the checks: the timer stops, and a check on its way is cancelled and its answer dropped.
    void stop();
    bool running() const { return checks_.running; }
    // The slot of the next check; tests fire it.
    TimerSlot& timer() { return checks_.timer; }

private:
    void run_check();
    void check_done(std::uint64_t generation, TaskOutcome<ServiceResult<std::optional<UpdateOffer>>> outcome);

    struct Checks {
        bool running = false;
        UpdateCheckTimes times;
        TimerSlot timer;
        // Bumped by every start and stop: an answer that carries an older value changes nothing.
        std::uint64_t generation = 0;
        CancelSource in_flight; // the check on its way; a stop cancels it
        UpdateCheckMemory memory;
    };
    Controller& app_;
    Checks checks_;
};

} // namespace nortavine::desktop
