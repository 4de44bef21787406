// The details page of a title. Every service is looked up by capability when a page is asked
// for; only the catalogue is indispensable. Once the title's IMDb id is known, the questions
// that do not depend on each other are asked at once and their answers read in a fixed order.
#include "nortavine/modules/media_details.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/runtime/gather.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace nortavine {
namespace media_details {
namespace {

using Reader = std::shared_ptr<CapabilityReader>;
using Ratings = ServiceOutcome<std::vector<TitleRating>>;

// What watch progress says about the title.
struct ProgressPart {
    // For a movie its own resume entry, for a series the episode the household has reached. Empty
    // when there is nothing to continue.
    std::optional<ProgressEntry> resume;
    // Filled for series only, and kept in full even when no episode is left to resume.
    std::vector<ProgressEntry> episodes;
};

// Turns a failed lookup into a null pointer, so callers treat a service that is not there with one
// plain check instead of an error.
template <class I>
std::shared_ptr<I> find_details_service(const CapabilityReader& reader, const Capability<I>& key) {
    auto found = require_service(reader, key);
    return found ? *found : nullptr;
}

// The kids check; none when there is no profiles service.
Task<std::optional<ServiceResult<bool>>> kids_answer(std::shared_ptr<ProfilesService> profiles,
                                                     IdentityState identity) {
    // The result has two layers. An empty optional means there is no profiles service and so no
    // check, while an error inside it means the flag could not be read, which details_page treats
    // as a refusal.
    if (!profiles) co_return std::nullopt;
    co_return co_await profiles->profile_is_kids(std::move(identity));
}

// Like the other helpers, this takes its arguments by value: the coroutine frame must own them,
// because the caller moves its pointers away and awaits the task later.
Task<LibraryStatus> library_status(std::shared_ptr<LibraryService> library, IdentityState identity, MediaId id) {
    if (!library) co_return LibraryStatus::Undetermined;
    auto saved = co_await library->is_saved(std::move(identity), std::move(id));
    // An empty answer counts as not saved. Being signed out keeps a status of its own, and a
    // failure becomes Undetermined, so a broken library never fails the page.
    if (saved.is_ready()) co_return saved.value() ? LibraryStatus::Saved : LibraryStatus::NotSaved;
    if (saved.is_empty()) co_return LibraryStatus::NotSaved;
    if (saved.is_signed_out()) co_return LibraryStatus::SignedOut;
    co_return LibraryStatus::Undetermined;
}

// Movies and series ask different questions: a movie has one entry, a series has a row for each
// episode. Missing or failed progress gives an empty part.
Task<ProgressPart> progress_part(std::shared_ptr<ProgressService> progress, IdentityState identity, MediaId id,
                                 MediaKind kind) {
    ProgressPart part;
    if (!progress) co_return part;
    if (kind == MediaKind::Movie) {
        auto entry = co_await progress->resume_entry(std::move(identity), std::move(id), std::nullopt);
        if (entry.is_ready()) part.resume = std::move(entry.value());
        co_return part;
    }
    auto rows = co_await progress->episode_entries(std::move(identity), std::move(id));
    if (!rows.is_ready() || rows.value().empty()) co_return part;
    // The search below takes the first row that marks a place, so it relies on the service giving
    // the newest rows first. The rows are moved into the part before the search, so the iterator
    // points at storage that stays.
    part.episodes = std::move(rows.value());
    // The household's place is the newest row that marks one: a few seconds of the next episode
    // leave it where it was reached.
    const auto place = std::ranges::find_if(part.episodes, marks_place);
    // A finished place leaves nothing to resume, and the search does not go on to an older row: if
    // the newest place is a finished episode 3, a half-watched episode 1 is not offered. The entry
    // is copied because the full list keeps it too.
    if (place != part.episodes.end() && !place->finished) part.resume = *place;
    co_return part;
}

// Extras only add to a page, so a missing service and a failed or empty answer all come back as no
// extras.
Task<std::optional<TitleExtras>> extras_of(std::shared_ptr<MetadataEnrichmentService> enrichment,
                                           IdentityState identity, MediaId id, MediaKind kind) {
    if (!enrichment) co_return std::nullopt;
    auto extras = co_await enrichment->title_extras(std::move(identity), std::move(id), kind);
    if (!extras.is_ready()) co_return std::nullopt;
    co_return std::move(extras.value());
}

// Holding the reader by value keeps it alive while the providers are asked. Each one found under
// the ratings prefix gets its own task, and they are awaited together, so a slow provider does not
// delay the start of the others.
Task<std::vector<Ratings>> ratings_of(Reader reader, IdentityState identity, MediaId id, MediaKind kind) {
    std::vector<Task<Ratings>> asks;
    // The identity and id are copied for each provider, since moving them would leave the next one
    // with emptied values.
    for (auto& [key, provider] : providers_with_prefix<RatingsService>(*reader, kFamilyRatings))
        asks.push_back(provider->title_ratings(identity, id, kind));
    co_return co_await gather(std::move(asks));
}

// One entry per source, the first received winning.
std::vector<TitleRating> merge_ratings(std::vector<Ratings> answers) {
    // If the first answer has IMDb 7.8 and the second has IMDb 7.9 and TMDB 82%, the result is
    // IMDb 7.8 and TMDB 82%. Entries are compared with those already kept, so a source repeated
    // within one answer is also reduced to its first value.
    std::vector<TitleRating> merged;
    for (auto& answer : answers) {
        // A provider that failed or had nothing is passed over, and the ratings of the others
        // still show.
        if (!answer.is_ready()) continue;
        for (auto& rating : answer.value()) {
            bool known = false;
            for (const auto& kept : merged) known = known || kept.source == rating.source;
            if (!known) merged.push_back(std::move(rating));
        }
    }
    return merged;
}

// Only a missing value is filled. A present one stays even if it is an empty string, so the order
// of the calls sets which source wins.
template <class T>
void fill_when_absent(std::optional<T>& field, const std::optional<T>& value) {
    if (!field) field = value;
}

// A failed lookup reads as nothing downloaded, and details_page then reports the catalogue's
// failure.
Task<std::vector<FinishedDownload>> finished_of(std::shared_ptr<DownloadsService> downloads, IdentityState identity,
                                                MediaId id) {
    if (!downloads) co_return std::vector<FinishedDownload>{};
    auto finished = co_await downloads->finished_downloads(std::move(identity), std::move(id));
    if (!finished.is_ready()) co_return std::vector<FinishedDownload>{};
    co_return std::move(finished.value());
}

// The page of a title the catalogue could not give, from what the household keeps of it.
DetailsPageContent offline_details(const MediaRef& title, const MediaId& id, const std::vector<FinishedDownload>& finished,
                                   LibraryStatus saved, std::optional<ProgressEntry> resume,
                                   std::vector<ProgressEntry> episodes) {
    DetailsPageContent content;
    // Marks the page as built from downloads, so its reader can tell it from a catalogue page.
    content.from_downloads = true;
    TitleDetail& meta = content.meta;
    // This is the id used for the household's questions, which may be the IMDb id found for the
    // card and not the card's own.
    meta.id = id;
    meta.title = title.title;
    meta.kind = title.kind;
    meta.release = title.year;
    meta.poster = title.poster;
    for (const FinishedDownload& download : finished) {
        // A download without an episode adds no row, so a downloaded film keeps the kind its card
        // gave.
        if (!download.episode) continue;
        // Downloaded episodes make a series, whatever the card said.
        meta.kind = MediaKind::Series;
        EpisodeInfo episode;
        episode.title = id;
        episode.season = download.episode->season;
        episode.episode = download.episode->episode;
        // The name is made from the number, giving for example "Episode 4".
        episode.name = "Episode " + std::to_string(episode.episode);
        meta.episodes.push_back(std::move(episode));
    }
    // Pairs compare season first and episode second, as numbers: season 1 episode 10 comes after
    // season 1 episode 2 and before season 2 episode 1.
    std::ranges::sort(meta.episodes, [](const EpisodeInfo& a, const EpisodeInfo& b) {
        return std::pair(a.season, a.episode) < std::pair(b.season, b.episode);
    });
    content.library_status = saved;
    content.episode_progress = std::move(episodes);
    // A series resumes only an episode that is here to play; else Play takes the next one that is.
    if (resume && resume->episode) {
        const bool here = std::ranges::any_of(meta.episodes, [&](const EpisodeInfo& episode) {
            return episode.season == resume->episode->season && episode.episode == resume->episode->episode;
        });
        // If progress points at season 1 episode 3 and only episode 4 was downloaded, the resume
        // entry is cleared. A resume entry without an episode, as for a film, is not tested.
        if (!here) resume.reset();
    }
    content.resume_progress = std::move(resume);
    return content;
}

// The page is built in stages: settle the id, ask everything at once, then either fall back to
// downloads or check the kids flag and fill the page. Only a missing or failed catalogue, a kids
// refusal or an unreadable flag ends without a page.
Task<ServiceOutcome<DetailsPageContent>> details_page(Reader reader, IdentityState identity, MediaRef title) {
    auto catalog = find_details_service(*reader, capability_catalog());
    if (!catalog) co_return MissingCapability{capability_catalog()};
    auto enrichment = find_details_service(*reader, capability_metadata_enrichment());

    MediaId id = title.id;
    // This must come before the other questions, as they all use the resulting id. If no IMDb id
    // is found, the card's own id is used for them instead.
    if (id.kind != MediaIdKind::Imdb && enrichment) {
        auto imdb = co_await enrichment->imdb_id_of(identity, title.id, title.kind);
        if (imdb.is_ready()) id = std::move(imdb.value());
    }

    auto profiles = find_details_service(*reader, capability_profiles());
    auto library = find_details_service(*reader, capability_library());
    auto progress = find_details_service(*reader, capability_progress());
    // catalog stays in this frame, so the service outlives its question. The other pointers are
    // moved into their helpers, and enrichment can be given away only now because the id lookup
    // above needed it.
    auto meta_ask = catalog->fetch_addon_meta(identity, id, title.kind);
    auto kids_ask = kids_answer(std::move(profiles), identity);
    auto library_ask = library_status(std::move(library), identity, id);
    auto progress_ask = progress_part(std::move(progress), identity, id, title.kind);
    auto extras_ask = extras_of(std::move(enrichment), identity, id, title.kind);
    auto ratings_ask = ratings_of(reader, identity, id, title.kind);
    // The order of the tasks here must match the names unpacked below, since each answer is told
    // apart by position alone.
    auto answers = co_await gather_all(std::move(meta_ask), std::move(kids_ask), std::move(library_ask),
                                       std::move(progress_ask), std::move(extras_ask), std::move(ratings_ask));
    auto& [meta, kids, saved, progressed, extras, ratings] = answers;

    if (!meta.is_ready()) {
        // A failed catalogue keeps its own error. Every other answer that is not ready is reported
        // as a title that was not found.
        ServiceError failure = meta.is_failed() ? meta.error()
                                                : make_service_error(ServiceErrorKind::NotFound, std::string(kDetailsNotFound));
        // Without the catalogue, a kids profile has no genres to be checked against.
        if (kids && (!*kids || **kids)) co_return failure;
        // What was downloaded of the title still opens, from what the household keeps of it.
        auto downloads = find_details_service(*reader, capability_downloads());
        // Downloads are asked only on this path, so a page the catalogue can give does not wait
        // for them.
        auto finished = co_await finished_of(std::move(downloads), identity, id);
        if (finished.empty()) co_return failure;
        co_return offline_details(title, id, finished, saved, std::move(progressed.resume),
                                  std::move(progressed.episodes));
    }
    if (kids) {
        // A profile whose kids flag cannot be read is not let through as an adult one.
        if (!*kids) co_return kids->error();
        // The check needs the catalogue's genres, so it has to wait for that answer and run before
        // the details are moved into the page.
        if (**kids && !allowed_for_kids(meta.value().genres))
            co_return make_request_error(std::string(kDetailsNotForKids));
    }

    DetailsPageContent content;
    content.meta = std::move(meta.value());
    // The card fills only what the catalogue left open. Year and poster come from the card, and
    // the fields below from the extras.
    fill_when_absent(content.meta.release, title.year);
    fill_when_absent(content.meta.poster, title.poster);
    content.library_status = saved;
    content.resume_progress = std::move(progressed.resume);
    content.episode_progress = std::move(progressed.episodes);
    if (extras) {
        // These reads must come before the extras are moved into the page; after that the strings
        // here could be empty.
        fill_when_absent(content.meta.description, extras->overview);
        fill_when_absent(content.meta.background, extras->backdrop);
        fill_when_absent(content.meta.imdb_rating, extras->rating);
    }
    content.extras = std::move(extras);
    // Answers that come first win, so the order in which ratings_of lists its providers decides
    // between two values of one source.
    content.ratings = merge_ratings(std::move(ratings));
    co_return content;
}

// Keeps no state between pages apart from the capability reader, and each call looks the services
// up afresh.
class DetailsPage final : public DetailsPageService {
public:
    explicit DetailsPage(Reader reader) : reader_(std::move(reader)) {}
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState identity, MediaRef title) override {
        // The namespace is spelled out because the bare name would find this method and not the
        // free function. The coroutine gets its own copy of the reader, so a page under way does
        // not depend on this object staying alive.
        return media_details::details_page(reader_, std::move(identity), std::move(title));
    }

private:
    Reader reader_;
};

class MediaDetailsModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // Registration only stores the reader and looks nothing up, so this module does not need
        // the others to be registered before it. A refusal by the context is returned as it is.
        return context.provide(capability_details_page(), std::make_shared<DetailsPage>(context.capabilities()));
    }
};

} // namespace
} // namespace media_details

// The module class is local to this source, so this function is the way for other code to create
// one; the caller owns the result.
std::unique_ptr<Module> new_media_details_module() { return std::make_unique<media_details::MediaDetailsModule>(); }

} // namespace nortavine
