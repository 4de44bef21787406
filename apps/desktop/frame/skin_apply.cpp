#include "frame/skin_apply.hpp"

#include "frame/globals.hpp"
#include "frame/nav_entry_model.hpp"
#include "nortavine/log/log.hpp"

#include <QColor>
#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <optional>
#include <string>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("skins");

bool has_property(const QObject* object, const char* name) {
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// The NavEntryModel a root property holds, if any (a QML `var` hands it back as a QJSValue).
NavEntryModel* held_model(const QVariant& value) {
    QObject* object = nullptr;
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        object = value.value<QJSValue>().toQObject();
    } else if (value.canConvert<QObject*>()) {
        object = value.value<QObject*>();
    }
    return qobject_cast<NavEntryModel*>(object);
}

} // namespace

int write_theme_colours(QObject* theme, const AppliedSkin& skin) {
    if (theme == nullptr) return 0;
    // The Theme announces the whole skin once, after the last colour.
    std::optional<Theme::ColourHold> hold;
    if (Theme* held = qobject_cast<Theme*>(theme); held != nullptr) hold.emplace(*held);
    int written = 0;
    for (const ThemeColour& colour : skin.colours) {
        const std::string member(colour.member);
        if (!has_property(theme, member.c_str())) {
            kLog.warning("unknown token {}", member);
            continue;
        }
        if (theme->setProperty(member.c_str(), QColor::fromRgba(colour.argb))) ++written;
    }
    return written;
}

bool apply_skin(QObject* root_window, const AppliedSkin& skin) {
    if (root_window == nullptr || QThread::currentThread() != root_window->thread()) return false;

    QObject* theme = Theme::instance();
    if (theme->thread() == QThread::currentThread()) write_theme_colours(theme, skin);

    if (has_property(root_window, "navLayout")) {
        root_window->setProperty("navLayout", QString::fromStdString(skin.nav_layout));
    } else {
        kLog.warning("root window has no property navLayout");
    }

    if (has_property(root_window, "navItems")) {
        NavEntryModel* model = held_model(root_window->property("navItems"));
        if (model != nullptr && model->thread() == QThread::currentThread()) {
            model->replace(skin.nav_items);
        } else {
            model = new NavEntryModel(root_window);
            model->replace(skin.nav_items);
            root_window->setProperty("navItems", QVariant::fromValue<QObject*>(model));
        }
    } else {
        kLog.warning("root window has no property navItems");
    }
    return true;
}

} // namespace nortavine::desktop
