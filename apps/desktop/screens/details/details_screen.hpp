// The details screen: a title's details asked for when its route is shown, the answer applied to
// the root's `detailsData` with the page's list models (the same objects for as long as the
// screen lives, changed row by row), the season shown with its episodes' ratings asked of every
// episode-ratings provider at once, the pictures of the page and of the rows whose cards were
// made, the library button, the related titles, an episode's menu, and every Play of the page
// decided here and handed to `Controller::start_playback`. Work started for one opening of one
// title changes nothing once another is shown.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "artwork/core/artwork.hpp"
#include "content/core/page_records.hpp"
#include "content/page_models.hpp"
#include "screens/details/core/details_convert.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace nortavine::desktop {

// The title whose details page is open: the answer it shows and the season chosen. Work for a
// details page (ratings, the library button, pictures, menus) checks that the title is still
// this one before it writes anything.
struct DetailsState {
    std::optional<MediaRef> title;             // the details route's title; none off the details page
    std::optional<DetailsPageContent> content; // the answer shown; none while loading or after a failure
    int selected_season = 0;                   // row of the season chips
    std::vector<std::uint32_t> seasons;        // the chips' season numbers, specials last
    // The view load (`Controller::view_generation`) this title was opened with: pictures, ratings
    // and library answers asked for another opening (another title, or this one opened again)
    // change nothing.
    std::uint64_t generation = 0;
    // Bumped by every season shown: ratings and stills asked for an earlier one are dropped.
    std::uint64_t season_generation = 0;
    // What `detailsData` holds besides its lists, as written last (texts, pictures and their
    // addresses); the lists live in the models below.
    DetailsPageData record;
    // The lists of `detailsData`: the same objects for as long as the screen lives, changed row
    // by row (emptied when another title opens).
    QPointer<SeasonChipModel> seasons_model;
    QPointer<EpisodeRowModel> episodes;
    QPointer<CastRowModel> cast;
    QPointer<TrailerRowModel> trailers;
    QPointer<TitleCardModel> related;
    // The episode rows whose cards were made since this title opened (sorted): a season shown in
    // their place asks for their stills, since the cards stay and ask for nothing.
    std::vector<int> episode_cards_made;
    // The titles whose library change is running: another press on their button does nothing.
    std::vector<MediaId> library_running;
    // 250 ms after the progress of the title shown was stored: its details are read again.
    TimerSlot refresh_timer;
    // Its progress was stored while its details were still being read (the player just left for
    // this page): the answer on its way may have been read before the write, so it is read again
    // once it has arrived.
    bool progress_stored_while_loading = false;
    // What the error page offers besides Back while it shows (`detailsWayOn` is its label).
    std::optional<DetailsWayOn> way_on;
};

inline constexpr std::chrono::milliseconds kProgressReadDelay{250};

class DetailsScreen final : public Screen {
    Q_OBJECT

public:
    explicit DetailsScreen(Controller& app);

    // The state itself, for tests.
    DetailsState& state() { return state_; }

    void bind() override;
    void route_leaving(bool record) override;
    // The details route opens its title; any other route closes the page.
    void route_shown(const Route& route) override;
    // The season of an episode played opens when its series' details are shown next.
    void now_playing(const MediaRef& title, const std::optional<EpisodeRef>& episode) override;
    // The progress of the title shown was stored: its details are read again, in place.
    void progress_recorded(const MediaId& title) override;
    // Plays `title` as this page's Play would, from anywhere (a hero's or a featured card's
    // Play): its details are read, then the page's own plan plays it (a film from its resume
    // point). Without the details service, or when the read fails, it plays from the start; an
    // answer that comes once another route shows, or after another such Play, plays nothing.
    void play_as_page(const MediaRef& title);

    // The page's Play: what the label names (a film from its resume position or the start, a
    // series' resume episode or the episode after the one finished last).
    void play_item();
    // Episode `position` of the season shown (below 0 counts as 0), resumed where it stopped;
    // `manual` opens the source picker.
    void play_episode(int position, bool manual);
    // Trailer `index` of the page ("Playback isn't available." without a player).
    void play_trailer(int index);
    // Saves the title, or removes it when saved; nothing while signed out or while a change of
    // the same title runs ("The Library module isn't installed." without a library).
    void toggle_library();
    // Season chip `index`, clamped to the chips: its episodes in place of the rows shown.
    void select_season(int index);
    // The details of related title `index` (below 0 counts as 0); Back returns to this title.
    void open_related(int index);
    // The menu of the episode at `position` in the selected season.
    void open_episode_menu(int position);
    // The menu of related title `index` (none past the titles or below 0).
    void open_related_menu(int index);
    // The error page's way on (`detailsWayOn`): Settings on its section. Nothing while the page
    // shows no such way.
    void open_way_on();

public slots:
    void on_play_item();
    void on_play_episode(int position);
    void on_play_trailer(int index);
    void on_toggle_library();
    void on_select_season(int index);
    void on_open_related(int index);
    void on_open_episode_menu(int position);
    void on_open_related_menu(int index);
    void on_open_way_on();

private:
    void open_details();
    void show_failure(const QString& text, DetailsFailure failure);
    void refresh_details();
    void read_progress_again();
    // The route left the details page: the title's state goes, and late answers with it.
    void close_details();
    void ensure_details_models();
    bool details_current(std::uint64_t generation) const;
    void apply_details(std::uint64_t generation, DetailsPageContent content);
    void show_season(int index);
    // Writes `detailsData` when a text or picture differs from what it holds (or when forced).
    void write_details_record(DetailsPageData record, bool force);
    void request_episode_ratings();
    void request_details_pictures();
    void details_still_wanted(int row, ArtworkPriority priority);
    void details_photo_wanted(int row);
    void details_poster_wanted(int row);

    DetailsState state_;
    // The episode played last: its season opens when its series' details are shown.
    std::optional<EpisodeRef> played_episode_;
    // Between a route left and the next one shown: whether that one is opened anew (not by Back).
    std::optional<bool> opened_anew_;
    // The episode the details route opened anew names: its season opens with it focused, once.
    std::optional<EpisodeRef> opening_episode_;
    // The read of the `play_as_page` under way: a newer one cancels it.
    CancelSource play_reads_;
    std::uint64_t play_asks_ = 0;
};

} // namespace nortavine::desktop
