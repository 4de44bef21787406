// The source picker: a Play opens it for a title or an episode, asks for the title's
// ranked streams, its subtitles and the household's playback settings at once, and applies the
// answer (the rows, the best match marked, the message line) and its step: the first source
// plays, the picker shows, or nothing. The picker's own actions: a source row, a pasted link, a
// local file through the file chooser (play_file_chooser.cpp), a row's download, closing.
//
// Each opening has its number (`PlaybackState::openings`); an answer or a settings read asked for
// another opening, or for a picker closed since, changes nothing and starts nothing. The settings
// are handed over the moment they are read, so that a link or a file played before the streams
// arrive still plays with them.
#include "screens/play/play_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/queued_call.hpp"
#include "screens/play/core/playback.hpp"
#include "screens/play/core/source_list.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/contracts/services/subtitles.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QUrl>

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

// The streams of the title, ranked; none without the sources service.
Task<std::optional<ServiceOutcome<RankedSources>>> ask_ranked_streams(std::shared_ptr<SourcesService> sources,
                                                                       IdentityState identity, MediaRef title,
                                                                       std::optional<EpisodeRef> episode) {
    if (!sources) co_return std::nullopt;
    auto ranked = co_await sources->rank_streams(std::move(identity), std::move(title), std::move(episode));
    co_return ranked;
}

// The title's external subtitles; none found, or no service, gives an empty list.
Task<std::vector<SubtitleEntry>> ask_subtitles(std::shared_ptr<SubtitlesService> subtitles, IdentityState identity,
                                               MediaRef title, std::optional<EpisodeRef> episode) {
    if (!subtitles) co_return std::vector<SubtitleEntry>{};
    auto found = co_await subtitles->find_subtitles(std::move(identity), std::move(title), std::move(episode));
    if (!found.is_ready()) co_return std::vector<SubtitleEntry>{};
    co_return std::move(found.value());
}

// One stored preference; absent and unreadable both give none.
Task<std::optional<std::string>> ask_preference(std::shared_ptr<PreferencesService> preferences, IdentityState identity,
                                                std::string key) {
    auto value = co_await preferences->get_preference(std::move(identity), std::move(key));
    if (!value.is_ready()) co_return std::nullopt;
    co_return value.value();
}

// The playback preferences, every key at once; `tell` gets them as soon as they are read.
Task<PlaybackPreferences> ask_playback_preferences(std::shared_ptr<PreferencesService> preferences,
                                                   IdentityState identity,
                                                   std::function<void(PlaybackPreferences)> tell) {
    std::vector<std::optional<std::string>> values;
    if (preferences) {
        std::vector<Task<std::optional<std::string>>> reads;
        for (std::string_view key : kPlaybackPreferenceKeys)
            reads.push_back(ask_preference(preferences, identity, std::string(key)));
        values = co_await gather(std::move(reads));
    }
    PlaybackPreferences read = playback_preferences(preferences != nullptr, values);
    if (tell) tell(read);
    co_return read;
}

} // namespace

// What the three asks of one opening answered.
struct PlayScreen::SourceListReply {
    std::optional<ServiceOutcome<RankedSources>> streams; // none: no sources service
    std::vector<SubtitleEntry> subtitles;
    PlaybackPreferences preferences;
};

namespace {

Task<PlayScreen::SourceListReply> ask_source_list(std::shared_ptr<SourcesService> sources,
                                                  std::shared_ptr<SubtitlesService> subtitles,
                                                  std::shared_ptr<PreferencesService> preferences, IdentityState identity,
                                                  MediaRef title, std::optional<EpisodeRef> episode,
                                                  std::function<void(PlaybackPreferences)> tell) {
    auto streams = ask_ranked_streams(std::move(sources), identity, title, episode);
    auto found = ask_subtitles(std::move(subtitles), identity, title, episode);
    auto settings = ask_playback_preferences(std::move(preferences), identity, std::move(tell));
    auto gathered = co_await gather_all(std::move(streams), std::move(found), std::move(settings));
    PlayScreen::SourceListReply reply;
    reply.streams = std::move(std::get<0>(gathered));
    reply.subtitles = std::move(std::get<1>(gathered));
    reply.preferences = std::move(std::get<2>(gathered));
    co_return reply;
}

Task<ServiceResult<std::string>> ask_download(std::shared_ptr<DownloadsService> downloads, IdentityState identity,
                                              MediaRef title, std::optional<EpisodeRef> episode, SourceEntry source) {
    auto started = co_await downloads->start_source_download(std::move(identity), std::move(title),
                                                             std::move(episode), std::move(source));
    co_return started;
}

Task<bool> remember_choice(std::shared_ptr<SourcesService> sources, IdentityState identity, MediaRef title,
                           SourceEntry entry) {
    co_await sources->remember_stream_choice(std::move(identity), std::move(title), std::move(entry));
    co_return true;
}

// The settings a live channel plays with: the playback preferences' settings alone.
Task<PlaybackSettings> ask_live_settings(std::shared_ptr<PreferencesService> preferences, IdentityState identity) {
    std::function<void(PlaybackPreferences)> no_tell;
    auto read = co_await ask_playback_preferences(std::move(preferences), std::move(identity), std::move(no_tell));
    co_return read.settings;
}

} // namespace

