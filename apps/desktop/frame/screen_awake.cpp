#include "frame/screen_awake.hpp"

#include "app/queued_call.hpp"

#include "nortavine/log/log.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <pthread.h>

#include <system_error>
#include <utility>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kLog("screen-awake");

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A desktop that does not answer within this time is treated as having refused.
constexpr int kCallTimeoutMs = 2000;

class ScreenSaverInhibitor final : public DisplayIdleInhibitor {
public:
    explicit ScreenSaverInhibitor(const QDBusConnection& bus) : bus_(bus) {}

    void hold(Done done) override {
        if (!bus_.isConnected()) {
            done(kNoSessionBus);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("Nortavine") << QStringLiteral("Playing a video");
        pending_hold_ = bus_.asyncCall(call, kCallTimeoutMs);
        auto* watcher = new QDBusPendingCallWatcher(*pending_hold_, context_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(),
                         [this, watcher, done = std::move(done)] {
                             watcher->deleteLater();
                             pending_hold_.reset();
                             const QDBusPendingReply<uint> reply = *watcher;
                             if (reply.isError()) {
                                 kLog.debug("Inhibit failed: {}", reply.error().name().toStdString());
                                 done(kHoldRejected);
                                 return;
                             }
                             cookie_ = reply.value();
                             done(std::nullopt);
                         });
    }

    void release(Done done) override {
        if (!cookie_) {
            done(std::nullopt);
            return;
        }
        // The cookie is spent whatever the answer: a service that refuses it now will not take it
        // later, and one that restarted has dropped the hold already.
        const uint cookie = *std::exchange(cookie_, std::nullopt);
        if (!bus_.isConnected()) {
            done(kNoSessionBus);
            return;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(uninhibit(cookie), kCallTimeoutMs), context_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(),
                         [watcher, done = std::move(done)] {
                             watcher->deleteLater();
                             if (watcher->isError()) {
                                 kLog.debug("UnInhibit failed: {}", watcher->error().name().toStdString());
                                 done(kReleaseRejected);
                                 return;
                             }
                             done(std::nullopt);
                         });
    }

    void release_now() override {
        context_.reset(); // no callback runs from here on
        if (pending_hold_) {
            pending_hold_->waitForFinished(); // bounded by the call's time-out
            const QDBusPendingReply<uint> reply = *pending_hold_;
            if (!reply.isError()) cookie_ = reply.value();
            pending_hold_.reset();
        }
        if (cookie_ && bus_.isConnected()) bus_.call(uninhibit(*cookie_), QDBus::Block, kCallTimeoutMs);
        cookie_.reset();
    }

private:
    static QDBusMessage uninhibit(uint cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << cookie;
        return call;
    }

    QDBusConnection bus_;
    std::optional<QDBusPendingCall> pending_hold_;
    std::optional<uint> cookie_;
    // Parent of the watchers and the context of their callbacks.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace

std::unique_ptr<DisplayIdleInhibitor> make_screensaver_inhibitor(const QDBusConnection& bus) {
    return std::make_unique<ScreenSaverInhibitor>(bus);
}

std::unique_ptr<DisplayIdleInhibitor> make_screensaver_inhibitor() {
    return make_screensaver_inhibitor(QDBusConnection::sessionBus());
}

ScreenAwake::ScreenAwake(std::function<bool()> is_playing, std::unique_ptr<DisplayIdleInhibitor> inhibitor,
                         ScreenAwakeTiming timing, PlayerStateWatch watch)
    : inhibitor_(std::move(inhibitor)), timing_(timing), watch_(std::move(watch)) {
    if (is_playing) {
        if (watch_) {
            watched_ = watch_([this] {
                {
                    const std::lock_guard lock(mutex_);
                    poked_ = true;
                }
                wake_.notify_all();
            });
        }
        try {
            monitor_ = std::thread([this, probe = std::move(is_playing)]() mutable { monitor(std::move(probe)); });
        } catch (const std::system_error& error) {
            kLog.error("Cannot monitor playback state: {}", error.what());
        }
    }
    timer_.setInterval(timing_.apply_interval);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { apply_and_retry(); });
}

ScreenAwake::~ScreenAwake() {
    closing_ = true;
    timer_.stop();
    if (watched_) watch_({}); // no call of ours running or to come
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (monitor_.joinable()) monitor_.join();
    if (inhibitor_) inhibitor_->release_now();
    held_ = false;
}

void ScreenAwake::monitor(std::function<bool()> is_playing) {
    pthread_setname_np(pthread_self(), "screen-awake");
    std::unique_lock lock(mutex_);
    while (running_) {
        poked_ = false;
        lock.unlock();
        bool now_playing = false;
        try {
            now_playing = is_playing();
        } catch (...) {
            now_playing = false; // a player that cannot answer is not playing
        }
        lock.lock();
        if (!running_) break;
        // A change is applied at once on the UI thread (a post still queued when this object
        // goes is dropped with its timer); an unchanged answer costs the UI thread nothing.
        if (playing_.exchange(now_playing) != now_playing)
            post_queued(&timer_, [this] { apply_and_retry(); });
        if (watched_) wake_.wait(lock, [this] { return !running_ || poked_; });
        else wake_.wait_for(lock, timing_.poll_interval, [this] { return !running_; });
    }
    playing_.store(false);
}

void ScreenAwake::apply_and_retry() {
    if (closing_) return;
    apply();
    const bool settled = !inhibitor_ || (!busy_ && playing_.load() == held_);
    if (settled) timer_.stop();
    else if (!timer_.isActive()) timer_.start();
}

void ScreenAwake::apply() {
    if (busy_ || !inhibitor_) return;
    const bool wanted = playing_.load();
    if (wanted == held_) {
        last_problem_.reset();
        return;
    }
    busy_ = true;
    auto done = [this, wanted](std::optional<std::string> problem) { finished(wanted, std::move(problem)); };
    if (wanted) {
        inhibitor_->hold(std::move(done));
    } else {
        inhibitor_->release(std::move(done));
    }
}

void ScreenAwake::finished(bool wanted, std::optional<std::string> problem) {
    busy_ = false;
    if (!problem) {
        held_ = wanted;
        last_problem_.reset();
        return;
    }
    if (!wanted) held_ = false; // the hold is gone with its spent cookie
    report(*problem);
}

void ScreenAwake::report(const std::string& problem) {
    if (last_problem_ == problem) return;
    kLog.warning(problem);
    last_problem_ = problem;
}

} // namespace nortavine::desktop
