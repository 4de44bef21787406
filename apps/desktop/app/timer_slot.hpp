// A one-shot UI timer kept in a slot: starting it again replaces the pending step, stopping it
// drops the step. Tests run the pending step at once with fire() instead of waiting.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace nortavine::desktop {

class TimerSlot {
public:
    TimerSlot() = default;
    TimerSlot(const TimerSlot&) = delete; // its timer calls back into this slot
    TimerSlot& operator=(const TimerSlot&) = delete;

    void start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> step) {
        if (!timer_) {
            timer_ = std::make_unique<QTimer>(owner);
            timer_->setSingleShot(true);
            QObject::connect(timer_.get(), &QTimer::timeout, owner, [this] { run(); });
        }
        timer_->stop();
        step_ = std::move(step);
        timer_->start(static_cast<int>(delay.count()));
    }
    void stop() {
        if (timer_) timer_->stop();
        step_ = nullptr;
    }
    bool active() const { return timer_ && timer_->isActive() && step_ != nullptr; }
    // The interval the pending step was started with, in milliseconds; 0 when none is pending.
    int interval() const { return active() ? timer_->interval() : 0; }
    // Runs the pending step now, as if its time had come; false when nothing was pending.
    bool fire() {
        if (!active()) return false;
        timer_->stop();
        run();
        return true;
    }

private:
    void run() {
        // The step may start the slot again; it runs after the slot has let go of it.
        auto step = std::exchange(step_, nullptr);
        if (step) step();
    }

    std::unique_ptr<QTimer> timer_;
    std::function<void()> step_;
};

} // namespace nortavine::desktop