// ---------------------------------------------------------------- signals

PlayScreen::PlayScreen(Controller& app) : Screen(app) {
    app.serve().start_playback = [this](PlaybackRequest request) { start_playback(std::move(request)); };
    app.serve().read_playback_settings = [this]() -> Task<PlaybackSettings> {
        std::shared_ptr<PreferencesService> preferences;
        if (auto found = require_service(*app_.host().capabilities(), capability_preferences()))
            preferences = std::move(*found);
        return ask_live_settings(std::move(preferences), app_.host().current_session());
    };
    serve_live_asks();
}

void PlayScreen::bind() {
    if (!app_.root()) return;
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(playSource(int)), SLOT(on_play_source(int))},
        {SIGNAL(playLink(QString)), SLOT(on_play_link(QString))},
        {SIGNAL(openLocalFile()), SLOT(on_open_local_file())},
        {SIGNAL(fileChooserChoose(int)), SLOT(on_file_chooser_choose(int))},
        {SIGNAL(fileChooserBack()), SLOT(on_file_chooser_back())},
        {SIGNAL(closeFileChooser()), SLOT(on_close_file_chooser())},
        {SIGNAL(sourcePickerOpenChanged()), SLOT(on_source_picker_open_changed())},
        {SIGNAL(startDownload(int)), SLOT(on_start_download(int))},
        {SIGNAL(closeSourcePicker()), SLOT(on_close_source_picker())},
        {SIGNAL(closePlayer()), SLOT(on_close_player())},
        {SIGNAL(playNextEpisode()), SLOT(on_play_next_episode())},
        {SIGNAL(openAudioTracks()), SLOT(on_open_audio_tracks())},
        {SIGNAL(openSubtitleTracks()), SLOT(on_open_subtitle_tracks())},
        {SIGNAL(chooseAudioTrack(int)), SLOT(on_choose_audio_track(int))},
        {SIGNAL(chooseSubtitleTrack(int)), SLOT(on_choose_subtitle_track(int))},
        {SIGNAL(seekBy(double)), SLOT(on_seek_by(double))},
        {SIGNAL(seekTo(double)), SLOT(on_seek_to(double))},
        {SIGNAL(setVolume(double)), SLOT(on_set_volume(double))},
        {SIGNAL(toggleNightMode()), SLOT(on_toggle_night_mode())},
        {SIGNAL(togglePause()), SLOT(on_toggle_pause())},
        {SIGNAL(toggleFullscreenView()), SLOT(on_toggle_fullscreen_view())},
        {SIGNAL(playerControlsChanged(bool, double, double)), SLOT(on_player_controls_changed(bool, double, double))},
    };
    app_.connect_root_signals(this, kBindings);
}

void PlayScreen::on_play_source(int row) { play_source(row); }
void PlayScreen::on_play_link(const QString& link) { play_link(link); }
void PlayScreen::on_open_local_file() { open_local_file(); }
void PlayScreen::on_start_download(int row) { start_download(row); }
void PlayScreen::on_close_source_picker() { close_source_picker(); }

// ---------------------------------------------------------------- opening

// A trailer's address plays as it is; anything else goes through the source list of its title
// or episode.
void PlayScreen::start_playback(PlaybackRequest request) {
    if (!request.trailer.empty()) {
        play_trailer_address(request);
        return;
    }
    open_source_list(request.title, request.episode, request.start, request.manual);
}

