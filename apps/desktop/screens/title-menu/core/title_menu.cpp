/*
 * Builds the menus from data handed in, words the notices and steps the dialog's key state. Card
 * and episode menus share one entry builder, then add what their kind of action needs: an action
 * id or a playback request. The episode menu and the playback request resolve a position through
 * the same lookup, so they agree on the episode. The key functions keep nothing between calls:
 * each takes a state by value and returns the next, which the caller must store and pass back. An
 * armed activation key ends in the same function as a pointer click.
 */
#include "screens/title-menu/core/title_menu.hpp"

#include "content/core/convert.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace nortavine::desktop {
namespace {

using Kind = TitleMenuAction::Kind;

// Leaves action_id and play empty; callers fill in the one their kind uses.
TitleMenuEntry entry_of(std::string label, Kind kind, const MediaRef& title) {
    TitleMenuEntry entry;
    entry.label = std::move(label);
    entry.action.kind = kind;
    entry.action.title = title;
    return entry;
}

// The episode at `position` among those of the season at `selected_season`, in list order.
const EpisodeInfo* episode_at(const DetailsPageContent& details, int selected_season, int position) {
    if (selected_season < 0 || position < 0) return nullptr;
    // `selected_season` is an index into this list, not a season number: with seasons shown as 1,
    // 2, 0, index 2 means season 0.
    const std::vector<std::uint32_t> seasons = season_numbers(details.meta.episodes);
    if (static_cast<std::size_t>(selected_season) >= seasons.size()) return nullptr;
    const std::uint32_t season = seasons[static_cast<std::size_t>(selected_season)];
    int index = 0;
    for (const EpisodeInfo& episode : details.meta.episodes) {
        if (episode.season != season) continue;
        // `index` counts matching episodes only. For a list of S0E1, S2E3, S1E1, S2E1, position 1
        // in season 2 is S2E1, the fourth item.
        if (index == position) return &episode;
        ++index;
    }
    return nullptr;
}

} // namespace

bool is_non_title(const MediaRef& title) { return title.kind != MediaKind::Movie && title.kind != MediaKind::Series; }

bool asks_watched(const MediaRef& title, std::span<const ItemAction> own) {
    return title.kind == MediaKind::Movie && own.empty();
}

TitleMenu card_menu(const MediaRef& title, std::span<const ItemAction> own, MenuAnswer saved, MenuAnswer watched) {
    TitleMenu menu;
    menu.heading = title.title;
    if (!is_non_title(title)) {
        menu.entries.push_back(entry_of("View details", Kind::ViewDetails, title));
        // Yes and No are tested separately so that Unknown matches neither and adds nothing.
        if (saved == MenuAnswer::No) menu.entries.push_back(entry_of("Add to Library", Kind::AddToLibrary, title));
        if (saved == MenuAnswer::Yes)
            menu.entries.push_back(entry_of("Remove from Library", Kind::RemoveFromLibrary, title));
        if (watched == MenuAnswer::No) menu.entries.push_back(entry_of("Mark as watched", Kind::MarkWatched, title));
        if (watched == MenuAnswer::Yes)
            menu.entries.push_back(entry_of("Mark as unwatched", Kind::MarkUnwatched, title));
    }
    for (const ItemAction& action : own) {
        TitleMenuEntry entry = entry_of(action.label, Kind::PageAction, title);
        entry.action.action_id = action.id;
        menu.entries.push_back(std::move(entry));
    }
    return menu;
}

std::string episode_menu_heading(std::uint32_t season, std::uint32_t episode, std::string_view name) {
    std::string heading = "S" + std::to_string(season) + " E" + std::to_string(episode) + " \u00b7 ";
    heading.append(name);
    return heading;
}

std::optional<PlaybackRequest> episode_playback(const MediaRef& title, const DetailsPageContent& details,
                                                int selected_season, int position, bool manual) {
    const EpisodeInfo* episode = episode_at(details, selected_season, position);
    if (!episode) return std::nullopt;
    PlaybackRequest request;
    request.title = title;
    // The id comes from the episode itself, not from `title`, and is part of what the progress
    // rows are compared with below.
    request.episode = EpisodeRef{episode->title, episode->season, episode->episode};
    request.manual = manual;
    // Where the user stopped: the first unfinished row that names this episode.
    const auto left = std::ranges::find_if(details.episode_progress, [&](const ProgressEntry& row) {
        return !row.finished && row.episode == request.episode;
    });
    // With unfinished rows at 95 s and then 10 s for one episode, the first gives a start of 95000
    // ms. Without a matching row `start` is left untouched.
    if (left != details.episode_progress.end())
        request.start = std::chrono::duration_cast<std::chrono::milliseconds>(left->position);
    return request;
}

