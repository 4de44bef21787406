// The controller's part in the calendar page: choosing a day. A click or Return on a day cell and
// a move of the focus onto a day choose it: another day becomes the selected one, its entries
// fill the day panel in place and their posters are asked for; the selected day chosen again
// takes the focus into its entries. The decision is the core's (`choose_calendar_day`). A route
// left from the calendar keeps its day in the focus snapshot, and Back chooses it again when the
// page's content arrives, before the focus is placed (`calendar_day_to_restore`).
#include "app/controller.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/page_models.hpp"
#include "focus/core/focus_back.hpp"

#include <QQuickWindow>

#include <utility>

namespace nortavine::desktop {

void Controller::bind_calendar_signals() {
    static const RootSignalBinding kCalendarBindings[] = {
        {SIGNAL(focusContentRow(int, int)), SLOT(on_focus_content_row(int, int))},
    };
    connect_root_signals(kCalendarBindings);
}

void Controller::on_focus_content_row(int region, int day) { select_calendar_day(region, day); }

void Controller::select_calendar_day(int region, int day) {
    if (!ui_ready() || !state_.page_regions || region < 0) return;
    const auto r = static_cast<std::size_t>(region);
    const auto found = state_.cards.row_cards.find(r);
    if (found == state_.cards.row_cards.end()) return;
    RowCards& cards = found->second;
    QObject* focus = global("FocusState");

    CalendarDayInput input;
    input.region = region;
    input.day = day;
    input.days = cards.lists.size();
    input.selected_day = static_cast<int>(cards.shown);
    input.leading_blanks = state_.page_regions->record(r).leading_blanks;
    const std::size_t chosen = static_cast<std::size_t>(std::max(day, 0));
    input.entries_of_day = chosen < cards.lists.size() ? cards.lists[chosen].size() : 0;
    input.focus_visible = focus && focus->property("keyboardActive").toBool();

    const CalendarDayChoice choice = choose_calendar_day(input);
    switch (choice.kind) {
    case CalendarDayChoice::Kind::Nothing: return;
    case CalendarDayChoice::Kind::FocusEntries: set_focus(QStringLiteral("content"), choice.entry); return;
    case CalendarDayChoice::Kind::Select: break;
    }
    show_calendar_day(r, chosen);
    // The cells and the panel's rows were rebuilt: the focused one takes the keys again.
    focus_current_later();
}

void Controller::show_calendar_day(std::size_t region, std::size_t day) {
    const auto found = state_.cards.row_cards.find(region);
    if (!state_.page_regions || found == state_.cards.row_cards.end()) return;
    RowCards& cards = found->second;
    cards.shown = day;
    std::vector<CalendarEntryData> rows = day < cards.entry_rows.size() ? cards.entry_rows[day] : std::vector<CalendarEntryData>{};
    const std::size_t entries = day < cards.lists.size() ? cards.lists[day].size() : 0;
    if (region < state_.cards.card_actions.size()) state_.cards.card_actions[region].assign(entries, std::nullopt);
    std::vector<std::string> posters;
    for (const CalendarEntryData& row : rows)
        if (!row.poster_source.empty()) posters.push_back(row.poster_source);
    state_.page_regions->show_calendar_day(region, static_cast<int>(day), std::move(rows));
    if (!artwork_) return;
    const std::uint64_t generation = state_.page_regions_generation;
    for (const std::string& source : posters)
        artwork_->request_artwork(
            source, ArtworkSize::Portrait, generation,
            [this, source](const ArtworkPicture& picture) {
                if (picture.generation != state_.page_regions_generation || !state_.page_regions) return;
                state_.page_regions->set_pictures_for_source(source, picture.url.toString());
            },
            ArtworkPriority::Visible);
}

std::optional<CalendarDayMemory> Controller::calendar_day_memory() const {
    if (!route().is_page() || !state_.page_regions_shown || !state_.page_regions) return std::nullopt;
    for (const auto& [region, cards] : state_.cards.row_cards) {
        if (region >= static_cast<std::size_t>(state_.page_regions->rowCount())) continue;
        const PageRegionData record = state_.page_regions->record(region);
        if (record.kind != "calendar") continue;
        return CalendarDayMemory{static_cast<int>(region), record.title, static_cast<int>(cards.shown)};
    }
    return std::nullopt;
}

void Controller::restore_calendar_day() {
    const std::optional<CalendarDayMemory> left = std::exchange(state_.calendar_day_pending, std::nullopt);
    if (!left || left->region < 0 || !state_.page_regions) return;
    const auto region = static_cast<std::size_t>(left->region);
    const auto found = state_.cards.row_cards.find(region);
    if (found == state_.cards.row_cards.end() || region >= static_cast<std::size_t>(state_.page_regions->rowCount()))
        return;
    const PageRegionData record = state_.page_regions->record(region);
    CalendarArrived arrived;
    arrived.calendar = record.kind == "calendar";
    arrived.month = record.title;
    arrived.days = found->second.lists.size();
    arrived.selected_day = static_cast<int>(found->second.shown);
    if (const std::optional<int> day = calendar_day_to_restore(*left, arrived))
        show_calendar_day(region, static_cast<std::size_t>(*day));
}

} // namespace nortavine::desktop
