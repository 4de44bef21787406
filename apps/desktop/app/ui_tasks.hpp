// How a service call started by a screen reaches the UI thread (the templates of
// `Controller::run_ui_task` and `run_ui_task_outcome`): the task runs on the runtime, its outcome
// is posted to the controller's thread as a queued call, and it is dropped there when the
// controller is gone by then.
#pragma once

#include "app/controller.hpp"
#include "app/queued_call.hpp"

#include <QPointer>

#include <utility>

namespace nortavine::desktop {

template <class T>
void Controller::run_ui_task(Task<T> work, std::function<void(T)> then) {
    QPointer<Controller> self(this);
    auto done = [self, then = std::move(then)](TaskOutcome<T> outcome) mutable {
        // On a worker: hand the outcome to the UI thread and return.
        auto step = [self, then = std::move(then), outcome = std::move(outcome)]() mutable {
            if (!self) return;
            if (!outcome) {
                if (outcome.error().kind == TaskFailure::Kind::Failed)
                    self->show_notice(QStringLiteral("A background task failed: ") +
                                      QString::fromStdString(outcome.error().text));
                return;
            }
            then(std::move(*outcome));
        };
        post_queued(self.data(), std::move(step));
    };
    host_->runtime().spawn_then<T>(std::move(work), cancel_, std::move(done));
}

template <class T>
void Controller::run_ui_task_outcome(Task<T> work, CancelSource cancel, std::function<void(TaskOutcome<T>)> then) {
    QPointer<Controller> self(this);
    auto done = [self, then = std::move(then)](TaskOutcome<T> outcome) mutable {
        if (!outcome && outcome.error().kind == TaskFailure::Kind::Cancelled) return; // a newer one took over
        auto step = [self, then = std::move(then), outcome = std::move(outcome)]() mutable {
            if (self) then(std::move(outcome));
        };
        post_queued(self.data(), std::move(step));
    };
    host_->runtime().spawn_then<T>(std::move(work), std::move(cancel), std::move(done));
}

} // namespace nortavine::desktop
