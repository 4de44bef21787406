/*
 * Creates the one Theme on first use, keeps it under C++ ownership, and signals a background
 * change only when the colour really differs.
 */
#include "globals.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {

Theme* Theme::instance() {
    static Theme* theme = new Theme();
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    Theme* theme = instance();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

void Theme::set_bg(const QColor& value) {
    if (value == bg_) return;
    bg_ = value;
    emit bgChanged();
}

} // namespace nortavine::desktop
