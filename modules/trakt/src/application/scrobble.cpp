// Reports playback to the watching scope's Trakt account: a pause report at most every two
// minutes per title, episode and scope while it plays, one stop report once it reaches 90 % or
// finishes, and nothing more for it afterwards in this run.
#include "application/trakt_service.hpp"

#include "nortavine/log/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace nortavine::trakt {

namespace {

constexpr log::Logger kLog("trakt");

struct ScrobbleJob {
    MediaRef media;
    std::optional<EpisodeRef> episode;
    IdentityState scope;
    double progress = 0;
    bool stop = false;
};

double seconds_of(std::chrono::nanoseconds value) { return static_cast<double>(value.count()) / 1e9; }

Task<void> send_scrobble(std::shared_ptr<TraktService> service, ScrobbleJob job) {
    auto client = co_await service->load_client();
    if (!client) co_return;
    auto tokens = co_await service->current_tokens(job.scope, *client);
    if (!tokens) co_return;
    ScrobbleReport report;
    if (job.episode) {
        report.imdb = job.episode->series.value;
        report.episode.emplace(job.episode->season, job.episode->episode);
    } else {
        report.imdb = job.media.id.value;
    }
    report.progress = job.progress;
    report.stop = job.stop;
    auto headers = trakt_headers(*client, tokens->access);
    auto sent = co_await post_scrobble(service->endpoints().api_base, std::move(headers), std::move(report));
    if (!sent && sent.error().status != 409) kLog.error("scrobble failed: {}", sent.error().error.message);
}

} // namespace

bool TraktService::on_event(const HostEvent& event) {
    const IdentityState* scope = nullptr;
    const MediaRef* media = nullptr;
    const std::optional<EpisodeRef>* episode = nullptr;
    double progress = 100.0;
    bool finished = false;
    if (const auto* playing = std::get_if<PlaybackProgress>(&event)) {
        if (!playing->duration || playing->duration->count() <= 0) return false;
        progress = std::clamp(seconds_of(playing->position) / seconds_of(*playing->duration) * 100.0, 0.0, 100.0);
        scope = &playing->identity;
        media = &playing->title;
        episode = &playing->episode;
    } else if (const auto* ended = std::get_if<PlaybackFinished>(&event)) {
        finished = true;
        scope = &ended->identity;
        media = &ended->title;
        episode = &ended->episode;
    } else {
        return false; // imported history (marked watched) and everything else
    }
    if (scope->is_anonymous() || media->id.kind != MediaIdKind::Imdb) return false;
    // Trakt knows episodes by their series' IMDb id only.
    if (*episode && (*episode)->series.kind != MediaIdKind::Imdb) return false;

    std::string key = fmt_media_id(media->id);
    key += *episode ? fmt::format(":S{}E{}:", (*episode)->season, (*episode)->episode) : std::string(":-:");
    key += identity_cache_text(*scope);
    const bool stop = finished || progress >= 90.0;
    const auto now = clock_.now();
    {
        std::lock_guard lock(scrobble_mutex_);
        auto [record, inserted] = scrobble_records_.try_emplace(std::move(key));
        if (!inserted) {
            if (record->second.stopped) return false;
            if (!stop && now - record->second.last_sent < kPauseInterval) return false;
        }
        record->second.last_sent = now;
        record->second.stopped = stop;
    }
    ScrobbleJob job{*media, *episode, *scope, progress, stop};
    spawner_->spawn(send_scrobble(shared_from_this(), std::move(job)));
    return true;
}

} // namespace nortavine::trakt
