// The calendar screen: choosing a day of the calendar page, which the browse screen shows among
// its pages. A click or Return on a day cell (the root's `focusContentRow`) and a move of the
// focus onto a day choose it: another day becomes the selected one, its entries fill the day
// panel in place and their posters are asked for; the selected day chosen again takes the focus
// into its entries. The decision is the core's (`choose_calendar_day`). A route left from the
// calendar keeps its day in the focus snapshot, and Back chooses it again when the page's content
// arrives, before the focus is placed (`calendar_day_to_restore`).
#pragma once

#include "app/screen.hpp"
#include "content/shown_page.hpp"
#include "focus/core/routes.hpp"

#include <cstddef>
#include <optional>

namespace nortavine::desktop {

class CalendarScreen final : public Screen {
    Q_OBJECT

public:
    explicit CalendarScreen(Controller& app);

    void bind() override;
    void route_leaving(bool record) override;
    void going_back(const BackPlan& plan) override;
    void remember(FocusSnapshot& snapshot) const override;
    void page_applied() override;
    void focus_moved(const FocusMove& move) override;

    // Day `day` of calendar region `region`: another day becomes the selected one, its entries
    // fill the day panel in place, the focus is re-applied after 50 ms and the entries' posters are
    // asked for; the selected day chosen again moves the focus to its first entry when it has
    // entries and keys are in use. A region without days, or a day past them, does nothing.
    void select_calendar_day(int region, int day);

public slots:
    void on_focus_content_row(int region, int day);

private:
    // Makes `day` (a day of the month) the one shown: its entries fill the day panel in place,
    // the activation table follows and their posters are asked for. The focus is not touched.
    void show_calendar_day(std::size_t region, std::size_t day);
    // The day the shown page's calendar has chosen, as a route's snapshot keeps it; none when
    // a page without a calendar, or no page, is shown.
    std::optional<CalendarDayMemory> calendar_day_memory() const;
    // The first content after Back: the calendar day the route was left with is chosen again,
    // its panel filled in place; the pending day is used up.
    void restore_calendar_day();

    ShownPage& page_;
    // Back onto a calendar page: the day it was left with, chosen when the next content arrives,
    // before the focus is placed. A route opened anew drops it.
    std::optional<CalendarDayMemory> day_pending_;
};

} // namespace nortavine::desktop
