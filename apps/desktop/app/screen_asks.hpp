// What one screen asks of another, through the controller: start playback (the play screen
// answers), play a title as its details page would (the details screen), open an episode's or a title's menu (the title menu), run a page action, load the page
// shown again or type a key of the search page (the browse screen), the episodes of the series
// shown (the details screen), open the bug report (the bug report screen),
// live TV's channels played and handed between the guide's preview and the player (the guide and
// play screens). Each answer is set by the screen that serves it, when it is made;
// the controller passes every ask on, or drops it when nobody serves it.
#pragma once

#include "content/core/page_records.hpp"
#include "content/core/playback_request.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

// The menu of the episode at `position` of the season at `selected_season` (in the order the
// details page shows its seasons) of `title`, whose details are `details`.
struct EpisodeMenuAsk {
    const MediaRef& title;
    const DetailsPageContent& details;
    int selected_season = 0;
    int position = 0;
};

struct ScreenAsks {
    // A Play, handed whole to the playback path (the source list, or a trailer as it is).
    std::function<void(PlaybackRequest)> start_playback;
    // A title played as its details page's Play plays it (a film from where the household
    // stopped), its details read first; from the start when they cannot be read (the details
    // screen answers).
    std::function<void(const MediaRef& title)> play_title;
    std::function<void(const EpisodeMenuAsk&)> open_episode_menu;
    // The menu of a title shown outside a page's rows (a related title of the details page):
    // its details, the library, watched.
    std::function<void(const MediaRef& title)> open_title_menu;
    // Action `action_id` of page `page` (its index in the page table); a write, which loads the
    // page again when it is still the one shown.
    std::function<void(std::size_t page, std::string action_id)> run_page_action;
    // The page shown loads again in place, the focus kept where it is.
    std::function<void()> reload_page_keeping_focus;
    // A Retry (OK on a page's notice): the page shown with its content loads again in place, its
    // focus kept on the notice until what it missed comes; false when no such page is shown (the
    // route is then shown again).
    std::function<bool()> retry_page_in_place;
    // One on-screen key of the search page ("space", "delete", "clear", or a letter or digit to
    // append) applied to the search query, as typing it would.
    std::function<void(const std::string& key)> type_search_key;
    // The episodes of `series` as the details page has them; none while it shows another title.
    std::function<std::optional<std::vector<EpisodeInfo>>(const MediaId& series)> shown_episodes;
    // The account and power menu (the account button's "accounts" page).
    std::function<void()> open_account_menu;
    // The bug report dialog opens afresh.
    std::function<void()> open_bug_report;
    // Settings open on a place: its section ("services") with the keys on its anchor (a card);
    // while the settings lock hides it, on the lock, and on the place once the lock opens; on
    // their first section when nothing brings it (the settings screen answers).
    std::function<void(const SettingsPlace& place)> open_settings;

    // ---- live TV: the guide screen plays channels, the play screen keeps the player
    // (the play screen answers these)
    // The household's playback settings, read in the background (the defaults without the
    // preferences service).
    std::function<Task<PlaybackSettings>()> read_playback_settings;
    // The player took a live channel or catch-up programme: what plays now, its start time, no
    // next episode; `show_player` opens the player route unless it is shown already.
    std::function<void(const MediaRef& media, bool show_player)> live_playback_started;
    // The preview playing inside the page becomes the player: its route, no new stream.
    std::function<void()> open_live_player;
    // Stops what plays: Stop sent, nothing playing, the player's refresh stopped.
    std::function<void()> stop_playback;
    // What the player plays now, as the play screen started it.
    std::function<std::optional<MediaRef>()> playing_media;
    // Whether what plays stopped, and the player's sentence then: the one its full-screen view
    // shows under "Playback stopped" for a failure, "This stream has ended." at the end of the
    // file; none while it loads, plays or is paused.
    std::function<std::optional<std::string>()> playback_stopped;
    // Whether what plays is paused (nothing plays: false).
    std::function<bool()> playback_paused;
    // (the guide screen answers these)
    // Whether a channel plays inside the page (the guide's preview box, a hero's channel).
    std::function<bool()> live_preview_playing;
    // The player is being left: true when what plays goes on in the guide's preview (the
    // guide's route is shown again, playback goes on); false when playback should stop.
    std::function<bool()> leave_live_player;
    // Whether `media` is one of the live guide's channels (the player shows live controls).
    std::function<bool(const MediaId& media)> is_live_channel;
    // A channel plays at once: in the player (a channel card's Play), or inline behind the page
    // (the hero's channel).
    std::function<void(const MediaRef& channel, bool full_screen)> play_live_channel;
    // The channel playing inline stops (nothing when none does).
    std::function<void()> stop_live_preview;
};

} // namespace nortavine::desktop
