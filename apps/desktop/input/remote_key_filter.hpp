// The root window's key filter: it sees every key event before any item does and makes the
// remote's keys whole (core/remote_presses.hpp): a release whose key was lost is delivered as the
// release of the remote key that went down on that physical key, and the system's own auto-repeat
// of a remote key is taken, so that the root's handler sees each press and release once.
//
// The root's handler sits on an item of its own, the key area, which the lists drawn on the
// window's overlay (a select's open options, any popup) are not under, and a popup takes every
// key its items leave. So on a Qt Quick window a remote key goes to `untaken` while the keys go
// to an item on the overlay, and when it reaches the window's content item (where a key ends
// that no item took on its way up): the remote steers an open list as it steers everything else.
#pragma once

#include "input/core/remote_presses.hpp"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QQuickItem;
class QWindow;

namespace nortavine::desktop {

class RemoteKeyFilter final : public QObject {
    Q_OBJECT

public:
    // Gets a remote key's press or release (F13 … F24) that no item took.
    using Untaken = std::function<void(const QKeyEvent&)>;

    // Filters `window`'s key events from now on, until this filter or the window goes.
    explicit RemoteKeyFilter(QWindow* window, Untaken untaken = {}, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RemotePresses presses_;
    Untaken untaken_;
    QPointer<QQuickItem> content_;
};

} // namespace nortavine::desktop
