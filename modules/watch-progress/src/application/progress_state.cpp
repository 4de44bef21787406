/*
 * Playback events from the bus become rows of the progress table, one at a time and in the order
 * they were queued. on_event only queues an event and starts a drain task when none is running;
 * drain hands each event to record, which stores the row and then publishes ProgressRecorded.
 * lock_ guards the queue, the draining flag and the list of expected echoes, and is released
 * before anything is awaited, spawned or published. Finish events that the module publishes itself
 * are noted as echoes first, so on_event can drop them.
 */
#include "application/progress_state.hpp"

#include "nortavine/log/log.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace nortavine::watch_progress {

namespace {

constexpr log::Logger kLog("watch-progress");

// Watched from this fraction of the length on.
constexpr double kFinishedFraction = 0.92;

// Must list the same types as write_for_event. ProgressRecorded is not among them, so the event
// that record publishes does not feed back into the queue.
bool is_recorded_variant(const HostEvent& event) {
    return std::holds_alternative<PlaybackProgress>(event) || std::holds_alternative<PlaybackFinished>(event) ||
           std::holds_alternative<MarkedWatched>(event);
}

// The failed-task text stands alone; every other failure carries the storage prefix.
std::string write_failure_text(const StorageError& error) {
    // Matched by its opening text, so this literal has to stay in step with the message it
    // recognises.
    constexpr std::string_view kTaskFailed = "storage task failed: ";
    if (error.message.starts_with(kTaskFailed)) return error.message;
    return storage_error_text(error);
}

} // namespace

// Builds the row without touching the store and leaves updated_unix at 0 for the caller to stamp.
std::optional<ProgressWrite> write_for_event(const HostEvent& event) {
    return std::visit(
        [](const auto& happened) -> std::optional<ProgressWrite> {
            using Event = std::decay_t<decltype(happened)>;
            if constexpr (std::is_same_v<Event, PlaybackProgress> || std::is_same_v<Event, PlaybackFinished> ||
                          std::is_same_v<Event, MarkedWatched>) {
                // A title of kind Other is ignored when played but still recorded when marked
                // watched by hand.
                if constexpr (!std::is_same_v<Event, MarkedWatched>)
                    if (happened.title.kind == MediaKind::Other) return std::nullopt;
                // record dereferences the account id of any event that yields a write, and relies
                // on this check.
                if (!happened.identity.account_id()) return std::nullopt;
                ProgressWrite write;
                write.profile = happened.identity.profile_column();
                write.media = happened.title;
                write.episode = episode_key(happened.episode);
                if constexpr (std::is_same_v<Event, PlaybackProgress>) {
                    write.position_ms = whole_milliseconds(happened.position);
                    if (happened.duration) write.duration_ms = whole_milliseconds(*happened.duration);
                    // An unknown or zero length never counts as finished, and the test for zero
                    // also guards the division. At 5600000 of 6000000 ms the fraction is about
                    // 0.93 and the title is finished; at 5400000 it is 0.90 and is not.
                    write.finished = write.duration_ms && *write.duration_ms > 0 &&
                                     static_cast<double>(write.position_ms) / static_cast<double>(*write.duration_ms) >=
                                         kFinishedFraction;
                    // A play that began from the start by mistake (or was stopped at once) never
                    // takes the place of where the household stopped before.
                    write.keeps_resume_point = !write.finished && happened.position < kResumeThreshold;
                } else if constexpr (std::is_same_v<Event, PlaybackFinished>) {
                    write.position_ms = 0;
                    write.finished = true;
                } else {
                    // Position and length are both 1 ms, so the row reads as played to its end
                    // without a real length.
                    write.position_ms = 1;
                    write.duration_ms = 1;
                    write.finished = true;
                }
                return write;
            } else {
                return std::nullopt;
            }
        },
        event);
}

