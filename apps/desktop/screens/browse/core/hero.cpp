/*
 * Decides what the hero banner does, from plain inputs and without timers or window access. A
 * focus change goes through `hero_select_plan`, which yields a title to load and perhaps a preview
 * to show meanwhile. A loaded entry becomes a `HeroAssembly`; each landed picture clears its
 * pending flag, and either `try_publish` or `publish_fallback` then sets the shared `published`
 * flag, so only one of them succeeds. The remaining functions choose what Play does and build the
 * trailer's play request.
 */
#include "screens/browse/core/hero.hpp"

#include "content/core/convert.hpp"
#include "screens/browse/core/card_activation.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::desktop {

bool plays_at_once(const MediaRef& title) { return static_cast<std::uint8_t>(title.kind) == kPlayAtOnceKind; }

namespace {

// Reads `row_items` only, whereas `activate_card` looks in `row_cards` first.
std::optional<MediaRef> card_at(const ConvertedPage& page, HeroSpot spot) {
    if (spot.row < 0 || spot.column < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(spot.row);
    const auto c = static_cast<std::size_t>(spot.column);
    if (r >= page.row_items.size() || c >= page.row_items[r].size()) return std::nullopt;
    return page.row_items[r][c];
}

} // namespace

HeroSelectPlan hero_select_plan(const HeroSelectInput& input) {
    HeroSelectPlan plan;
    // The clamped spot is both compared with the preview and stored as the next one, so (-1, 3)
    // and (0, 3) are the same card.
    const HeroSpot spot{std::max(input.row, 0), std::max(input.column, 0)};
    if (!input.focused) {
        // Only the previewed card's own loss of focus ends the preview. With (2, 1) previewed, a
        // late loss from (2, 0) does nothing. An empty preview equals no spot.
        if (input.preview == spot) plan.kind = HeroSelectPlan::Kind::EndPreview;
        return plan;
    }
    if (input.preview == spot || !input.page) return plan;
    if (!input.page->item_routes.contains(0)) return plan; // no hero on this page
    std::optional<MediaRef> title = card_at(*input.page, spot);
    if (!title) return plan;
    plan.kind = HeroSelectPlan::Kind::Select;
    plan.clear_preview = input.preview.has_value();
    // For a title that plays at once `plan.preview` stays empty, though `clear_preview` may still
    // be set to leave the old preview. The preview text is copied here, before the title is moved
    // out below.
    if (!plays_at_once(*title)) {
        plan.preview = spot;
        plan.preview_item = hero_preview_item(title->title);
    }
    plan.title = std::move(*title);
    return plan;
}

std::optional<MediaRef> hero_region_title(const ConvertedPage& page, std::string_view kind, int region,
                                          const std::optional<MediaRef>& replaced) {
    if (region < 0 || kind != "hero") return std::nullopt;
    // The replacement counts for region 0 alone; other hero regions answer with the first item of
    // their own row.
    if (region == 0 && replaced) return replaced;
    const auto r = static_cast<std::size_t>(region);
    if (r >= page.row_items.size() || page.row_items[r].empty()) return std::nullopt;
    return page.row_items[r].front();
}

HeroPlay featured_play(std::optional<MediaRef> title) {
    HeroPlay play;
    if (!title) return play;
    if (title->kind == MediaKind::Movie) play.kind = HeroPlay::Kind::PlaySources;
    else if (plays_at_once(*title)) play.kind = HeroPlay::Kind::PlayNow;
    else play.kind = HeroPlay::Kind::OpenDetails;
    play.title = std::move(title);
    return play;
}

// The card is looked up again in the page passed in, so a spot past its rows gives Nothing. There
// is no PlayNow case because `hero_select_plan` sets no preview for titles that play at once.
HeroPlay hero_activate_plan(const std::optional<HeroSpot>& preview, const ConvertedPage& page) {
    HeroPlay play;
    if (!preview) return play;
    play.title = card_at(page, *preview);
    if (!play.title) return play;
    play.kind = play.title->kind == MediaKind::Movie ? HeroPlay::Kind::PlaySources : HeroPlay::Kind::OpenDetails;
    return play;
}

// An entry with neither picture has nothing pending, so `try_publish` can succeed straight away.
HeroAssembly hero_assembly(const HeroRegion& entry) {
    HeroAssembly assembly;
    assembly.item = hero_item_from_entry(entry);
    assembly.backdrop_pending = entry.image.has_value();
    assembly.logo_pending = entry.logo.has_value();
    return assembly;
}

bool try_publish(HeroAssembly& assembly, bool generation_current) {
    if (assembly.published || !generation_current || assembly.backdrop_pending || assembly.logo_pending) return false;
    assembly.published = true;
    return true;
}

// Ignores the pending flags. A picture landing afterwards still updates the item, but
// `try_publish` then answers false, so it does not announce the late picture.
bool publish_fallback(HeroAssembly& assembly, bool generation_current) {
    if (assembly.published || !generation_current) return false;
    assembly.published = true;
    return true;
}

void land_backdrop(HeroAssembly& assembly, std::string url) {
    assembly.item.backdrop = std::move(url);
    assembly.item.backdrop_loaded = true;
    assembly.backdrop_pending = false;
}

void land_logo(HeroAssembly& assembly, std::string url) {
    assembly.item.logo = std::move(url);
    assembly.item.logo_loaded = true;
    assembly.logo_pending = false;
}

// Clears the loaded flags but leaves the picture addresses in the item.
HeroItemData hero_title_fallback(HeroItemData item, std::string title) {
    item.title = std::move(title);
    item.meta.clear();
    item.overview.clear();
    item.backdrop_loaded = false;
    item.logo_loaded = false;
    return item;
}

HeroItemData hero_preview_item(std::string title) {
    HeroItemData item;
    item.title = std::move(title);
    return item;
}

std::optional<HeroTrailer> pending_trailer(const HeroRegion& entry, bool previewing) {
    if (!previewing || plays_at_once(entry.title) || !entry.trailer) return std::nullopt;
    return HeroTrailer{entry.title, *entry.trailer};
}

// The kind is cast from the constant so that `plays_at_once` holds for the result. A title "Alpha"
// becomes "Alpha (trailer)", and its own id is not carried over.
MediaRef trailer_media_ref(const MediaRef& title) {
    MediaRef trailer;
    trailer.id = MediaId{MediaIdKind::Channel, "trailer"};
    trailer.title = title.title + " (trailer)";
    trailer.kind = static_cast<MediaKind>(kPlayAtOnceKind);
    return trailer;
}

PlayRequest trailer_play_request(const HeroTrailer& trailer) {
    PlayRequest request;
    request.title = trailer_media_ref(trailer.title);
    request.url = trailer.address;
    return request;
}

// Lists the states that keep the trailer going, so any other state, including one added to the
// enum later, counts as ended.
bool trailer_ended(PlayerState state) {
    return state != PlayerState::Loading && state != PlayerState::Playing && state != PlayerState::Paused;
}

} // namespace nortavine::desktop
