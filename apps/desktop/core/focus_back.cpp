/*
 * Tries its cases in order and returns at the first that applies, so history is popped only when
 * no expanded hero has used up Back.
 */
#include "focus_back.hpp"

namespace nortavine::desktop {

BackPlan go_back(RouteHistory& history, const BackInput& input) {
    BackPlan plan;
    if (input.window && input.hero_expanded) {
        // With no card previewed the plan stays empty, yet Back still ends here.
        plan.clear_hero_preview = input.hero_preview;
        return plan;
    }
    if (auto previous = history.back()) {
        auto& [route, snapshot] = *previous;
        if (input.window && !snapshot.zone.empty() && snapshot.zone != "nav") plan.restore = std::move(snapshot);
        plan.show = std::move(route);
        plan.after = input.window ? BackPlan::After::FocusInitialIfNav : BackPlan::After::Nothing;
        return plan;
    }
    if (history.current().kind != Route::Kind::Page) plan.show = Route::page(0);
    plan.after = BackPlan::After::FocusInitial;
    return plan;
}

} // namespace nortavine::desktop
