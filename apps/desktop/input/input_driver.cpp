#include "input/input_driver.hpp"

#include "app/controller.hpp"
#include "app/queued_call.hpp"
#include "input/gamepad_thread.hpp"
#include "input/key_input.hpp"
#include "input/remote_key_filter.hpp"

#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <utility>

namespace nortavine::desktop {

InputDriver::InputDriver(Controller& app, std::function<void(NavigationCommand)> dispatch)
    : app_(app), dispatch_(std::move(dispatch)) {}

InputDriver::~InputDriver() { stop(); }

void InputDriver::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(remoteKey(QString, bool)), SLOT(on_remote_key(QString, bool))},
    };
    app_.connect_root_signals(this, kBindings);
    // A remote key no item took (one pressed while an open list on the window's overlay has the
    // keys) counts as the root's `remoteKey`.
    if (!remote_filter_) {
        remote_filter_ = new RemoteKeyFilter(
            app_.root(),
            [this](const QKeyEvent& key) {
                on_remote_key(key_text_of(key.key(), {}, Qt::NoModifier), key.type() == QEvent::KeyPress);
            },
            this);
    }
}

void InputDriver::start() {
    // Runs only while a key is held that a run can still send something for.
    key_repeat_timer_ = new QTimer(this);
    key_repeat_timer_->setInterval(static_cast<int>(kKeyRepeatTickInterval.count()));
    connect(key_repeat_timer_, &QTimer::timeout, this, [this] {
        if (auto command = key_repeat_tick(key_repeat_, std::chrono::steady_clock::now())) dispatch_(*command);
        if (!key_repeat_.waiting()) key_repeat_timer_->stop();
    });

    // The controller thread says when it has commands; they are dispatched here, on this thread.
    // A post still queued when this driver goes is dropped with it.
    gamepad_ = GamepadThread::start([this] {
        post_queued(this, [this] {
            if (!gamepad_) return;
            for (NavigationCommand command : gamepad_->drain()) dispatch_(command);
        });
    });
}

void InputDriver::stop() {
    if (key_repeat_timer_) key_repeat_timer_->stop();
    gamepad_.reset(); // joins the controller thread
}

void InputDriver::on_remote_key(const QString& key, bool pressed) {
    if (auto command = remote_key(key_repeat_, key, pressed)) dispatch_(*command);
    if (key_repeat_timer_ && key_repeat_.waiting() && !key_repeat_timer_->isActive()) key_repeat_timer_->start();
}

} // namespace nortavine::desktop
