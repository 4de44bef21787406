// The hero banner: a focused card previewed in the banner (its title at once, its hero details
// from the page's own service after 450 ms, expanded with its trailer 2.5 s later), a focused
// channel taking over the page's hero and playing behind it, the hero regions' Play and More
// info, and the end of all of it when the focus leaves, the route changes or a page is applied.
// The rules are core/hero.hpp's; this part keeps the timers and writes the window.
#include "screens/browse/browse_screen.hpp"

#include "app/controller.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/page_models.hpp"
#include "frame/globals.hpp"
#include "screens/browse/core/hero.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

// The background half of a hero load; it owns the service and its arguments for its whole run.
Task<std::optional<HeroRegion>> fetch_title_hero(std::shared_ptr<PageService> service, PageRequest request,
                                                 MediaRef title) {
    co_return co_await service->title_hero(std::move(request), std::move(title));
}

} // namespace

// ---------------------------------------------------------------- signals

void BrowseScreen::bind_hero_signals() {
    static const Controller::RootSignalBinding kHeroBindings[] = {
        {SIGNAL(heroSelect(int, int)), SLOT(on_hero_select(int, int))},
        {SIGNAL(heroSelectShow(int, int, bool)), SLOT(on_hero_select_show(int, int, bool))},
        {SIGNAL(heroActivate()), SLOT(on_hero_activate())},
        {SIGNAL(openPlayerForRoute(int)), SLOT(on_play_featured_item(int))},
    };
    app_.connect_root_signals(this, kHeroBindings);
}

void BrowseScreen::on_hero_select(int row, int column) { hero_select(row, column, true); }

void BrowseScreen::on_hero_select_show(int row, int column, bool focused) { hero_select(row, column, focused); }

void BrowseScreen::on_hero_activate() { hero_activate(); }

void BrowseScreen::on_play_featured_item(int region) { play_featured_item(region); }

// The hero's More info: the page host sends the index of the hero's region.
void BrowseScreen::on_open_menu_entry(int region) { open_hero_entry(region); }

// ---------------------------------------------------------------- where the item is shown

void BrowseScreen::change_hero(const std::function<void(HeroItemData&)>& change) {
    if (state_.hero_preview) {
        change(state_.hero_preview_item);
        app_.set_root("heroItem", hero_item_map(state_.hero_preview_item));
        return;
    }
    if (!page_.regions || page_.regions->rowCount() == 0) return;
    PageRegionData first = page_.regions->record(0);
    if (first.kind != "hero") return;
    change(first.hero);
    page_.regions->set_hero(0, first.hero);
}

// ---------------------------------------------------------------- focus on a card

void BrowseScreen::hero_select(int row, int column, bool focused) {
    const HeroSelectPlan plan = hero_select_plan({row, column, focused, state_.hero_preview, &page_.cards});
    switch (plan.kind) {
    case HeroSelectPlan::Kind::Nothing: return;
    case HeroSelectPlan::Kind::EndPreview: clear_hero_preview(); return;
    case HeroSelectPlan::Kind::Select: break;
    }
    if (plan.clear_preview) clear_hero_preview();
    stop_hero_trailer();
    if (plan.preview) {
        state_.hero_preview = plan.preview;
        state_.hero_preview_item = plan.preview_item;
        app_.set_root("heroRow", plan.preview->row);
        app_.set_root("heroColumn", plan.preview->column);
        app_.set_root("heroItem", hero_item_map(state_.hero_preview_item));
    }
    // A newer focus replaces the pending load; a channel card replaces the page's own hero.
    state_.hero_preview_timer.start(this, kHeroPreviewDelay, [this, title = plan.title] { load_hero(title); });
}

