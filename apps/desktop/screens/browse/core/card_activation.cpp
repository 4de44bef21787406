/*
 * Turns a position on the shown page, or a route record, into plain values for the caller to act
 * on; nothing here opens, plays or changes anything. Activating a card tries the page's link table
 * first and its title tables second, and what it finds there picks the kind of action. The
 * position lookups refuse negative numbers before casting, because a cast -1 would become a huge
 * index.
 */
#include "screens/browse/core/card_activation.hpp"

namespace nortavine::desktop {

PageLink page_link_from_route(const ::nortavine::Route& route) {
    PageLink link{std::string(route_page_id(route)), std::nullopt};
    if (route.kind == ::nortavine::RouteKind::Overlay) link.selection.emplace(route.first, route.second);
    return link;
}

CardActivation activate_card(const ConvertedPage& page, const Route& current, int row, int column) {
    CardActivation decision;
    if (row < 0 || column < 0) return decision;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);

    // A link wins over a title at the same position: this branch returns before the title tables
    // are read, so `title`, `episode` and `remember_search` keep their defaults.
    if (auto found = page.card_links.find(std::pair(r, c)); found != page.card_links.end()) {
        const PageLink& link = found->second;
        decision.page_id = link.page_id;
        decision.selection = link.selection;
        const std::optional<std::size_t> shown = current.page_index();
        // A route without a page index is never "here". A link to the page already shown but
        // without a selection still gives OpenPage.
        const bool here = shown && page_info(*shown).id == link.page_id;
        decision.kind = link.selection && here ? CardActivation::Kind::SelectHere : CardActivation::Kind::OpenPage;
        return decision;
    }

    std::optional<MediaRef> title;
    // A row with an entry in `row_cards` is answered from its shown list alone. When the column is
    // past that list there is no title, even if `row_items` has one there.
    if (auto cards = page.row_cards.find(r); cards != page.row_cards.end()) {
        const RowCards& entry = cards->second;
        if (entry.shown < entry.lists.size() && c < entry.lists[entry.shown].size()) title = entry.lists[entry.shown][c];
        // Episodes sit in lists parallel to the titles and may be shorter. One is taken only when
        // its series is this title's id, so details cannot open on another series' episode.
        if (title && entry.shown < entry.episodes.size() && c < entry.episodes[entry.shown].size() &&
            entry.episodes[entry.shown][c] && entry.episodes[entry.shown][c]->series == title->id)
            decision.episode = entry.episodes[entry.shown][c];
    } else if (r < page.row_items.size() && c < page.row_items[r].size()) {
        title = page.row_items[r][c];
    }
    if (!title) {
        decision.episode.reset();
        return decision;
    }

    decision.remember_search = current == Route::page(1);
    switch (static_cast<std::uint8_t>(title->kind)) {
    case kGameKind: decision.kind = CardActivation::Kind::LaunchGame; break;
    case kPlayAtOnceKind: decision.kind = CardActivation::Kind::PlayNow; break;
    default: decision.kind = CardActivation::Kind::OpenDetails; break;
    }
    decision.title = std::move(title);
    return decision;
}

std::optional<std::string> row_action_id(const ConvertedPage& page, int row, std::string_view action) {
    if (row < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (r >= page.region_ids.size() || page.region_ids[r].empty()) return std::nullopt;
    // Action "hide" on a row whose region id is "r7" gives "hide:r7".
    return std::string(action) + ":" + page.region_ids[r];
}

std::optional<std::string> card_action_at(const ConvertedPage& page, int row, int column) {
    if (row < 0 || column < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= page.card_actions.size() || c >= page.card_actions[r].size()) return std::nullopt;
    return page.card_actions[r][c];
}

} // namespace nortavine::desktop
