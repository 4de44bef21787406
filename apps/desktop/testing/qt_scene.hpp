// What the controller's scene tests stand on: the offscreen Qt application (software Qt Quick),
// a data folder of their own, the real root window (Shell.qml) with its FocusState singleton,
// and the controller with every screen over a module host the test composes.
#pragma once

#include "app/controller.hpp"
#include "app/screens.hpp"
#include "content/page_models.hpp"
#include "frame/globals.hpp"
#include "testing/focus_position.hpp"
#include "testing/qt_app.hpp"

#include "nortavine/host/host.hpp"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QVariant>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>

namespace nortavine::desktop::scene_support {

inline QGuiApplication& scene_app() {
    return qt_app({"desktop_controller_tests", true, QtAppSetup::Renderer::Software});
}

// The window's singletons live as long as the process, past the window and controller of a
// scene: each scene's window starts from what they hold in a process that has shown no window.
// (A scene that used keys would otherwise leave the next one's cards thinking keys are in use.)
inline void reset_window_globals() {
    reset_focus(*FocusState::instance());
    TextEntry& entry = *TextEntry::instance();
    entry.set_open(false);
    entry.set_accepted(false);
    entry.set_label({});
    entry.set_password(false);
    entry.setText({});
    entry.set_request_id(0);
    entry.set_closed_count(0);
    entry.set_field_top(0);
    entry.set_field_bottom(0);
    PhoneInput& phone = *PhoneInput::instance();
    phone.set_shown(false);
    phone.set_qr_code({});
    phone.set_submit_count(0);
    phone.set_status({});
    phone.set_title({});
    phone.set_instructions({});
    phone.set_address({});
    PreviewArea& preview = *PreviewArea::instance();
    preview.set_active(false);
    preview.place(0, 0, 0, 0);
}

class ShellScene {
public:
    // The data folder is a fresh one in the temporary folder, named after `folder_prefix`.
    explicit ShellScene(const std::string& folder_prefix) : folder_(make_folder(folder_prefix)) {}
    // On a data folder of the caller's, which stays: a second scene on it is the app restarted.
    struct KeptFolder {
        std::filesystem::path path;
    };
    explicit ShellScene(KeptFolder folder) : folder_(std::move(folder.path)), keep_folder_(true) {}
    ~ShellScene() {
        controller.reset();
        std::error_code ignored;
        if (!keep_folder_) std::filesystem::remove_all(folder_, ignored);
    }
    ShellScene(const ShellScene&) = delete;
    ShellScene& operator=(const ShellScene&) = delete;

    QQuickWindow* root() const { return root_; }
    QObject* focus() const { return focus_; }
    QQmlApplicationEngine& engine() { return engine_; }
    ModuleHost& host() { return controller->host(); }

    QVariant property(const char* name) const { return root_->property(name); }
    QString text(const char* name) const { return property(name).toString(); }
    bool loading() const { return property("pageLoading").toBool(); }
    // The model the root window's `pageRegions` holds, or null.
    PageRegionModel* regions() const { return qobject_cast<PageRegionModel*>(property("pageRegions").value<QObject*>()); }
    // The settings frame shown over the window, or null, and the section it shows.
    QObject* frame() const {
        QObject* slot = root_->findChild<QObject*>(QStringLiteral("settingsSlot"));
        return slot ? slot->property("item").value<QObject*>() : nullptr;
    }
    QString section() const { return frame() ? frame()->property("currentSection").toString() : QString(); }

    // The screen of that class (every screen of the app is there; a missing one fails the test).
    template <class S>
    S& screen() const {
        S* found = controller->screen<S>();
        if (!found) throw std::logic_error("the app has no screen of that class");
        return *found;
    }

    std::unique_ptr<Controller> controller;

protected:
    // Starts a host of `modules` on the data folder, loads the root window, runs `prepare` (the
    // host and the window are there, the controller not yet), then makes the controller and
    // binds it to the root window's signals. Throws when a step fails.
    void start(std::span<const CompositionEntry> composition, LinkedModules modules,
               const std::function<void(ModuleHost&)>& prepare = {}) {
        auto host = ModuleHost::start(composition, std::move(modules), folder_, RuntimeOptions{2, 4});
        if (!host) throw std::runtime_error("the host did not start: " + host.error());
        reset_window_globals();
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        root_ = engine_.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
        if (!root_) throw std::runtime_error("the root window did not load");
        focus_ = engine_.singletonInstance<QObject*>(qmlTypeId("Nortavine", 1, 0, "FocusState"));
        if (!focus_) throw std::runtime_error("no FocusState");
        if (prepare) prepare(**host);
        controller = std::make_unique<Controller>(root_, &engine_, std::move(*host));
        add_screens(*controller);
        controller->bind_root_signals();
        // The host's events reach the window as in the app: an identity change, restored data,
        // recorded progress.
        controller->subscribe_to_events();
    }

private:
    static std::filesystem::path make_folder(const std::string& prefix) {
        std::random_device random;
        auto path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path;
    }

    std::filesystem::path folder_;
    bool keep_folder_ = false;
    QGuiApplication& app_ = scene_app(); // before the engine
    QQmlApplicationEngine engine_;
    QQuickWindow* root_ = nullptr;
    QObject* focus_ = nullptr;
};

} // namespace nortavine::desktop::scene_support
