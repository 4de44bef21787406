// What the remote, the keyboard's remote keys and the game controller send, turned into the
// navigation commands the controller dispatches: the root's `remoteKey` presses and releases with
// their long press and repeat (a 16 ms timer, running only while a key is held), and the
// game-controller thread's commands, drained when it posts that it has some.
#pragma once

#include "input/core/key_repeat.hpp"
#include "input/core/navigation.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace nortavine::desktop {

class Controller;
class GamepadThread;
class RemoteKeyFilter;

class InputDriver final : public QObject {
    Q_OBJECT

public:
    // `dispatch` gets every finished command, on the UI thread.
    InputDriver(Controller& app, std::function<void(NavigationCommand)> dispatch);
    ~InputDriver() override;

    // Connects the root window's `remoteKey` and puts the remote's key filter on the window.
    void bind();
    // The key-repeat timer and the game-controller thread.
    void start();
    // Stops them again, joining the controller thread.
    void stop();

public slots:
    void on_remote_key(const QString& key, bool pressed);

private:
    Controller& app_;
    std::function<void(NavigationCommand)> dispatch_;
    KeyRepeatState key_repeat_;
    QTimer* key_repeat_timer_ = nullptr;
    RemoteKeyFilter* remote_filter_ = nullptr;
    std::unique_ptr<GamepadThread> gamepad_;
};

} // namespace nortavine::desktop
