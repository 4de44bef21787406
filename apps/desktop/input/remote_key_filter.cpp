#include "input/remote_key_filter.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace nortavine::desktop {

RemoteKeyFilter::RemoteKeyFilter(QWindow* window, QObject* parent) : QObject(parent) {
    if (window) window->installEventFilter(this);
}

bool RemoteKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    std::optional<int> remote;
    if (key->key() >= Qt::Key_F13 && key->key() <= Qt::Key_F24) remote = key->key() - Qt::Key_F13;
    const RemoteKeyVerdict verdict =
        presses_.key_event(remote, key->nativeScanCode(), type == QEvent::KeyPress, key->isAutoRepeat());
    switch (verdict.kind) {
    case RemoteKeyVerdict::Kind::Pass: return false;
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