void ProgressState::on_event(const HostEvent& event) {
    if (!is_recorded_variant(event)) return;
    // Runs before queueing, because a match uses up the echo and the event must then go no
    // further.
    if (const auto* finished = std::get_if<PlaybackFinished>(&event); finished && is_own_echo(*finished)) return;
    bool start = false;
    {
        std::lock_guard guard(lock_);
        queue_.push_back(event);
        // The flag's old value decides: of two quick events the first finds false and starts the
        // task, the second finds true and only queues.
        start = !std::exchange(draining_, true);
    }
    // Spawned after the lock is released, since drain takes it too. The shared pointer keeps this
    // state alive until the queue is empty.
    if (start) spawner_->spawn(drain(shared_from_this()));
}

void ProgressState::publish_own_finished(PlaybackFinished event) {
    const auto thread = std::this_thread::get_id();
    {
        std::lock_guard guard(lock_);
        // Noted before publishing, because on_event looks for it while publish is still running.
        echoes_.push_back(OwnEcho{thread, event.identity, event.title.id, event.episode});
    }
    HostEvent published(std::move(event));
    bus_->publish(published);
    // The bus calls its subscribers on this thread before publish returns; an echo still here
    // was not delivered to this module (the bus had dropped its subscribers).
    std::lock_guard guard(lock_);
    // Removes only this thread's echoes. One left behind would swallow a later, genuine finish of
    // the same title on this thread.
    std::erase_if(echoes_, [&](const OwnEcho& echo) { return echo.thread == thread; });
}

bool ProgressState::is_own_echo(const PlaybackFinished& event) {
    const auto thread = std::this_thread::get_id();
    std::lock_guard guard(lock_);
    auto found = std::find_if(echoes_.begin(), echoes_.end(), [&](const OwnEcho& echo) {
        // The thread is part of the match, so a real finish of the same episode published from
        // another thread is still recorded.
        return echo.thread == thread && echo.identity == event.identity && echo.title == event.title.id &&
               echo.episode == event.episode;
    });
    if (found == echoes_.end()) return false;
    // One echo answers for one event, so a second equal event needs its own.
    echoes_.erase(found);
    return true;
}

Task<void> ProgressState::drain(std::shared_ptr<ProgressState> self) {
    while (true) {
        std::optional<HostEvent> next;
        {
            std::lock_guard guard(self->lock_);
            if (self->queue_.empty()) {
                // Cleared under the same lock as the emptiness test. Otherwise an event queued in
                // between would see a running drain, start none, and wait until another event
                // arrived.
                self->draining_ = false;
                co_return;
            }
            next.emplace(std::move(self->queue_.front()));
            self->queue_.pop_front();
        }
        co_await self->record(std::move(*next));
        // Called after events that stored nothing or failed as well.
        if (self->after_event_) self->after_event_();
    }
}

Task<void> ProgressState::record(HostEvent event) {
    auto write = write_for_event(event);
    if (!write) co_return;
    // The time of recording, not of the event's arrival in the queue.
    write->updated_unix = static_cast<std::int64_t>(unix_now_seconds());
    const auto account = *std::visit([](const auto& happened) { return happened.identity.account_id(); }, event);
    auto work = [&write](Database& db) { return write_progress(db, *write); };
    auto path = store_.account_path(account);
    auto written = co_await store_.at(std::move(path), std::move(work));
    // A failed write is logged and not retried; no ProgressRecorded follows, and drain moves on to
    // the next event.
    if (!written) {
        kLog.error(write_failure_text(written.error()));
        co_return;
    }
    // What shows progress (the details page, Continue watching) reads it again now.
    IdentityState identity = std::visit([](const auto& happened) { return happened.identity; }, event);
    HostEvent recorded(ProgressRecorded{std::move(identity), write->media.id, std::nullopt});
    // A write exists only for these three types, so one branch always applies.
    if (auto* episode = std::get_if<PlaybackProgress>(&event)) std::get<ProgressRecorded>(recorded).episode = episode->episode;
    else if (auto* finished = std::get_if<PlaybackFinished>(&event)) std::get<ProgressRecorded>(recorded).episode = finished->episode;
    else if (auto* marked = std::get_if<MarkedWatched>(&event)) std::get<ProgressRecorded>(recorded).episode = marked->episode;
    bus_->publish(recorded);
}

} // namespace nortavine::watch_progress