void PlayScreen::open_source_list(const MediaRef& title, std::optional<EpisodeRef> episode,
                                  std::optional<std::chrono::milliseconds> start, bool manual) {
    const std::shared_ptr<CapabilityReader> capabilities = app_.host().capabilities();
    // The player gets ready while the sources are gathered.
    app_.prepare_player();
    if (!require_service(*capabilities, capability_player())) {
        const UnavailableReason reason = app_.host().capability_status(capability_player());
        std::optional<std::string> failure;
        if (const auto status = app_.host().module_start_status("media-player");
            reason == UnavailableReason::FailedToStart && status && !status->reason.empty())
            failure = status->reason;
        app_.show_notice(QString::fromUtf8(kNoPlayerText) + QStringLiteral(" ") +
                    QString::fromStdString(unavailable_text("Media player", module_status(reason), failure)));
        return;
    }
    if (!app_.ui_ready()) return;
    PlaybackState& playback = state_;
    const bool non_title = title.kind == MediaKind::Other;
    const SourceListOpening opening = source_list_opening(episode, manual);

    // A picker open before, and a stream waiting for its settings, go with their reads.
    end_finding_notice();
    playback.picker_reads.cancel();
    playback.picker_reads = CancelSource();
    playback.waiting.reset();

    app_.set_root("sourcePickerTitle", QString::fromStdString(source_picker_title(title.title, episode)));
    const bool downloads = require_service(*capabilities, capability_downloads()).has_value();
    app_.set_root("sourcesCanDownload", downloads && !non_title);
    write_source_rows({});
    app_.set_root("sourcePickerMessage", QString());
    app_.set_root("sourcePickerOpen", opening.visible_now);
    if (!opening.notice.empty())
        playback.finding_notice = app_.show_progress_notice(QString::fromStdString(opening.notice));

    SourcePickerState picker;
    picker.opening = ++playback.openings;
    picker.title = title;
    picker.episode = episode;
    picker.start = start;
    playback.picker = std::move(picker);

    auto sources = require_service(*capabilities, capability_sources());
    auto subtitles = require_service(*capabilities, capability_subtitles());
    auto preferences = require_service(*capabilities, capability_preferences());
    if (!sources) app_.set_root("sourcePickerMessage", utf8_text(kNoSourcesModuleText));
    app_.set_root("sourcesLoading", sources.has_value());
    if (!preferences) playback.picker->settings_known = true; // nothing to read: the defaults

    SourceListAsk ask;
    ask.opening = playback.picker->opening;
    ask.manual = manual;
    ask.non_title = non_title;
    ask.may_show = opening.answer_may_show;

    // The settings reach the UI thread the moment they are read, ahead of the streams.
    QPointer<PlayScreen> self(this);
    const std::uint64_t opened = ask.opening;
    std::function<void(PlaybackPreferences)> tell = [self, opened](PlaybackPreferences read) {
        auto step = [self, opened, read = std::move(read)]() mutable {
            if (self && self->app_.ui_ready()) self->playback_settings_read(opened, std::move(read));
        };
        post_queued(self.data(), std::move(step));
    };
    auto work = ask_source_list(sources ? std::move(*sources) : nullptr, subtitles ? std::move(*subtitles) : nullptr,
                                preferences ? std::move(*preferences) : nullptr, app_.host().current_session(), title,
                                episode, std::move(tell));
    app_.run_ui_task_outcome<SourceListReply>(std::move(work), playback.picker_reads,
                                         [self, ask](TaskOutcome<SourceListReply> outcome) {
                                             if (self) self->apply_source_list(ask, std::move(outcome));
                                         });
}

void PlayScreen::end_finding_notice() {
    if (const std::uint64_t shown = std::exchange(state_.finding_notice, 0)) app_.end_notice(shown);
}

void PlayScreen::write_source_rows(std::vector<SourceRowData> rows) {
    PlaybackState& playback = state_;
    if (!playback.source_rows) {
        playback.source_rows = new SourceRowModel(this);
        app_.set_root("sourceRows", QVariant::fromValue<QObject*>(playback.source_rows.data()));
    }
    playback.source_rows->set_rows(std::move(rows));
}

void PlayScreen::playback_settings_read(std::uint64_t opening, PlaybackPreferences read) {
    PlaybackState& playback = state_;
    if (playback.picker && playback.picker->opening == opening) {
        playback.picker->settings = read.settings;
        playback.picker->settings_known = true;
    }
    if (playback.waiting && playback.waiting->first.opening == opening) {
        auto [picker, choice] = std::move(*std::exchange(playback.waiting, std::nullopt));
        picker.settings = std::move(read.settings);
        picker.settings_known = true;
        play_from_picker(std::move(picker), std::move(choice));
    }
}

