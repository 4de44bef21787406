/*
 * Keeps the calendar's chosen day and its day panel in step. A day signal from the root and a
 * focus move both end in `select_calendar_day`, which gathers the region's state and carries out
 * the decision made from it. `show_calendar_day` makes the change for that path and for Back, so
 * the shown day, the activation slots and the region model change together. For Back, `going_back`
 * has to store the day before `page_applied` runs, which uses it up.
 */
#include "screens/calendar/calendar_screen.hpp"

#include "app/controller.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/page_models.hpp"
#include "focus/core/focus_back.hpp"
#include "focus/core/focus_moves.hpp"
#include "focus/focus_engine.hpp"

#include <QQuickWindow>

#include <utility>

namespace nortavine::desktop {

CalendarScreen::CalendarScreen(Controller& app) : Screen(app), page_(app.shown_page()) {}

void CalendarScreen::bind() {
    // SIGNAL and SLOT turn these signatures into strings matched at run time, so renaming the slot
    // or changing its parameters has to be repeated here; the compiler does not notice a mismatch.
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(focusContentRow(int, int)), SLOT(on_focus_content_row(int, int))},
    };
    app_.connect_root_signals(this, kBindings);
}

// A route opened anew drops the day Back would have chosen.
void CalendarScreen::route_leaving(bool record) {
    if (record) day_pending_.reset();
}

void CalendarScreen::going_back(const BackPlan& plan) {
    // A plan that shows nothing leaves an earlier pending day in place.
    if (plan.show) day_pending_ = plan.calendar_day;
}

void CalendarScreen::remember(FocusSnapshot& snapshot) const { snapshot.calendar_day = calendar_day_memory(); }

// Back onto a calendar: its day is chosen first, so the focus is placed on that day's panel.
void CalendarScreen::page_applied() { restore_calendar_day(); }

// A move of the focus onto a day also chooses that day.
void CalendarScreen::focus_moved(const FocusMove& move) {
    if (move.select_day) select_calendar_day(move.select_day->first, move.select_day->second);
}

void CalendarScreen::on_focus_content_row(int region, int day) { select_calendar_day(region, day); }

void CalendarScreen::select_calendar_day(int region, int day) {
    // The sign is tested before the cast below, where -1 would become a huge index.
    if (!app_.ui_ready() || !page_.regions || region < 0) return;
    const auto r = static_cast<std::size_t>(region);
    const auto found = page_.cards.row_cards.find(r);
    if (found == page_.cards.row_cards.end()) return;
    RowCards& cards = found->second;
    QObject* focus = app_.global("FocusState");

    CalendarDayInput input;
    input.region = region;
    input.day = day;
    input.days = cards.lists.size();
    input.selected_day = static_cast<int>(cards.shown);
    input.leading_blanks = page_.regions->record(r).leading_blanks;
    // A day below 0 looks up day 0 here, while `input.day` still carries the raw value for the
    // decision. A day past the lists counts as having no entries.
    const std::size_t chosen = static_cast<std::size_t>(std::max(day, 0));
    input.entries_of_day = chosen < cards.lists.size() ? cards.lists[chosen].size() : 0;
    input.focus_visible = focus && focus->property("keyboardActive").toBool();

    const CalendarDayChoice choice = choose_calendar_day(input);
    switch (choice.kind) {
    case CalendarDayChoice::Kind::Nothing: return;
    case CalendarDayChoice::Kind::FocusEntries: app_.focus().set_focus(QStringLiteral("content"), choice.entry); return;
    case CalendarDayChoice::Kind::Select: break;
    }
    // Reached for Select only; the other outcomes have returned with the panel's rows untouched.
    show_calendar_day(r, chosen);
    // The cells and the panel's rows were rebuilt: the focused one takes the keys again.
    app_.focus().focus_current_later();
}

void CalendarScreen::show_calendar_day(std::size_t region, std::size_t day) {
    const auto found = page_.cards.row_cards.find(region);
    if (!page_.regions || found == page_.cards.row_cards.end()) return;
    RowCards& cards = found->second;
    cards.shown = day;
    // A copy, because the rows are moved into the model below while `entry_rows` must still hold
    // them when this day is chosen again.
    std::vector<CalendarEntryData> rows = day < cards.entry_rows.size() ? cards.entry_rows[day] : std::vector<CalendarEntryData>{};
    const std::size_t entries = day < cards.lists.size() ? cards.lists[day].size() : 0;
    // One empty slot per entry of the new day. Without the reset, an action of the previous day
    // would stay under the same index.
    if (region < page_.cards.card_actions.size()) page_.cards.card_actions[region].assign(entries, std::nullopt);
    // Gathered before `rows` is moved from, since its contents cannot be relied on afterwards.
    std::vector<std::string> posters;
    for (const CalendarEntryData& row : rows)
        if (!row.poster_source.empty()) posters.push_back(row.poster_source);
    page_.regions->show_calendar_day(region, static_cast<int>(day), std::move(rows));
    if (!app_.artwork()) return;
    // Taken at the time of the request: a picture that arrives after the page's generation has
    // changed is dropped by the callback instead of landing in the new page.
    const std::uint64_t generation = page_.generation;
    for (const std::string& source : posters)
        app_.artwork()->request_artwork(
            source, ArtworkSize::Portrait, generation,
            [this, source](const ArtworkPicture& picture) {
                if (picture.generation != page_.generation || !page_.regions) return;
                page_.regions->set_pictures_for_source(source, picture.url.toString());
            },
            ArtworkPriority::Visible);
}

std::optional<CalendarDayMemory> CalendarScreen::calendar_day_memory() const {
    if (!app_.route().is_page() || !page_.shown || !page_.regions) return std::nullopt;
    for (const auto& [region, cards] : page_.cards.row_cards) {
        // `record` is asked only for regions the model has rows for.
        if (region >= static_cast<std::size_t>(page_.regions->rowCount())) continue;
        const PageRegionData record = page_.regions->record(region);
        // The map may also hold cards of other region kinds; the first calendar met is the one
        // remembered.
        if (record.kind != "calendar") continue;
        return CalendarDayMemory{static_cast<int>(region), record.title, static_cast<int>(cards.shown)};
    }
    return std::nullopt;
}

void CalendarScreen::restore_calendar_day() {
    // Emptied before the checks, so a day that cannot be restored is used up too and does not wait
    // for a later page.
    const std::optional<CalendarDayMemory> left = std::exchange(day_pending_, std::nullopt);
    if (!left || left->region < 0 || !page_.regions) return;
    const auto region = static_cast<std::size_t>(left->region);
    const auto found = page_.cards.row_cards.find(region);
    if (found == page_.cards.row_cards.end() || region >= static_cast<std::size_t>(page_.regions->rowCount()))
        return;
    const PageRegionData record = page_.regions->record(region);
    // The month's title and the day count describe what has arrived, to be weighed against the
    // remembered day. No answer leaves the arrived day as it is.
    CalendarArrived arrived;
    arrived.calendar = record.kind == "calendar";
    arrived.month = record.title;
    arrived.days = found->second.lists.size();
    arrived.selected_day = static_cast<int>(found->second.shown);
    if (const std::optional<int> day = calendar_day_to_restore(*left, arrived))
        show_calendar_day(region, static_cast<std::size_t>(*day));
}

} // namespace nortavine::desktop