void BrowseScreen::load_hero(MediaRef title) {
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return; // details, player, settings: no page answers
    const auto key = parse_capability_key(page_info(*index).service);
    if (!key) return;
    auto found = require_service<PageService>(*app_.host().capabilities(), *key);
    if (!found) return;

    stop_hero_trailer();
    const std::uint64_t generation = ++state_.hero_generation;
    state_.hero_trailer_timer.stop();

    const auto known = state_.page_states.find(page_info(*index).id);
    PageRequest request =
        page_request(app_.host().current_session(), known == state_.page_states.end() ? nullptr : &known->second);

    if (state_.hero_preview) {
        state_.hero_trailer_timer.start(this, kHeroExpandDelay, [this, generation] {
            if (state_.hero_generation != generation) return;
            app_.set_root("heroShown", true);
            play_hero_trailer();
        });
    }
    QPointer<BrowseScreen> self(this);
    app_.run_ui_task<std::optional<HeroRegion>>(
        fetch_title_hero(std::move(*found), std::move(request), title),
        [self, generation, title](std::optional<HeroRegion> entry) {
            if (!self || !self->app_.ui_ready() || self->state_.hero_generation != generation) return;
            if (entry) {
                self->apply_hero(std::move(*entry), generation);
                return;
            }
            // No hero for this title: its title alone.
            if (!self->state_.hero_preview) {
                self->state_.hero_replaced = title;
                self->page_.cards.item_routes.insert_or_assign(0, Route::details(title));
            }
            self->change_hero([&title](HeroItemData& item) { item = hero_title_fallback(std::move(item), title.title); });
        });
}

void BrowseScreen::apply_hero(HeroRegion entry, std::uint64_t generation) {
    auto assembly = std::make_shared<HeroAssembly>(hero_assembly(entry));
    const bool previewing = state_.hero_preview.has_value();
    auto publish = [this, assembly, previewing, title = entry.title] {
        if (!previewing) {
            // The page's first hero now stands for this title: its buttons act on it.
            state_.hero_replaced = title;
            page_.cards.item_routes.insert_or_assign(0, Route::details(title));
        }
        change_hero([&assembly](HeroItemData& item) { item = assembly->item; });
    };
    auto current = [this, generation] { return state_.hero_generation == generation; };

    if (app_.artwork()) {
        if (entry.image) {
            app_.artwork()->request_artwork(*entry.image, ArtworkSize::Wide, generation,
                                      [this, assembly, publish, current](const ArtworkPicture& picture) {
                                          if (!current()) return;
                                          land_backdrop(*assembly, picture.url.toString().toStdString());
                                          if (assembly->published) {
                                              change_hero([&assembly](HeroItemData& item) {
                                                  item.backdrop = assembly->item.backdrop;
                                                  item.backdrop_loaded = true;
                                              });
                                          } else if (try_publish(*assembly, true)) {
                                              publish();
                                          }
                                      });
        }
        if (entry.logo) {
            app_.artwork()->request_artwork(*entry.logo, ArtworkSize::Wide, generation,
                                      [this, assembly, publish, current](const ArtworkPicture& picture) {
                                          if (!current()) return;
                                          land_logo(*assembly, picture.url.toString().toStdString());
                                          if (assembly->published) {
                                              change_hero([&assembly](HeroItemData& item) {
                                                  item.logo = assembly->item.logo;
                                                  item.logo_loaded = true;
                                              });
                                          } else if (try_publish(*assembly, true)) {
                                              publish();
                                          }
                                      });
        }
    } else {
        assembly->backdrop_pending = assembly->logo_pending = false;
    }
    if (try_publish(*assembly, current())) publish();
    if (!assembly->published) {
        // Pictures that never come do not hold the hero back.
        state_.hero_publish_timer.start(this, kHeroPublishFallback, [assembly, publish, current] {
            if (publish_fallback(*assembly, current())) publish();
        });
    }

    // Something plays behind the banner soon: the player gets ready meanwhile.
    if (previewing || plays_at_once(entry.title)) app_.prepare_player();
    if (!plays_at_once(entry.title)) {
        if (!previewing) return;
        state_.hero_trailer = pending_trailer(entry, true);
        // The expand came before the answer: the trailer starts now.
        if (app_.root_value("heroShown").toBool()) play_hero_trailer();
        return;
    }
    // A channel plays behind the banner.
    assembly->item.no_backdrop = true;
    if (assembly->published) change_hero([](HeroItemData& item) { item.no_backdrop = true; });
    play_hero_channel(entry.title);
}

// ---------------------------------------------------------------- the trailer

void BrowseScreen::play_hero_trailer() {
    std::optional<HeroTrailer> trailer = std::exchange(state_.hero_trailer, std::nullopt);
    if (!trailer) return;
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) return; // no notice: the banner simply keeps its picture
    std::shared_ptr<PlayerService> player = std::move(*found);
    change_hero([](HeroItemData& item) { item.no_backdrop = true; });
    PreviewArea::instance()->set_active(true);
    auto played = player->play(app_.host().current_session(), trailer_play_request(*trailer));
    if (!played) {
        PreviewArea::instance()->set_active(false);
        change_hero([](HeroItemData& item) { item.no_backdrop = false; });
        return;
    }
    state_.hero_trailer_playing = true;
    // The watch: every 500 ms while the trailer plays.
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [this, player, weak = std::weak_ptr<std::function<void()>>(watch)] {
        if (trailer_ended(player->status().state)) {
            stop_hero_trailer();
            return;
        }
        if (auto again = weak.lock()) state_.hero_trailer_timer.start(this, kHeroTrailerWatch, [again] { (*again)(); });
    };
    state_.hero_trailer_timer.start(this, kHeroTrailerWatch, [watch] { (*watch)(); });
}

