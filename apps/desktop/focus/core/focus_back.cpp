/*
 * Settles what Back does and returns it as a plan for the caller to carry out; the route history
 * is the only thing changed here. The plan's calendar day is checked later, against the content
 * that arrived.
 */
#include "focus/core/focus_back.hpp"

namespace nortavine::desktop {

BackPlan go_back(RouteHistory& history, const BackInput& input) {
    BackPlan plan;
    if (input.window && input.hero_expanded) {
        plan.clear_hero_preview = input.hero_preview;
        return plan;
    }
    if (auto previous = history.back()) {
        auto& [route, snapshot] = *previous;
        if (input.window) plan.calendar_day = snapshot.calendar_day;
        if (input.window) plan.settings_section = snapshot.settings_section;
        // The move may empty the snapshot, so its calendar day and settings section are read
        // before it.
        if (input.window && !snapshot.zone.empty() && snapshot.zone != "nav") plan.restore = std::move(snapshot);
        plan.show = std::move(route);
        plan.after = input.window ? BackPlan::After::FocusInitialIfNav : BackPlan::After::Nothing;
        return plan;
    }
    if (history.current().kind != Route::Kind::Page) plan.show = Route::page(0);
    plan.after = BackPlan::After::FocusInitial;
    return plan;
}

std::optional<int> calendar_day_to_restore(const CalendarDayMemory& left, const CalendarArrived& arrived) {
    if (!arrived.calendar || arrived.month != left.month) return std::nullopt;
    // Days are indexes from 0: with 30 days, 29 can still be restored and 30 cannot.
    if (left.day < 0 || static_cast<std::size_t>(left.day) >= arrived.days || left.day == arrived.selected_day)
        return std::nullopt;
    return left.day;
}

} // namespace nortavine::desktop
