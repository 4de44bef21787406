// What the end-to-end tests stand on beside the scene: the real root window shown on the X server
// (run_with_xvfb.sh) over a host of real modules with the player among them, driven as a person
// would through the signals its screens raise and its keys, and read through the records the
// controller writes and grabs of the window.
#pragma once

#include "frame/video_view.hpp"
#include "testing/qt_scene.hpp"
#include "testing/window_grabs.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/runtime/wait.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QJSValue>
#include <QKeyEvent>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace nortavine::desktop::e2e {

// A record the controller wrote to the root (a map, a JavaScript object or a gadget) as a map.
inline QVariantMap record_of(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant().toMap();
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
    if (const QMetaObject* meta = value.metaType().metaObject(); meta && (value.metaType().flags() & QMetaType::IsGadget)) {
        QVariantMap fields;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            fields.insert(QString::fromUtf8(meta->property(i).name()), meta->property(i).readOnGadget(value.constData()));
        return fields;
    }
    return value.toMap();
}

// In a scene's preparation: the household `who` installed the add-on at `manifest` as its source
// add-on and chose whether the best source plays at once.
inline void add_source_addon(ModuleHost& host, const IdentityState& who, const std::string& manifest, bool autoplay) {
    const auto capabilities = host.capabilities();
    auto addons = require_service(*capabilities, capability_source_addons());
    auto preferences = require_service(*capabilities, capability_preferences());
    if (!addons || !preferences) throw std::runtime_error("a module of the player is missing");
    auto added = wait_for_task(host.runtime(), (*addons)->add_source_addon(who, manifest));
    if (!added) throw std::runtime_error("the source add-on was refused: " + added.error().message);
    auto chosen = wait_for_task(host.runtime(), (*preferences)->set_preference(who, "playback.autoplay", autoplay ? "on" : "off"));
    if (!chosen) throw std::runtime_error("the autoplay choice was not stored: " + chosen.error().message);
}

// In a scene's preparation: the player draws into the window's video item.
inline void use_video_surface(ModuleHost& host) {
    auto surface = require_service(*host.capabilities(), capability_video_surface());
    if (!surface) throw std::runtime_error("a module of the player is missing");
    VideoView::set_surface(*surface);
}

class EndToEndScene : public scene_support::ShellScene {
public:
    using ShellScene::ShellScene;
    // What plays stops before the window goes.
    ~EndToEndScene() {
        if (controller)
            if (auto player = require_service(*host().capabilities(), capability_player())) (*player)->command(player_command::Stop{});
    }

    template <class... Arguments>
    void raise(const char* signal, Arguments... arguments) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, arguments...)) << signal;
    }

    // A key typed on the window: a press, then its release, delivered as the window's own.
    void key(Qt::Key which, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier, text);
        QCoreApplication::sendEvent(root(), &press);
        QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier, text);
        QCoreApplication::sendEvent(root(), &release);
    }

    QVariantMap player_state() const { return record_of(property("playerState")); }
    QString player_text(const char* field) const { return player_state().value(QString::fromUtf8(field)).toString(); }
    QString play_label() const { return record_of(property("detailsData")).value(QStringLiteral("playLabel")).toString(); }

    QImage grab() { return root()->grabWindow(); }
    // The colour in the middle of the picture, in a grab of the window.
    Hue picture_hue() {
        const QImage image = grab();
        return hue_of(patch_colour(image, QPoint(image.width() / 2, image.height() / 2)));
    }
    // Waits until `read` shows `hue`; answers what it showed last.
    template <class Read>
    Hue wait_for(Hue hue, Read read, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        Hue seen = Hue::Other;
        scene_support::process_until([&] { return (seen = read()) == hue; }, limit);
        return seen;
    }
    // Waits until the middle of the picture shows `hue`; answers what it showed last.
    Hue wait_for_hue(Hue hue, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return wait_for(hue, [this] { return picture_hue(); }, limit);
    }

    // With NORTAVINE_E2E_SHOTS set to a folder, a grab of the window saved there as `name`.png (to
    // look at what a household sees at each step).
    void shot(const char* name) {
        const QString folder = qEnvironmentVariable("NORTAVINE_E2E_SHOTS");
        if (folder.isEmpty()) return;
        scene_support::process_until([] { return false; }, std::chrono::milliseconds(300));
        grab().save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    }

protected:
    // libmpv as the tests play: no sound card, decoding in software, each load at once.
    static MediaPlayerOptions player_options() {
        MediaPlayerOptions player;
        player.audio_output = "null";
        player.hardware_decoding = "no";
        player.load_delay = std::chrono::milliseconds(0);
        return player;
    }
    // Once started: the window shown and asked for the keyboard, until the X server shows it.
    void show_window() {
        root()->show();
        root()->requestActivate();
        scene_support::process_until([this] { return root()->isExposed(); }, std::chrono::seconds(10));
    }
};

} // namespace nortavine::desktop::e2e
