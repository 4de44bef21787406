/*
 * Turns a page's regions into lookup tables and answers from them what activating a card does.
 * card_tables_of gives each region the row number of its place in the page, and the later lookups
 * use that same number with a column. activate_card only returns a decision; it opens nothing
 * itself. Rows and columns arrive as signed numbers, and one outside the tables yields an empty
 * answer instead of an error.
 */
#include "card_activation.hpp"

#include <variant>

namespace nortavine::desktop {
namespace {

std::vector<MediaRef> titles_of(const std::vector<PageItem>& items) {
    std::vector<MediaRef> titles;
    titles.reserve(items.size());
    for (const PageItem& item : items) titles.push_back(item.title);
    return titles;
}

// Keeps an empty entry for an item without an action, so a column means the same card here as in
// titles_of.
std::vector<std::optional<std::string>> actions_of(const std::vector<PageItem>& items) {
    std::vector<std::optional<std::string>> actions;
    actions.reserve(items.size());
    for (const PageItem& item : items) actions.push_back(item.page_action);
    return actions;
}

} // namespace

// Splits "id?key=value" at the first '?' and the first '=' after it: "a?b=c=d" gives page a with
// selection (b, c=d). An empty value is accepted; an empty id, an empty key or a '?' without '='
// rejects the whole target.
std::optional<PageLink> page_link_from_target(std::string_view target) {
    const std::size_t question = target.find('?');
    PageLink link{std::string(target.substr(0, question)), std::nullopt};
    if (link.page_id.empty()) return std::nullopt;
    if (question != std::string_view::npos) {
        const std::string_view pair = target.substr(question + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        link.selection.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    return link;
}

PageLink page_link_from_route(const ::nortavine::Route& route) {
    PageLink link{std::string(route_page_id(route)), std::nullopt};
    if (route.kind == ::nortavine::RouteKind::Overlay) link.selection.emplace(route.first, route.second);
    return link;
}

CardTables card_tables_of(const PageContent& content) {
    CardTables tables;
    const std::size_t count = content.regions.size();
    // Sized for all regions up front, so a region kind that fills nothing still occupies its row
    // and later rows keep their numbers.
    tables.row_items.resize(count);
    tables.card_actions.resize(count);
    tables.region_ids.resize(count);
    bool hero_seen = false;
    for (std::size_t row = 0; row < count; ++row) {
        const PageRegion& region = content.regions[row];
        if (const auto* cards = std::get_if<RowRegion>(&region)) {
            tables.row_items[row] = titles_of(cards->items);
            tables.card_actions[row] = actions_of(cards->items);
            tables.region_ids[row] = cards->row_id;
        } else if (const auto* grid = std::get_if<TitlesRegion>(&region)) {
            tables.row_items[row] = titles_of(grid->items);
            tables.card_actions[row] = actions_of(grid->items);
        } else if (const auto* hero = std::get_if<HeroRegion>(&region)) {
            tables.row_items[row] = {hero->title};
            // Only the first hero gets a route, under key 0; later heroes still get their title in
            // row_items.
            if (!hero_seen) tables.item_routes.emplace(0, Route::details(hero->title));
            hero_seen = true;
        } else if (const auto* navigation = std::get_if<NavigationRegion>(&region)) {
            // An entry whose target does not parse gets no link but still uses up its column, so
            // the links after it stay under the right card.
            for (std::size_t column = 0; column < navigation->entries.size(); ++column)
                if (auto link = page_link_from_target(navigation->entries[column].target))
                    tables.card_links.emplace(std::pair(row, column), std::move(*link));
        } else if (const auto* calendar = std::get_if<CalendarRegion>(&region)) {
            // Keeps one list per day and leaves row_items empty for this row; activate_card picks
            // the list through the entry's shown index.
            RowCards days;
            for (const CalendarDay& day : calendar->days) {
                std::vector<std::optional<MediaRef>> list;
                for (const PageItem& item : day.items) list.emplace_back(item.title);
                days.lists.push_back(std::move(list));
            }
            tables.row_cards.emplace(row, std::move(days));
        }
    }
    return tables;
}

// Looks for a link first, then a title; with neither, or with a negative position, the decision
// stays at its defaults.
CardActivation activate_card(const CardTables& tables, const Route& current, int row, int column) {
    CardActivation decision;
    if (row < 0 || column < 0) return decision;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);

    if (auto found = tables.card_links.find(std::pair(r, c)); found != tables.card_links.end()) {
        const PageLink& link = found->second;
        decision.page_id = link.page_id;
        decision.selection = link.selection;
        const std::optional<std::size_t> shown = current.page_index();
        const bool here = shown && page_info(*shown).id == link.page_id;
        // SelectHere needs both a selection and the link's page already on screen. A link to the
        // current page without a selection is still OpenPage.
        decision.kind = link.selection && here ? CardActivation::Kind::SelectHere : CardActivation::Kind::OpenPage;
        return decision;
    }

    std::optional<MediaRef> title;
    // A row with its own card lists never falls back to row_items, even when the shown list or the
    // column is out of range.
    if (auto cards = tables.row_cards.find(r); cards != tables.row_cards.end()) {
        const RowCards& entry = cards->second;
        if (entry.shown < entry.lists.size() && c < entry.lists[entry.shown].size()) title = entry.lists[entry.shown][c];
    } else if (r < tables.row_items.size() && c < tables.row_items[r].size()) {
        title = tables.row_items[r][c];
    }
    if (!title) return decision;

    // Set only for titles activated on the search page, since links have returned by now.
    decision.remember_search = current == Route::page(1);
    switch (static_cast<std::uint8_t>(title->kind)) {
    case kGameKind: decision.kind = CardActivation::Kind::LaunchGame; break;
    case kPlayAtOnceKind: decision.kind = CardActivation::Kind::PlayNow; break;
    default: decision.kind = CardActivation::Kind::OpenDetails; break;
    }
    decision.title = std::move(title);
    return decision;
}

// Joins action and row id, so "more" on row "recent" gives "more:recent". Only a RowRegion fills
// in an id, so other rows answer none.
std::optional<std::string> row_action_id(const CardTables& tables, int row, std::string_view action) {
    if (row < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (r >= tables.region_ids.size() || tables.region_ids[r].empty()) return std::nullopt;
    return std::string(action) + ":" + tables.region_ids[r];
}

// None means either a position outside the table or a card without an action; callers cannot tell
// the two apart.
std::optional<std::string> card_action_at(const CardTables& tables, int row, int column) {
    if (row < 0 || column < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= tables.card_actions.size() || c >= tables.card_actions[r].size()) return std::nullopt;
    return tables.card_actions[r][c];
}

} // namespace nortavine::desktop
