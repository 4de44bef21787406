// A screen of the app: the class of one room under screens/. The controller tells every screen
// what happens to the whole window (a route left or shown, Back, a page applied, a focus move, a
// menu or full playback taking the window, the player's state changing, progress stored), in the
// order the screens were added; a screen acts on another only through the controller's asks
// (`Controller::start_playback` and the others).
#pragma once

#include "nortavine/contracts/media.hpp"

#include <QObject>

#include <optional>
#include <string_view>

namespace nortavine::desktop {

class Controller;
class Route;
struct BackPlan;
struct FocusMove;
struct FocusSnapshot;

class Screen : public QObject {
    Q_OBJECT

public:
    explicit Screen(Controller& app);
    ~Screen() override;

    // Connects the screen's rows of the root window's signals (`Controller::connect_root_signals`).
    virtual void bind() {}

    // Another route is about to be shown: `record` for one opened anew, false for Back's.
    virtual void route_leaving(bool record) { (void)record; }
    // The current route is shown: after a push, Back, a retry or restored data.
    virtual void route_shown(const Route& route) { (void)route; }
    // Back was pressed: what it ends and restores, decided before the route it leads to is shown.
    virtual void going_back(const BackPlan& plan) { (void)plan; }
    // What the screen keeps of the route being left, in the route's focus snapshot.
    virtual void remember(FocusSnapshot& snapshot) const { (void)snapshot; }
    // A page's content was applied, just before the focus is placed in it.
    virtual void page_applied() {}
    // An arrow key moved the focus.
    virtual void focus_moved(const FocusMove& move) { (void)move; }
    // A menu opens over the page.
    virtual void menu_opening() {}
    // Full playback is about to start in the player.
    virtual void playback_starting() {}
    // The player's state may have changed (it says so itself, on its own thread; this comes on the
    // UI thread, once for changes close together). A player that cannot say never calls it.
    virtual void player_state_changed() {}
    // The player took `title` (and `episode`): what plays now.
    virtual void now_playing(const MediaRef& title, const std::optional<EpisodeRef>& episode) {
        (void)title;
        (void)episode;
    }
    // The watch progress stored a position or a watched state of `title`: what shows progress may
    // read it again.
    virtual void progress_recorded(const MediaId& title) { (void)title; }
    // Another account or profile is in: what the screen kept for the one before goes, before
    // the window shows the new one's pages.
    virtual void identity_changed() {}
    // Whether the screen is open as `owner` of form errors (kSettingsNotices, ...): a form's error
    // that comes when its owner is closed is not shown.
    virtual bool owns_form_errors(std::string_view owner) const {
        (void)owner;
        return false;
    }

protected:
    Controller& app_;
};

} // namespace nortavine::desktop
