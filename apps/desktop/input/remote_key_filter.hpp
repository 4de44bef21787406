// The root window's key filter: it sees every key event before any item does and makes the
// remote's keys whole (core/remote_presses.hpp).
//
// A key whose code is one of the kernel's F13 ... F24 (the key codes 191 ... 202, which xcb and
// Wayland give as the native scan code) goes on as that remote key whatever the keyboard map
// names it: Debian's stock map reads them as XF86Tools, XF86TouchpadToggle and the like, or as no
// key at all. The event is taken and delivered again as F13 ... F24, with its scan code, its
// modifiers and its repeat mark, so that every item, list, keyboard and the player sees the
// remote's own key; a key that already reads as F13 ... F24 goes on as it is (never twice).
//
// A release whose key was lost is delivered as the release of the remote key that went down on
// that physical key, and the system's own auto-repeat of a remote key is taken, so that the root's
// handler sees each press and release once. On X11 the window marks a repeat as one only when
// its press is already queued behind its release; a release of a held remote key whose key the X
// server still holds down is taken as the repeat's too, and so is the press that follows.
//
// The root's handler sits on an item of its own, the key area, which the lists drawn on the
// window's overlay (a select's open options, any popup) are not under, and a popup takes every
// key its items leave. So on a Qt Quick window a remote key goes to `untaken` while the keys go
// to an item on the overlay, and when it reaches the window's content item (where a key ends
// that no item took on its way up): the remote steers an open list as it steers everything else.
// So too while the keys go to a text field being typed in, which would read some of the remote's
// keys as its edit keys (on X11 F14, F16, F18 and F20 are Undo, Copy, Paste and Cut): the remote's
// Back, search, page and Up keys act as the remote's everywhere, and what was typed stays.
#pragma once

#include "input/core/remote_presses.hpp"

#include <QObject>
#include <QPointer>

#include <cstdint>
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

    // Whether the platform gives a key event's key code as its native scan code (xcb, Wayland).
    static bool platform_gives_key_codes();

    // Whether the X server holds the key with key code `key_code` down now; false elsewhere (on
    // Wayland a held key's repeat is the window's own, marked as such, never a release).
    static bool display_key_down(std::uint32_t key_code);

    // Filters `window`'s key events from now on, until this filter or the window goes. With
    // `key_codes`, the remote's keys are read by their key codes too.
    explicit RemoteKeyFilter(QWindow* window, Untaken untaken = {}, QObject* parent = nullptr,
                             bool key_codes = platform_gives_key_codes());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RemotePresses presses_;
    Untaken untaken_;
    bool key_codes_;
    QPointer<QQuickItem> content_;
};

} // namespace nortavine::desktop
