// The browse screen: the pages in the root's page host (For you, Discover, Library, Anime,
// Search and the other pages with regions). A page is loaded in the background when its route is
// shown and applied only while it is still wanted (browse_screen.cpp); its list models update
// row by row and its cards ask for their pictures as they are made (browse_lists.cpp); a focused
// card is previewed in the hero banner (browse_hero.cpp). The page applied last is the
// controller's `ShownPage`, which other screens read.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "content/core/page_records.hpp"
#include "content/core/playback_request.hpp"
#include "content/shown_page.hpp"
#include "focus/core/focus_follow.hpp"
#include "screens/browse/core/hero.hpp"
#include "screens/browse/core/page_state.hpp"

#include "nortavine/contracts/pages.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr std::chrono::milliseconds kSearchTypingDelay{260};

struct BrowseState {
    // What each page remembers between loads: its query, filters and "more" steps.
    PageStates page_states;
    FilterOptions filter_options;
    TimerSlot search_timer;
    // The text the search field shows now, as typed (untrimmed) or as submitted (trimmed); none
    // before anything was typed. A search page answer shows it in its search region rather than
    // the query it was built for, so a slow answer never takes back what was typed since.
    std::optional<std::string> search_field;

    // The hero banner. Bumped by every hero load and every end of hero work (a preview left, a
    // route pushed, a page applied); answers, pictures and timers that carry an older value
    // change nothing.
    std::uint64_t hero_generation = 0;
    std::optional<HeroSpot> hero_preview;    // the card previewed now; none outside preview mode
    TimerSlot hero_preview_timer;            // 450 ms: the focused card's hero details load
    TimerSlot hero_trailer_timer;            // 2.5 s expand, then the 500 ms trailer watch
    TimerSlot hero_publish_timer;            // 1.5 s: a loaded hero shown without its late pictures
    std::optional<HeroTrailer> hero_trailer; // the trailer the expand plays
    HeroItemData hero_preview_item;          // what the window's `heroItem` shows
    bool hero_trailer_playing = false;       // a trailer plays behind the banner
    // The title that took over the page's first hero (a channel focused on the page): the
    // banner's Play and More info act on it until the next page is applied.
    std::optional<MediaRef> hero_replaced;

    // 250 ms after progress was stored while a page is shown: the page loads again in place.
    TimerSlot progress_timer;

    // The focus follows its title when the page is built again under it: the regions of the page
    // applied last (empty while a page shown anew loads), and the card Back restores, which the
    // next content applied looks for.
    std::vector<FollowedRegion> followed;
    std::optional<FocusedCard> back_card;
};

inline constexpr std::chrono::milliseconds kPageProgressReadDelay{250};

class BrowseScreen final : public Screen {
    Q_OBJECT

public:
    explicit BrowseScreen(Controller& app);

    // The state itself, for tests (which fire its timers).
    BrowseState& state() { return state_; }

    void bind() override;
    void route_leaving(bool record) override;
    void route_shown(const Route& route) override;
    void going_back(const BackPlan& plan) override;
    void remember(FocusSnapshot& snapshot) const override;
    void menu_opening() override;
    void playback_starting() override;
    // Progress stored while a page is shown (Continue watching, progress bars): it loads again.
    void progress_recorded(const MediaId& title) override;

    // ---- pages (browse_screen.cpp)
    // Page `index` anew, or the view that says why it is not available.
    void show_page(std::size_t index);
    // Loads page `index` in the background; of two loads in flight only the later one is applied.
    void load_page(std::size_t index);
    // The page shown again in place (nothing under the player or a menu or the source picker).
    void reload_page();
    void reload_page_keeping_focus();
    // A Retry while the page shows its content (OK on "Couldn't load catalogs"): it loads again in
    // place, the focus staying on the notice until what it missed comes. False when the page
    // shown has no content (its error page, a page not loaded yet): it is then shown anew.
    bool retry_page_in_place();
    // "Load more": one more step of the current page.
    void load_more();
    void submit_page_query(const QString& text);
    void type_search_key(const QString& key);
    // The search text while typing; the search page reloads 260 ms after the last change.
    void apply_search_query(const QString& text);
    void remember_search();
    // Another account or profile: the typed queries and chosen filters go.
    void identity_changed() override;
    void set_page_filter(const QString& key, const QString& value);
    void run_page_action(std::size_t index, std::string action_id);
    void run_card_action(int row, int column);
    void run_row_action(int row, const QString& action);
    void activate_card(int row, int column);
    // Fills the shown page from its content: the card tables, the title texts and the regions.
    void apply_page_content(const PageContent& content);

