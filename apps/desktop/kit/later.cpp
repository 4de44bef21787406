#include "kit/later.hpp"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

namespace nortavine::desktop {

Later* Later::create(QQmlEngine* engine, QJSEngine*) {
    auto* later = new Later(engine);
    QQmlEngine::setObjectOwnership(later, QQmlEngine::CppOwnership);
    return later;
}

bool Later::context_alive(const QObject* owner) {
    if (!owner) return false;
    const QQmlContext* context = qmlContext(owner);
    return context && context->isValid();
}

void Later::call(QObject* owner, const QJSValue& function) {
    if (!owner || !function.isCallable()) return;
    // Timed on the owner: a deleted owner takes the call with it, so it is there when this runs.
    QTimer::singleShot(0, owner, [owner, function]() mutable {
        if (!context_alive(owner)) return;
        function.call();
    });
}

} // namespace nortavine::desktop
