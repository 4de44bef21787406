// The focus engine on the window: what an arrow key does, where the focus lands once content is
// in place, the move to the navigation chrome, the re-application after the screen rebuilt its
// items, and the walk along the toolkit's focus chain on screens without a focus map. The
// decisions are the core's (focus/core/focus*.hpp); this part reads the window and `FocusState`,
// asks, and writes the answer. Every screen places and moves the focus through it.
#pragma once

#include "app/timer_slot.hpp"
#include "focus/core/focus.hpp"
#include "focus/core/focus_return.hpp"
#include "focus/core/focus_search.hpp"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QQuickItem;

namespace nortavine::desktop {

class Controller;

class FocusEngine final : public QObject {
    Q_OBJECT

public:
    explicit FocusEngine(Controller& app);

    // Connects the root window's focus signals. From then on no element of the page or the chrome
    // takes the keys while a modal overlay (the account menu, the bug report, the title menu, the
    // source picker) holds them, not even for a turn of the event loop: one that takes the
    // keyboard focus then (its place named as keys come into use) hands it straight back to the
    // overlay's item that had it.
    void bind();

    // An arrow key: "up", "down", "left" or "right" (any other text does nothing) with the grid's
    // column count (below 1 counts as 1).
    void move_focus(const QString& direction, int columns);
    // Places the focus once content is in place: "content" after a page's regions were applied
    // (the page code calls it last), "details" after a title's details were. Takes the pending
    // refresh: a reloaded page keeps the focus where it was. `preferred` is where a view opens
    // otherwise, when it is a position of it.
    void focus_in_region(std::string_view zone, std::optional<FocusPosition> preferred = std::nullopt);
    // Up or down on a screen without a focus map: walks the focus chain to the next row.
    void focus_next_frame(bool forward);
    // Keys in use, the focus on the navigation entry of the page shown.
    void focus_initial();
    // The focus to the chrome's entry `index` (below 0: the entry of the page shown), after 50 ms.
    void focus_navigation(int index);
    // The page shown changed: the chrome holding the focus moves its ring onto that page's entry,
    // whatever opened it (a shortcut key, a remote key, Back, a call), so that Return there opens
    // the page on screen. Nothing while the focus is elsewhere or the page has no entry.
    void follow_shown_page();
    // A free-form screen (the settings) takes the keyboard focus: zone "other", `tick` + 1.
    void hand_focus_to_screen();
    // The element the focus names takes it again, 50 ms after the UI rebuilt its items. After the
    // last overlay closed, the focus goes back to where it was when the first opened (see
    // focus/core/focus_return.hpp).
    void focus_current_later();
    // The first overlay opened over the window: the focus as it is now is where it goes back to.
    void overlay_opened();
    // Writes zone, region, row and column, in that order.
    void set_focus(const QString& zone, FocusPosition to);
    // The key area takes the keyboard focus until the element the position names takes it.
    void window_update();
    // Where the focus is now, as a route keeps it for Back.
    FocusSnapshot snapshot() const;
    // The focus position in the page, a column written as -1 for a moment (a placement on its
    // way, the element taking the keyboard focus again after an overlay or a rebuild) read as
    // the column it is about to get.
    FocusPosition settled_position() const;
    // The pages of the navigation entries shown that can be opened, in their order.
    std::vector<std::string> shown_pages() const;

    // The next content applied refreshes the page shown (a reload, Back): the focus keeps its
    // place instead of going to the page's first one.
    bool page_refresh_pending() const { return page_refresh_pending_; }
    void set_page_refresh_pending(bool pending) { page_refresh_pending_ = pending; }

    // The search column changed in place (its list under the keyboard while typing): a focus
    // position on a list row that is gone moves to the column's last row that is left. Nothing
    // on other pages, outside the content, or while a placement waits to be written.
    void keep_search_column_focus();

    // The focus steps that wait a turn of the event loop or 50 ms; tests fire them.
    struct Timers {
        TimerSlot write;      // 0 ms: the placement after content arrived
        TimerSlot navigation; // 50 ms: the chrome entry after the focus moved to the chrome
        TimerSlot reapply;    // 50 ms: the column given back after the UI rebuilt its items
        TimerSlot search;     // 0 ms: the focus-chain walk, or the check of a move to the left
    };
    Timers& timers() { return timers_; }
    // The programme-grid position last focused on the guide.
    GuideMemory guide_memory() const { return guide_memory_; }
    // The guide shown, as its focus moves see it (empty when the page shown is no guide).
    GuideShape shown_guide() const;
    // Moves the focus to a place of the guide the screen chose; a programme cell is remembered
    // as the guide's last.
    void place_guide_focus(FocusPosition to);
    // Forgets the programme-grid position: the grid is entered again at the programme on air on
    // its first channel (another category's channels are listed now).
    void forget_guide_memory() { guide_memory_ = {}; }

public slots:
    void on_move_focus(const QString& direction, int columns);
    void on_focus_current_later();
    void on_focus_navigation();
    void on_focus_next_frame(bool forward);
    void on_overlay_opened();
    void on_active_focus_item_changed();

private:
    void focus_nav_entry(int index);
    void reapply_focus();
    void return_after_overlays(const OverlayOpener& opener);
    bool root_answer(const char* function) const;
    ShownContent shown_content(int columns) const;
    int current_nav_entry() const;
    std::vector<std::string> nav_entry_ids() const;
    std::size_t nav_entries() const;
    bool overlay_open() const;
    void run_tab_search(TabSearch search);
    void end_focus_search(const FocusSearchEnd& end);
    void left_focus_check(FocusRect start, int last_reports);

    Controller& app_;
    Timers timers_;
    GuideMemory guide_memory_;
    int reapply_column_ = 0; // the column `timers_.reapply` gives back
    FocusPosition write_target_; // the position `timers_.write` writes
    // Where the column was taken from (zone, group, row): it goes back only there.
    struct ReapplyPlace {
        std::string zone;
        int group = 0;
        int row = 0;
        friend bool operator==(const ReapplyPlace&, const ReapplyPlace&) = default;
    };
    ReapplyPlace reapply_at_;
    void start_giving_column_back();
    std::optional<OverlayOpener> opener_; // the focus when the first overlay opened
    QPointer<QQuickItem> overlay_keys_;   // the overlay's item that last had the keyboard focus
    bool page_refresh_pending_ = false;
};

} // namespace nortavine::desktop