std::optional<TitleMenu> episode_menu(const MediaRef& title, const DetailsPageContent& details, int selected_season,
                                     int position) {
    const EpisodeInfo* episode = episode_at(details, selected_season, position);
    if (!episode) return std::nullopt;
    TitleMenu menu;
    menu.heading = episode_menu_heading(episode->season, episode->episode, episode->name);
    // The order of the two values is the order of the entries: "Play" first.
    for (const bool manual : {false, true}) {
        TitleMenuEntry entry = entry_of(manual ? "Play manually" : "Play", Kind::Play, title);
        // Always holds a value here, as the same position was just resolved above.
        entry.action.play = episode_playback(title, details, selected_season, position, manual);
        menu.entries.push_back(std::move(entry));
    }
    return menu;
}

std::string library_notice(std::string_view title, bool saved) {
    std::string text = saved ? "Added " : "Removed ";
    text.append(title);
    text += saved ? " to your Library." : " from your Library.";
    return text;
}

std::string watched_notice(std::string_view title, bool watched) {
    std::string text = "Marked ";
    text.append(title);
    text += watched ? " as watched." : " as unwatched.";
    return text;
}

// ---------------------------------------------------------------- the dialog's keys

MenuKeyResult menu_key_pressed(MenuDialogState state, MenuKey key, bool auto_repeat, int rows) {
    // std::clamp is undefined when its upper bound is below its lower one, so a negative count
    // becomes 0 first.
    rows = std::max(rows, 0);
    MenuKeyResult result;
    result.accepted = true;
    switch (key) {
    case MenuKey::Cancel: result.effect = MenuKeyResult::Effect::Cancel; break;
    case MenuKey::Up:
        state.armed = true;
        // The upper bound is `rows`, not `rows - 1`, because the "Cancel" row sits after the
        // entries.
        state.focused = std::clamp(state.focused - 1, 0, rows);
        break;
    case MenuKey::Down:
        state.armed = true;
        state.focused = std::clamp(state.focused + 1, 0, rows);
        break;
    case MenuKey::Activate:
        if (!state.armed) {
            // Still held (or repeating) from the press that opened the menu: wait for a release.
            state.pending = true;
        } else if (!auto_repeat) {
            // Goes by the focused row, so focus on "Cancel" yields a Cancel effect through the
            // same range check as a click.
            result = menu_row_clicked(state, state.focused, rows);
        }
        break;
    case MenuKey::Swallow: break;
    case MenuKey::Remote:
    case MenuKey::Other: result.accepted = false; break;
    }
    result.state = state;
    return result;
}

// Whichever key is released arms the dialog, a remote key too. `pending` is left as it is; once
// armed, the tick no longer reads it.
MenuKeyResult menu_key_released(MenuDialogState state, MenuKey key) {
    MenuKeyResult result;
    state.armed = true;
    result.state = state;
    result.accepted = key != MenuKey::Remote;
    return result;
}

MenuDialogState menu_arming_tick(MenuDialogState state) {
    if (state.armed) return state;
    // A pending press uses up this tick: it is cleared now, and the next tick arms if no further
    // press came. A held key that repeats between ticks therefore keeps the dialog unarmed.
    if (state.pending) state.pending = false;
    else state.armed = true;
    return state;
}

// Neither reads `armed` nor moves the focus. A negative row cancels just like one past the
// entries.
MenuKeyResult menu_row_clicked(MenuDialogState state, int row, int rows) {
    MenuKeyResult result;
    result.state = state;
    result.accepted = true;
    if (row >= 0 && row < rows) {
        result.effect = MenuKeyResult::Effect::Choose;
        result.row = row;
    } else {
        result.effect = MenuKeyResult::Effect::Cancel;
    }
    return result;
}

} // namespace nortavine::desktop
