// A title's details into the details page's record: its meta line and play label, the season
// chips, the library button's word, the episode rows of a season with their progress, and the
// cast, trailers and related titles of its extras.
//
// Every function here is pure: it keeps no state, reads no service and never fails.
#pragma once

#include "content/core/page_records.hpp"

#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/metadata.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// What the page says when no catalogue add-on of the household knows the title (nothing answered
// it, or each that was asked found nothing: a title listed from elsewhere, Anime's among them),
// and what would let it open.
inline constexpr std::string_view kDetailsUnknownTitle =
    "None of your catalogue add-ons knows this title yet. An add-on that covers it (for anime, an anime "
    "catalogue), installed in Settings under Add-ons, would let it open.";
// Whether a failed read of the details means that: a "not found", however it was said (the
// details service's own, or an add-on's 404).
bool details_title_unknown(const ServiceError& error);

// Why a title's details page could not open, as far as what the page offers depends on it.
enum class DetailsFailure : std::uint8_t {
    NoDetailsModule, // the details module is not running
    ReadFailed,      // the read itself ended with an error
    NoCatalogue,     // no catalogue module answers details
    ServiceFailed,   // a service said why (anything but a "not found")
    TitleUnknown,    // nothing the household has knows the title
};
// What went wrong in an answer that is not ready: missing, a "not found" (or nothing at all:
// nobody knew the title), or another failure.
DetailsFailure details_failure_of(const ServiceOutcome<DetailsPageContent>& answer);
// Besides Back, where the error page can lead: its button's label, and the Settings section that
// button opens, where the household can do what would let the title open. Only a title no
// catalogue add-on knows has one: installing an add-on that covers it helps.
struct DetailsWayOn {
    std::string label;
    std::string settings_section;
    friend bool operator==(const DetailsWayOn&, const DetailsWayOn&) = default;
};
std::optional<DetailsWayOn> details_way_on(DetailsFailure failure);

// A trailer button's label: the trailer's own name (at most 40 characters), else "Trailer" for a
// title's only trailer and "Trailer 1", "Trailer 2" ... among several; the first three trailers.
inline constexpr std::size_t kTrailerLabelLength = 40;
std::vector<TrailerRowData> trailer_rows(const std::vector<TrailerLink>& trailers);

// The rows a details record keeps at most: cast members, trailers, related titles.
inline constexpr std::size_t kDetailsCastRows = 20;
inline constexpr std::size_t kDetailsTrailerRows = 3;
inline constexpr std::size_t kDetailsRelatedRows = 20;

// A running time as the page shows it: a bare number is minutes ("136" and "136.0" read
// "136 min", a fraction rounded to the nearest minute); a text that carries its own unit ("2h
// 16min", "136 min") stays as written, trimmed. None for an empty text, and for a number that is
// no running time (below one minute, or 10000 minutes and more).
std::optional<std::string> runtime_text(std::string_view runtime);
// A release date as the page shows it: a year ("2019"), a year and month ("2019-05") or a date
// ("2019-05-19") of the calendar, as written. None for anything else: a day or month that does
// not exist ("2005-03-36", "2019-02-29", "2019-13-01") or a text of another shape.
std::optional<std::string> release_date_text(std::string_view released);
// The release text of the meta line: a year or span ("2018-2020", "2020-") as the add-on prints
// it, except that a text starting like a date ("YYYY-MM-DD") shows as that date when it is one
// and not at all when it is not.
std::optional<std::string> release_info_text(std::string_view release);

// "Source value" for each rating except IMDb's, which the details view shows apart.
std::vector<std::string> rating_texts(const std::vector<TitleRating>& ratings);
// The facts of the title joined by "  ·  ": its kind, release text, running time and ratings.
std::string details_meta_line(const DetailsPageContent& details);
// The play label (`play_label` of details_play.hpp): it names what Play plays.
std::string details_play_label(const DetailsPageContent& details);
// The season chips: "Season N", "Specials" for season 0, in the order given.
std::vector<SeasonChipData> season_chips(const std::vector<std::uint32_t>& seasons);
std::string library_word(LibraryStatus status);
EpisodeRowData episode_row_to_ui(const std::vector<ProgressEntry>& progress, const EpisodeInfo& episode);
// The focus group of the episode cards on the details view (after the action row and the season
// chips), and the row of `episode` among the cards of its season (its season's episodes in list
// order); none when the title has no such episode.
inline constexpr int kDetailsEpisodesGroup = 2;
std::optional<int> episode_row_in_season(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& episode);
// The episode rows of one season, in list order.
std::vector<EpisodeRowData> season_episode_rows(const DetailsPageContent& details, std::uint32_t season);
// What the page says of a title whose details could not be reached, when what it shows comes
// from the household's downloads.
inline constexpr std::string_view kDetailsFromDownloadsText =
    "This title's details can't be reached right now. What you downloaded of it is here, and plays offline.";

// The details record. A page made from the downloads says so where the overview goes.
// `selected_season` indexes `seasons`; the episode rows are those of that
// season (none when the index is outside the list). The cast (at most 20, with the provider's
// photo addresses), trailers (at most 3) and related titles (at most 20) come from the metadata
// extras; the backdrop is the catalogue's, else the extras'.
DetailsPageData details_to_ui(const DetailsPageContent& details, int selected_season);

} // namespace nortavine::desktop
