/*
 * Turns the details service's answer into the text and rows that the details page shows.
 * `details_to_ui` is the main path: it builds the meta line and play label, picks the season's
 * episodes, then fills cast, trailers and related titles from the extras when there are any. The
 * date and running time helpers check raw add-on text and return none for values they reject, so a
 * caller drops that part or shows it empty. Nothing is kept between calls, so the functions can be
 * called in any order.
 */
#include "screens/details/core/details_convert.hpp"

#include "content/core/convert.hpp"
#include "screens/details/core/details_play.hpp"

#include "nortavine/text/unicode.hpp"

#include <algorithm>

namespace nortavine::desktop {

bool details_title_unknown(const ServiceError& error) { return error.kind == ServiceErrorKind::NotFound; }

// Call this only for an answer that is not ready: whatever is neither missing nor failed falls
// through to `TitleUnknown`, and that would include a ready one. The error is read only after
// `is_failed()` has confirmed there is one.
DetailsFailure details_failure_of(const ServiceOutcome<DetailsPageContent>& answer) {
    if (answer.is_missing()) return DetailsFailure::NoCatalogue;
    if (answer.is_failed() && !details_title_unknown(answer.error())) return DetailsFailure::ServiceFailed;
    return DetailsFailure::TitleUnknown;
}

std::optional<DetailsWayOn> details_way_on(DetailsFailure failure) {
    if (failure == DetailsFailure::TitleUnknown) return DetailsWayOn{"Open Add-ons", "addons"};
    return std::nullopt;
}
namespace {

constexpr std::string_view kImdbSource = "IMDb";
constexpr double kLongestRuntimeMinutes = 10000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// Does not check its input: the caller must pass digits only, and few enough to fit an int.
// Callers here pass at most six. An empty text gives 0.
int number_of(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// `month` must be 1 to 12, since it indexes the table; `release_date_text` checks it before
// calling. Century years are leap only when divisible by 400, so February has 29 days in 2000 and
// 28 in 1900.
int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DD" at the start of `text`, the shape a date is written in (not yet checked).
bool starts_like_a_date(std::string_view text) {
    // The length test has to come first, because the fixed positions after it would otherwise
    // reach past the end of a short text.
    return text.size() >= 10 && all_digits(text.substr(0, 4)) && text[4] == '-' && all_digits(text.substr(5, 2)) &&
           text[7] == '-' && all_digits(text.substr(8, 2));
}

} // namespace

std::optional<std::string> runtime_text(std::string_view runtime) {
    const std::string_view text = trim_unicode_white_space(runtime);
    if (text.empty()) return std::nullopt;
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // "136." has a point but an empty fraction, and still counts as the bare number 136.
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // The whole part needs at least one digit, so ".5" is not a bare number and is returned as
    // written.
    const bool bare_number = all_digits(whole) && (fraction.empty() || all_digits(fraction));
    if (!bare_number) return std::string(text);
    // At most the digits that can matter: a longer number is past any running time anyway.
    if (whole.size() > 6) return std::nullopt;
    double minutes = number_of(whole);
    // The first decimal digit alone decides the rounding: "136.49" becomes 136.4 and shows "136
    // min", while "136.5" shows "137 min".
    if (!fraction.empty()) minutes += (fraction.front() - '0') / 10.0;
    const auto rounded = static_cast<long long>(minutes + 0.5);
    // The limits apply after rounding: "0.5" becomes 1 and is shown, "0.4" becomes 0 and is not,
    // and "9999.5" reaches 10000 and is dropped.
    if (rounded < 1 || static_cast<double>(rounded) >= kLongestRuntimeMinutes) return std::nullopt;
    return std::to_string(rounded) + " min";
}

std::optional<std::string> release_date_text(std::string_view released) {
    const std::string_view text = trim_unicode_white_space(released);
    // These are the lengths of "YYYY", "YYYY-MM" and "YYYY-MM-DD"; with them fixed, the positions
    // read below always exist.
    if (text.size() != 4 && text.size() != 7 && text.size() != 10) return std::nullopt;
    if (!all_digits(text.substr(0, 4))) return std::nullopt;
    if (text.size() >= 7) {
        if (text[4] != '-' || !all_digits(text.substr(5, 2))) return std::nullopt;
        const int month = number_of(text.substr(5, 2));
        if (month < 1 || month > 12) return std::nullopt;
        if (text.size() == 10) {
            if (text[7] != '-' || !all_digits(text.substr(8, 2))) return std::nullopt;
            const int day = number_of(text.substr(8, 2));
            if (day < 1 || day > days_in_month(number_of(text.substr(0, 4)), month)) return std::nullopt;
        }
    }
    return std::string(text);
}

std::optional<std::string> release_info_text(std::string_view release) {
    const std::string_view text = trim_unicode_white_space(release);
    if (text.empty()) return std::nullopt;
    // Only the first ten characters are passed on, so "2019-05-19T00:00:00Z" shows as
    // "2019-05-19". A span such as "2018-2020" has nine characters and is not taken for a date.
    if (starts_like_a_date(text)) return release_date_text(text.substr(0, 10));
    return std::string(text);
}

std::vector<TrailerRowData> trailer_rows(const std::vector<TrailerLink>& trailers) {
    const std::size_t count = std::min(trailers.size(), kDetailsTrailerRows);
    std::vector<TrailerRowData> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = trim_unicode_white_space(trailers[i].name);
        // The number in a fallback label is the trailer's place in the list, counting named ones:
        // an unnamed trailer after a named one is "Trailer 2".
        std::string label;
        if (!name.empty()) label = shown_text(name, kTrailerLabelLength);
        else if (count == 1) label = "Trailer";
        else label = "Trailer " + std::to_string(i + 1);
        rows.push_back(TrailerRowData{std::move(label), trailers[i].url});
    }
    return rows;
}

std::vector<std::string> rating_texts(const std::vector<TitleRating>& ratings) {
    std::vector<std::string> texts;
    for (const TitleRating& rating : ratings)
        if (rating.source != kImdbSource) texts.push_back(rating.source + " " + rating.value);
    return texts;
}

std::string details_meta_line(const DetailsPageContent& details) {
    const TitleDetail& meta = details.meta;
    std::vector<std::string> parts{kind_word(meta.kind)};
    if (meta.release)
        if (std::optional<std::string> release = release_info_text(*meta.release)) parts.push_back(std::move(*release));
    if (meta.runtime)
        if (std::optional<std::string> runtime = runtime_text(*meta.runtime)) parts.push_back(std::move(*runtime));
    // IMDb's rating is left out of these texts, so a title rated by IMDb alone gives an empty list
    // and takes the star branch below, if `imdb_rating` is set.
    std::vector<std::string> ratings = rating_texts(details.ratings);
    if (!ratings.empty()) {
        for (std::string& text : ratings) parts.push_back(std::move(text));
    } else if (meta.imdb_rating) {
        parts.push_back("\u2605 " + *meta.imdb_rating);
    }
    return shown_text(join_texts(parts, kMetaSeparator), kShownTitleLength);
}

std::string details_play_label(const DetailsPageContent& details) { return play_label(details); }

std::vector<SeasonChipData> season_chips(const std::vector<std::uint32_t>& seasons) {
    std::vector<SeasonChipData> chips;
    chips.reserve(seasons.size());
    for (std::uint32_t season : seasons)
        chips.push_back(SeasonChipData{season == 0 ? std::string("Specials") : "Season " + std::to_string(season), season});
    return chips;
}

std::string library_word(LibraryStatus status) {
    switch (status) {
    case LibraryStatus::Saved: return "saved";
    case LibraryStatus::NotSaved: return "not-saved";
    case LibraryStatus::SignedOut: return "signed-out";
    // Breaks out to the shared "unavailable" return; with no `default`, a compiler can warn when a
    // new status is not handled.
    case LibraryStatus::Undetermined: break;
    }
    return "unavailable";
}

EpisodeRowData episode_row_to_ui(const std::vector<ProgressEntry>& progress, const EpisodeInfo& episode) {
    EpisodeRowData row;
    row.label = "E" + std::to_string(episode.episode);
    row.title = shown_text(episode.name, kShownTitleLength);
    row.overview = shown_text(episode.overview.value_or(""), kShownOverviewLength);
    if (episode.released) row.released = release_date_text(*episode.released).value_or("");
    row.subtitle = row.released;
    row.still_source = episode.thumbnail.value_or("");
    // The first entry with the same season and episode wins. Entries that carry no episode are
    // skipped before their reference is read.
    const auto match = std::find_if(progress.begin(), progress.end(), [&](const ProgressEntry& entry) {
        return entry.episode && entry.episode->season == episode.season && entry.episode->episode == episode.episode;
    });
    if (match == progress.end()) return row;
    row.watched = match->finished;
    // A finished episode gets the watched mark and no progress fraction. The test for a positive
    // duration prevents a division by zero.
    if (!match->finished && match->duration && match->duration->count() > 0) {
        const double fraction = static_cast<double>(match->position.count()) / static_cast<double>(match->duration->count());
        // A position past the end is held at full: 50 of 40 gives 1.25, stored as 1.0.
        row.progress = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    }
    return row;
}

// Counts only episodes of the wanted season, in the same order as `season_episode_rows`, so the
// result indexes those rows. With S1E1, S2E1, S1E2 in the list, S1E2 is row 1. Change the filter
// or order in both together.
std::optional<int> episode_row_in_season(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& episode) {
    int row = 0;
    for (const EpisodeInfo& info : episodes) {
        if (info.season != episode.season) continue;
        if (info.episode == episode.episode) return row;
        ++row;
    }
    return std::nullopt;
}

std::vector<EpisodeRowData> season_episode_rows(const DetailsPageContent& details, std::uint32_t season) {
    std::vector<EpisodeRowData> rows;
    for (const EpisodeInfo& episode : details.meta.episodes)
        if (episode.season == season) rows.push_back(episode_row_to_ui(details.episode_progress, episode));
    return rows;
}

DetailsPageData details_to_ui(const DetailsPageContent& details, int selected_season) {
    const TitleDetail& meta = details.meta;
    DetailsPageData data;
    data.meta = details_meta_line(details);
    data.play_label = details_play_label(details);
    data.title = shown_text(meta.title, kShownTitleLength);
    // Only the names shown are copied, however long the list.
    constexpr std::size_t kCastNames = 8;
    std::vector<std::string> cast(meta.cast.begin(), meta.cast.begin() + std::min(meta.cast.size(), kCastNames));
    // The extras' cast stands in only when the catalogue names nobody; the two lists are never
    // mixed.
    if (cast.empty() && details.extras)
        for (const CastCredit& credit : details.extras->cast) {
            if (cast.size() == kCastNames) break;
            cast.push_back(credit.name);
        }
    data.cast_text = shown_text(join_texts(cast, ", "), kShownOverviewLength);
    data.genres_text = shown_text(join_texts(meta.genres, ", "), kShownTitleLength);
    data.overview = shown_text(meta.description.value_or(""), kShownOverviewLength);
    // Comes after the overview is set, so a real description is kept even for a page made from
    // downloads.
    if (details.from_downloads && data.overview.empty()) data.overview = std::string(kDetailsFromDownloadsText);
    // Takes the first IMDb entry of `details.ratings`; the meta line's `imdb_rating` fallback is
    // not consulted here.
    for (const TitleRating& rating : details.ratings)
        if (rating.source == kImdbSource) {
            data.imdb_rating = rating.value;
            break;
        }
    data.library_word = library_word(details.library_status);
    data.seasons = season_numbers(meta.episodes);
    // Stored as given, even when it is outside the list. It is an index and not a season number:
    // with seasons 1 and 2, index 0 selects season 1.
    data.selected_season = selected_season;
    if (selected_season >= 0 && static_cast<std::size_t>(selected_season) < data.seasons.size())
        data.episodes = season_episode_rows(details, data.seasons[static_cast<std::size_t>(selected_season)]);
    data.is_series = meta.kind != MediaKind::Movie;
    data.poster_source = meta.poster.value_or("");
    data.backdrop_source = meta.background.value_or("");
    if (details.extras) {
        const TitleExtras& extras = *details.extras;
        // Must follow the catalogue's backdrop above, since it only fills an empty one.
        if (data.backdrop_source.empty()) data.backdrop_source = extras.backdrop.value_or("");
        data.logo_source = extras.logo.value_or("");
        // These rows come from the extras alone, so they can differ from `cast_text`, which
        // prefers the catalogue's names.
        for (const CastCredit& credit : extras.cast) {
            if (data.cast.size() == kDetailsCastRows) break;
            data.cast.push_back(CastRowData{shown_text(credit.name, kShownTitleLength),
                                            shown_text(credit.character, kShownTitleLength), {},
                                            credit.photo.value_or(""), false});
        }
        data.trailers = trailer_rows(extras.trailers);
        for (const MediaRef& related : extras.recommendations) {
            if (data.related.size() == kDetailsRelatedRows) break;
            data.related.push_back(title_card_to_ui(related));
        }
    }
    return data;
}

} // namespace nortavine::desktop