void PlayScreen::apply_source_list(const SourceListAsk& ask, TaskOutcome<SourceListReply> outcome) {
    if (!app_.ui_ready()) return;
    PlaybackState& playback = state_;
    // A stream chosen before the settings were read plays now, with whatever could be read.
    if (playback.waiting && playback.waiting->first.opening == ask.opening)
        playback_settings_read(ask.opening, outcome ? outcome->preferences : playback_preferences(false, {}));

    const bool current = playback.picker && playback.picker->opening == ask.opening;
    if (!current) return; // closed or replaced since: no rows, no message, no stream
    // The search is over, whatever it found: the first source plays, the picker shows, or it
    // says what went wrong.
    end_finding_notice();
    if (!outcome) {
        app_.set_root("sourcesLoading", false);
        app_.show_notice(QString::fromUtf8(kTaskFailedText) + QString::fromStdString(outcome.error().text));
        return;
    }
    SourceListReply& reply = *outcome;
    app_.set_root("sourcesLoading", false);

    StreamsAnswer answer = StreamsAnswer::NoService;
    std::string failure;
    RankedSources ranked;
    if (reply.streams) {
        if (reply.streams->is_ready()) {
            answer = StreamsAnswer::List;
            ranked = std::move(reply.streams->value());
        } else if (reply.streams->is_failed()) {
            answer = StreamsAnswer::Failed;
            failure = reply.streams->error().message;
        } else {
            answer = StreamsAnswer::Nothing;
        }
    }
    const std::string before = app_.root_value("sourcePickerMessage").toString().toStdString();
    app_.set_root("sourcePickerMessage", QString::fromStdString(source_answer_message(
                                        answer, failure, before, ranked.entries.size(), reply.subtitles.size())));
    write_source_rows(source_rows(ranked));

    SourcePickerState& picker = *playback.picker;
    picker.sources = std::move(ranked.entries);
    picker.subtitles = std::move(reply.subtitles);
    picker.settings = reply.preferences.settings;
    picker.settings_known = true;

    SourceListAnswer step_input;
    step_input.for_open_picker = true;
    step_input.manual = ask.manual;
    step_input.non_title = ask.non_title;
    step_input.may_show = ask.may_show;
    step_input.autoplay = reply.preferences.autoplay;
    step_input.sources = picker.sources.size();
    switch (source_list_step(step_input)) {
    case SourceListStep::Drop:
    case SourceListStep::Nothing: return;
    case SourceListStep::PlayFirst: play_source(0); return;
    case SourceListStep::ShowPicker: app_.set_root("sourcePickerOpen", true); return;
    }
}

// ---------------------------------------------------------------- the picker's actions

void PlayScreen::play_source(int row) {
    PlaybackState& playback = state_;
    if (row < 0 || !playback.picker || static_cast<std::size_t>(row) >= playback.picker->sources.size()) return;
    const SourceEntry source = playback.picker->sources[static_cast<std::size_t>(row)];
    // The choice is remembered, so that the next ranking favours sources like it.
    if (auto sources = require_service(*app_.host().capabilities(), capability_sources())) {
        app_.run_ui_task<bool>(remember_choice(std::move(*sources), app_.host().current_session(), playback.picker->title, source),
                          [](bool) {});
    }
    StreamChoice choice;
    choice.url = source.url;
    choice.subtitles = playback.picker->subtitles;
    choice.origin = source_origin(source);
    play_choice(std::move(choice));
}

void PlayScreen::play_link(const QString& text) {
    std::optional<std::string> link = web_link(text.toStdString());
    if (!link) {
        app_.show_notice(utf8_text(kLinkRefusedText));
        return;
    }
    StreamChoice choice;
    choice.url = std::move(*link);
    play_choice(std::move(choice));
}

// "Open file…": the file chooser over the picker, which stays open beneath it.
void PlayScreen::open_local_file() {
    if (!app_.ui_ready() || !state_.picker) return; // a file plays only while its picker is open
    open_file_chooser();
}

void PlayScreen::play_local_file(const QString& file_url) {
    const QUrl url(file_url);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (path.isEmpty()) {
        kLog.warning("a chosen file that is not a local file was not played");
        return;
    }
    StreamChoice choice;
    choice.url = path.toStdString();
    choice.origin = PlayOrigin::Household;
    choice.as_itself = true;
    play_choice(std::move(choice));
}

void PlayScreen::start_download(int row) {
    PlaybackState& playback = state_;
    if (row < 0 || !playback.picker || static_cast<std::size_t>(row) >= playback.picker->sources.size()) return;
    auto downloads = require_service(*app_.host().capabilities(), capability_downloads());
    if (!downloads) return;
    const SourcePickerState& picker = *playback.picker;
    QPointer<PlayScreen> self(this);
    app_.run_ui_task<ServiceResult<std::string>>(
        ask_download(std::move(*downloads), app_.host().current_session(), picker.title, picker.episode,
                     picker.sources[static_cast<std::size_t>(row)]),
        [self](ServiceResult<std::string> started) {
            if (!self) return;
            self->app_.show_notice(QString::fromStdString(started ? *started : started.error().message));
        });
}

void PlayScreen::close_source_picker() {
    PlaybackState& playback = state_;
    end_finding_notice();
    // A stream already chosen (and waiting for the settings) keeps its reads.
    if (playback.picker) {
        playback.picker.reset();
        playback.picker_reads.cancel();
        playback.picker_reads = CancelSource();
    }
    app_.set_root("sourcesLoading", false);
    app_.set_root("sourcePickerOpen", false);
}

} // namespace nortavine::desktop