void BrowseScreen::stop_hero_trailer() {
    bool behind = state_.hero_trailer_playing;
    if (!behind && page_.regions && page_.regions->rowCount() > 0) {
        const PageRegionData first = page_.regions->record(0);
        behind = first.kind == "hero" && first.hero.no_backdrop;
    }
    if (!behind) return;
    state_.hero_trailer_timer.stop();
    if (state_.hero_trailer_playing) {
        if (auto player = require_service(*app_.host().capabilities(), capability_player()))
            (*player)->command(player_command::Stop{});
        state_.hero_trailer_playing = false;
    }
    stop_hero_channel();
    PreviewArea::instance()->set_active(false);
    change_hero([](HeroItemData& item) { item.no_backdrop = false; });
}

// A movie of the banner plays as its details page's Play plays it (through its streams, from where
// the household stopped); the channel inline behind the banner is the live player's hook.
void BrowseScreen::play_title_sources(const MediaRef& title) {
    if (const ScreenAsks& asks = app_.serve(); asks.play_title) asks.play_title(title);
    else app_.start_playback(PlaybackRequest{title, {}, {}, false, {}});
}

void BrowseScreen::play_hero_channel(const MediaRef& title) {
    kLog.debug("channel behind the hero: {}", title.title);
    if (const ScreenAsks& asks = app_.serve(); asks.play_live_channel) asks.play_live_channel(title, false);
}

void BrowseScreen::stop_hero_channel() {
    kLog.debug("channel behind the hero stopped");
    if (const ScreenAsks& asks = app_.serve(); asks.stop_live_preview) asks.stop_live_preview();
}

// ---------------------------------------------------------------- leaving

void BrowseScreen::clear_hero_preview() {
    if (state_.hero_preview) stop_hero_trailer();
    app_.set_root("heroShown", false);
    app_.set_root("heroRow", -1);
    app_.set_root("heroColumn", -1);
    ++state_.hero_generation;
    state_.hero_preview.reset();
    state_.hero_trailer.reset();
    state_.hero_preview_timer.stop();
    state_.hero_trailer_timer.stop();
    state_.hero_publish_timer.stop();
}

void BrowseScreen::hero_page_applied() {
    stop_hero_trailer();
    clear_hero_preview();
    state_.hero_replaced.reset();
}

// ---------------------------------------------------------------- acting on the hero

void BrowseScreen::hero_activate() {
    const HeroPlay play = hero_activate_plan(state_.hero_preview, page_.cards);
    if (state_.hero_preview) clear_hero_preview();
    if (!play.title) return;
    if (play.kind == HeroPlay::Kind::PlaySources) play_title_sources(*play.title);
    else if (play.kind == HeroPlay::Kind::OpenDetails) app_.push_route(Route::details(*play.title), true);
}

namespace {

std::string region_kind(const QPointer<PageRegionModel>& regions, int region) {
    if (!regions || region < 0 || region >= regions->rowCount()) return {};
    return regions->record(static_cast<std::size_t>(region)).kind;
}

} // namespace

void BrowseScreen::play_featured_item(int region) {
    const HeroPlay play = featured_play(
        hero_region_title(page_.cards, region_kind(page_.regions, region), region, state_.hero_replaced));
    switch (play.kind) {
    case HeroPlay::Kind::Nothing: return;
    case HeroPlay::Kind::PlaySources: play_title_sources(*play.title); return;
    case HeroPlay::Kind::PlayNow: play_title_now(*play.title); return;
    case HeroPlay::Kind::OpenDetails: app_.push_route(Route::details(*play.title), true); return;
    }
}

void BrowseScreen::open_hero_entry(int region) {
    std::optional<MediaRef> title =
        hero_region_title(page_.cards, region_kind(page_.regions, region), region, state_.hero_replaced);
    if (title) app_.push_route(Route::details(std::move(*title)), true);
}

} // namespace nortavine::desktop
