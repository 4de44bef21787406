// The hero banner's rules without Qt: which focused card is previewed and how, the delays, the
// item a hero region's Play and More info act on, what Play does with it, how one loaded hero is
// assembled from its entry and its two pictures before it is published, the title-only
// fallback, and the trailer the banner plays.
//
// The controller (src/controller_hero.cpp) keeps the state and the timers and writes the window;
// every decision it takes is one of these plain functions.
#pragma once

#include "content/core/page_records.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/player.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

// A focused card waits this long before its hero details are asked for.
inline constexpr std::chrono::milliseconds kHeroPreviewDelay{450};
// A previewed card kept focused this long (after its load started) expands: the description
// opens and the trailer starts.
inline constexpr std::chrono::milliseconds kHeroExpandDelay{2500};
// A loaded hero whose pictures have not all arrived is shown this long after its answer anyway.
inline constexpr std::chrono::milliseconds kHeroPublishFallback{1500};
// How often a playing trailer's player state is looked at.
inline constexpr std::chrono::milliseconds kHeroTrailerWatch{500};

// A card's place on the page: its region (row) and its position in the region (column).
struct HeroSpot {
    int row = 0;
    int column = 0;
    friend bool operator==(const HeroSpot&, const HeroSpot&) = default;
};

// A channel, a trailer: titles played at once rather than opened.
bool plays_at_once(const MediaRef& title);

// ---- a card gains or loses the focus

struct HeroSelectInput {
    int row = 0;
    int column = 0;
    bool focused = true;
    std::optional<HeroSpot> preview; // the card previewed now
    const ConvertedPage* page = nullptr;
};

struct HeroSelectPlan {
    enum class Kind : std::uint8_t {
        Nothing,
        EndPreview, // the previewed card lost the focus: leave preview mode
        Select,     // a new card: steps below
    };
    Kind kind = Kind::Nothing;
    bool clear_preview = false;        // a preview was shown: leave it first
    std::optional<HeroSpot> preview;   // a title card: previewed at once with its title
    HeroItemData preview_item;         // what the preview shows until the details arrive
    MediaRef title;                    // what the 450 ms delay loads
};

// Negative rows and columns count as 0. Cards on a page without a hero entry (item 0) never drive
// the banner; focusing the card already previewed changes nothing. A channel card is not
// previewed: after the delay it replaces the page's own hero instead.
HeroSelectPlan hero_select_plan(const HeroSelectInput& input);

// ---- acting on a hero or on the previewed card

// The title a hero region's Play and More info act on: the hero shown in that region. `region`
// is the region's index as the page host sends it, `kind` that region's kind; `replaced` is the
// title that took over the page's first region (a channel focused on the page), if any. A region
// that is not a hero has no item.
std::optional<MediaRef> hero_region_title(const ConvertedPage& page, std::string_view kind, int region,
                                          const std::optional<MediaRef>& replaced);

struct HeroPlay {
    enum class Kind : std::uint8_t {
        Nothing,
        PlaySources, // a movie: find its streams and play the best one
        PlayNow,     // a channel or trailer: played as its card plays it
        OpenDetails, // anything else: its details page
    };
    Kind kind = Kind::Nothing;
    std::optional<MediaRef> title;
    friend bool operator==(const HeroPlay&, const HeroPlay&) = default;
};

// Play on a hero or a featured item.
HeroPlay featured_play(std::optional<MediaRef> title);
// The action on the previewed card: a movie plays, anything else opens its details; without a
// preview (or one that no longer points at a card) nothing.
HeroPlay hero_activate_plan(const std::optional<HeroSpot>& preview, const ConvertedPage& page);

// ---- one loaded hero

struct HeroAssembly {
    HeroItemData item;
    bool backdrop_pending = false;
    bool logo_pending = false;
    bool published = false;
};

// The assembly of a hero entry's answer: its item, and a pending picture per address it has.
HeroAssembly hero_assembly(const HeroRegion& entry);
// Marks the assembly published when it is not yet, its generation is still the current one and
// no picture is pending; answers whether it did.
bool try_publish(HeroAssembly& assembly, bool generation_current);
// The 1.5 s fallback: publishes whatever has arrived, once, while the generation is current.
bool publish_fallback(HeroAssembly& assembly, bool generation_current);
// A picture has arrived (`url` is what QML shows it by).
void land_backdrop(HeroAssembly& assembly, std::string url);
void land_logo(HeroAssembly& assembly, std::string url);

// The hero when the service has no entry for the title, or fails: its title, no meta, no
// overview, no pictures shown (the rest kept).
HeroItemData hero_title_fallback(HeroItemData item, std::string title);
// What a preview shows at once: the card's title, nothing else.
HeroItemData hero_preview_item(std::string title);

// ---- the trailer

struct HeroTrailer {
    MediaRef title;
    std::string address;
    friend bool operator==(const HeroTrailer&, const HeroTrailer&) = default;
};

// The trailer a loaded entry leaves pending: only for a previewed title that has one.
std::optional<HeroTrailer> pending_trailer(const HeroRegion& entry, bool previewing);
// The title the player is given for a trailer: channel id "trailer", the title with " (trailer)",
// played at once.
MediaRef trailer_media_ref(const MediaRef& title);
PlayRequest trailer_play_request(const HeroTrailer& trailer);
// The watch stops the trailer once the player is no longer loading, playing or paused.
bool trailer_ended(PlayerState state);

} // namespace nortavine::desktop