    // ---- the lists (browse_lists.cpp)
    // The picture of card `item` of region `region`, asked for at Visible priority with the page
    // applied last (a grid's at the size its card shows it); nothing when it has landed already or
    // the card has none.
    void picture_wanted(int region, int item);
    // The pixels a grid card's poster is shown at; empty without the window or its look.
    QSize grid_poster_pixels() const;
    // Before "Load more" on grid `region` loads: the focus goes where its first new card will be
    // (the page's reload keeps it there, limited to the cards that came).
    void focus_first_new_card(int region);

    // ---- the hero banner (browse_hero.cpp)
    // A card gained (`focused`) or lost the focus.
    void hero_select(int row, int column, bool focused);
    // The action on the previewed card: a movie plays, anything else opens its details.
    void hero_activate();
    // Play and More info of the hero region at index `region` (what the page host sends).
    void play_featured_item(int region);
    void open_hero_entry(int region);
    // Ends all hero work: the preview (the window's preview fields), its trailer, the timers; the
    // hero generation moves on.
    void clear_hero_preview();
    // A new page's content is about to be applied: hero work ends, and the page's own heroes are
    // shown again.
    void hero_page_applied();
    void stop_hero_trailer();

public slots:
    void on_reload_current_page(int ignored);
    void on_activate_card(int row, int column);
    void on_refresh_page_at(int row, int column);
    void on_choose_page_option(const QString& key, const QString& value);
    void on_load_home(int row, const QString& action);
    void on_apply_search_query(const QString& text);
    void on_open_search_page(const QString& text);
    void on_page_for_route(const QString& route_id);
    void on_open_menu_entry(int region);
    void on_open_notice_target(int region);
    void on_load_more_focus(int region);
    void on_page_regions_changed();
    void on_item_wanted(int region, int item);
    void on_hero_select(int row, int column);
    void on_hero_select_show(int row, int column, bool focused);
    void on_hero_activate();
    void on_play_featured_item(int region);

private:
    PageState& page_state(std::string_view page_id);
    void apply_page_answer(std::uint64_t generation, std::size_t index, TaskOutcome<ServiceOutcome<PageContent>> outcome);
    // Where the converted regions reach the page host.
    void publish_page_regions(std::vector<PageRegionData> regions);
    void retire_once_drawn(QObject* old);
    // The pictures' decoding waits until the window has drawn the page just applied.
    void hold_decodes_until_drawn();
    // Where the pictures of the page applied last are asked for, the cards on screen first.
    void request_page_artwork();
    void write_search_text(const QString& text);
    void play_title_now(const MediaRef& title);
    // On a reload or Back, where the focus goes on the page just converted (`now`): the card of
    // the title it was on, wherever that title stands now; none to keep the position as it is.
    std::optional<FocusPosition> followed_focus(const std::vector<FollowedRegion>& now) const;

    void bind_lists_signals();
    // From now on the card requests of `shown` (and no other model's) reach `picture_wanted`.
    void hear_wanted_pictures(PageRegionModel* shown);

    void bind_hero_signals();
    void load_hero(MediaRef title);
    void apply_hero(HeroRegion entry, std::uint64_t generation);
    void play_hero_trailer();
    // Writes the hero item where it is shown now: the preview while a card is previewed, else
    // the page's first region when it is a hero.
    void change_hero(const std::function<void(HeroItemData&)>& change);
    // A movie of the banner plays through its streams; the channel inline behind the banner is
    // the live player's hook (and stopped again).
    void play_title_sources(const MediaRef& title);
    void play_hero_channel(const MediaRef& title);
    void stop_hero_channel();

    ShownPage& page_;
    BrowseState state_;
    QPointer<PageRegionModel> wanted_from_; // the region model whose card requests are heard
};

} // namespace nortavine::desktop
