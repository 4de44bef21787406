// The root window's key filter: it sees every key event before any item does and makes the
// remote's keys whole (core/remote_presses.hpp): a release whose key was lost is delivered as the
// release of the remote key that went down on that physical key, and the system's own auto-repeat
// of a remote key is taken, so that the root's handler sees each press and release once.
#pragma once

#include "input/core/remote_presses.hpp"

#include <QObject>

class QWindow;

namespace nortavine::desktop {

class RemoteKeyFilter final : public QObject {
    Q_OBJECT

public:
    // Filters `window`'s key events from now on, until this filter or the window goes.
    explicit RemoteKeyFilter(QWindow* window, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RemotePresses presses_;
};

} // namespace nortavine::desktop
