#include "input/remote_key_filter.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace nortavine::desktop {

namespace {

std::optional<int> remote_index(const QKeyEvent& key) {
    if (key.key() >= Qt::Key_F13 && key.key() <= Qt::Key_F24) return key.key() - Qt::Key_F13;
    return std::nullopt;
}

// True when the window's keys go to an item on the window's overlay (an open popup's list): a
// popup takes every key its items leave, so none of them would come up to the content item.
bool focus_on_overlay(QObject* watched) {
    auto* window = qobject_cast<QQuickWindow*>(watched);
    for (QQuickItem* item = window ? window->activeFocusItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickOverlay")) return true;
    return false;
}

// True when the window's keys go to an item that reads keys as text and edit keys (a text field
// being typed in). Such an item takes the remote's keys before anything above it sees them: on X11
// F14, F16, F18 and F20 are also the standard Undo, Copy, Paste and Cut, so Back would empty what
// was typed and Up would cut it.
bool focus_in_editor(QObject* watched) {
    auto* window = qobject_cast<QQuickWindow*>(watched);
    const QQuickItem* item = window ? window->activeFocusItem() : nullptr;
    if (!item) return false;
    return item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod) || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

} // namespace

bool RemoteKeyFilter::display_key_down(std::uint32_t key_code) {
    if (key_code == 0 || key_code > 255) return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply) return false;
    const bool down = (reply->keys[key_code / 8] >> (key_code % 8)) & 1U;
    std::free(reply);
    return down;
}

bool RemoteKeyFilter::platform_gives_key_codes() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

RemoteKeyFilter::RemoteKeyFilter(QWindow* window, Untaken untaken, QObject* parent, bool key_codes)
    : QObject(parent), untaken_(std::move(untaken)), key_codes_(key_codes) {
    if (!window) return;
    window->installEventFilter(this);
    if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && untaken_) {
        content_ = quick->contentItem();
        if (content_) content_->installEventFilter(this);
    }
}

bool RemoteKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const std::optional<int> remote = remote_index(*key);
    if (content_ && watched == content_.data()) {
        // Already made whole on its way into the window; no item on the way up took it.
        if (!remote) return false;
        untaken_(*key);
        return true;
    }
    if (!remote && key_codes_) {
        if (const std::optional<int> coded = remote_key_of_code(key->nativeScanCode())) {
            // Passes this filter again as the remote's key, which the rest of it then reads.
            QKeyEvent as_remote(type, Qt::Key_F13 + *coded, key->modifiers(), key->nativeScanCode(),
                                key->nativeVirtualKey(), key->nativeModifiers(), QString(), key->isAutoRepeat(),
                                key->count(), key->device());
            as_remote.setTimestamp(key->timestamp());
            QCoreApplication::sendEvent(watched, &as_remote);
            event->setAccepted(as_remote.isAccepted());
            return true;
        }
    }
    const bool pressed = type == QEvent::KeyPress;
    // Asked only for the release of a held remote key: one round trip to the display.
    const bool still_down = !pressed && !key->isAutoRepeat() && key_codes_ && presses_.holds(key->nativeScanCode()) &&
                            display_key_down(key->nativeScanCode());
    const RemoteKeyVerdict verdict =
        presses_.key_event(remote, key->nativeScanCode(), pressed, key->isAutoRepeat(), still_down);
    switch (verdict.kind) {
    case RemoteKeyVerdict::Kind::Pass:
        if (!remote || !untaken_ || !(focus_on_overlay(watched) || focus_in_editor(watched))) return false;
        untaken_(*key);
        return true;
    case RemoteKeyVerdict::Kind::Drop: return true;
    case RemoteKeyVerdict::Kind::ReleaseOf: {
        // Passes this filter again as the remote key's own release, which it lets through.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F13 + verdict.index, key->modifiers(), key->nativeScanCode(),
                          key->nativeVirtualKey(), key->nativeModifiers());
        QCoreApplication::sendEvent(watched, &release);
        return true;
    }
    }
    return false;
}

} // namespace nortavine::desktop
