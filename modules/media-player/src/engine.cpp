#include "engine.hpp"

#include "log_text.hpp"
#include "trailer.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/log/log.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::media_player {
namespace {

constexpr log::Logger kLog("media-player");

// How long a file waits for the window's video surface before it loads without one.
constexpr auto kSurfaceWait = std::chrono::milliseconds(1500);

enum Observed : std::uint64_t {
    kTimePos = 1,
    kDuration,
    kPause,
    kEofReached,
    kPausedForCache,
    kTrackList,
    kVolume,
};

std::string error_sentence(int error) {
    switch (error) {
    case MPV_ERROR_LOADING_FAILED: return "This video couldn't be opened.";
    case MPV_ERROR_UNKNOWN_FORMAT: return "This video's format isn't supported.";
    case MPV_ERROR_NOTHING_TO_PLAY: return "There is nothing to play at this address.";
    case MPV_ERROR_AO_INIT_FAILED: return "The sound device couldn't be opened.";
    case MPV_ERROR_VO_INIT_FAILED: return "The video couldn't be shown.";
    default: return "Playback stopped because of an error.";
    }
}

std::optional<std::string_view> node_text(const mpv_node& node) {
    if (node.format != MPV_FORMAT_STRING || !node.u.string) return std::nullopt;
    return std::string_view(node.u.string);
}

std::vector<TrackInfo> parse_track_list(const mpv_node& list) {
    std::vector<TrackInfo> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY || !list.u.list) return tracks;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list) continue;
        TrackInfo track;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const std::string_view key = entry.u.list->keys[k];
            const mpv_node& value = entry.u.list->values[k];
            if (key == "id" && value.format == MPV_FORMAT_INT64) track.id = value.u.int64;
            else if (key == "type") track.type = std::string(node_text(value).value_or(""));
            else if (key == "title") track.title = std::string(node_text(value).value_or(""));
            else if (key == "lang") track.lang = std::string(node_text(value).value_or(""));
            else if (key == "selected" && value.format == MPV_FORMAT_FLAG) track.selected = value.u.flag != 0;
            else if (key == "external" && value.format == MPV_FORMAT_FLAG) track.external = value.u.flag != 0;
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::string number_text(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

constexpr const char* kRefused = "This address can't be played.";

// The certificate authorities https playback trusts: the option's file, else the system's
// bundle where this distribution keeps it; empty leaves the choice to libmpv's TLS library.
std::string certificate_authorities(const MediaPlayerOptions& options) {
    if (options.certificate_authorities) return options.certificate_authorities->string();
    static constexpr std::array<const char*, 6> kBundles{
        "/etc/ssl/certs/ca-certificates.crt",                // Debian, Ubuntu, Arch, Gentoo
        "/etc/pki/tls/certs/ca-bundle.crt",                  // Fedora, RHEL
        "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem", // newer Fedora, RHEL
        "/etc/ssl/ca-bundle.pem",                            // openSUSE
        "/etc/ssl/cert.pem",                                 // Alpine, Void
        "/etc/pki/tls/cacert.pem",                           // OpenELEC
    };
    for (const char* bundle : kBundles) {
        std::error_code error;
        if (std::filesystem::is_regular_file(bundle, error)) return bundle;
    }
    return {};
}

// The parts of a resolved address that may carry a credential (the user and password before the
// host, path segments, query values), to be kept out of the log.
std::vector<std::string> secret_parts(std::string_view address) {
    std::vector<std::string> parts;
    const auto mark = address.find("://");
    if (mark == std::string_view::npos) return parts;
    std::string_view rest = address.substr(mark + 3);
    const auto path = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, path);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) parts.emplace_back(authority.substr(0, at));
    if (path == std::string_view::npos) return parts;
    rest.remove_prefix(path);
    parts.emplace_back(rest);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && std::string_view("/?#&=;").find(rest[i]) == std::string_view::npos) continue;
        if (i > start) parts.emplace_back(rest.substr(start, i - start));
        start = i + 1;
    }
    std::erase_if(parts, [](const std::string& part) { return part.size() < 4; }); // too common to hide
    return parts;
}

bool is_reference(std::string_view address) { return address_access_name(address).has_value(); }

// Commands that set something of the player rather than of the file that plays: they hold for
// the next file too.
bool is_setting(const PlayerCommand& command) {
    using namespace player_command;
    return std::holds_alternative<SetVolume>(command) || std::holds_alternative<SetNightMode>(command) ||
           std::holds_alternative<SetVideoArea>(command) || std::holds_alternative<SetSubtitleLift>(command);
}

// Commands that may merge with queued ones: seeks and settings.
bool merges(const PlayerCommand& command) {
    using namespace player_command;
    return std::holds_alternative<SeekRelative>(command) || std::holds_alternative<SeekAbsolute>(command) ||
           is_setting(command);
}

// Folds `next` into the queued `queued` when both move the same thing: seeks add up (an
// absolute one replaces what came before it), a setting replaces the same setting before it.
bool merge_into(PlayerCommand& queued, const PlayerCommand& next) {
    using namespace player_command;
    if (is_setting(next) || is_setting(queued)) {
        if (queued.index() != next.index()) return false;
        queued = next;
        return true;
    }
    if (const auto* absolute = std::get_if<SeekAbsolute>(&next)) {
        queued = *absolute;
        return true;
    }
    const double step = std::get<SeekRelative>(next).seconds;
    if (auto* relative = std::get_if<SeekRelative>(&queued)) relative->seconds += step;
    else std::get<SeekAbsolute>(queued).seconds += step;
    return true;
}

} // namespace

std::expected<std::unique_ptr<Engine>, std::string>
Engine::start(std::shared_ptr<const MpvLibrary> library, MediaPlayerOptions options, std::shared_ptr<EventBus> bus,
              std::shared_ptr<AddressResolver> resolver) {
    const MpvLibrary& mpv = *library;
    mpv_handle* handle = mpv.mpv_create();
    if (!handle) return std::unexpected(std::string("libmpv could not create a player"));

    struct Setting {
        const char* name;
        std::string value;
        bool required;
    };
    // Stream addresses come from outside: no configuration files, scripts, downloader or key
    // bindings of mpv's own, and no playlist from the network that could point anywhere (an
    // entry of a playlist read from the network may be a network address, never a local file).
    // https checks the server's certificate: an impostor must not receive a play address with
    // its credential.
    const std::string authorities = certificate_authorities(options);
    const Setting settings[] = {
        {"tls-verify", "yes", true},
        {"tls-ca-file", authorities, true},
        {"config", "no", true},
        {"load-scripts", "no", true},
        {"ytdl", "no", true},
        {"input-default-bindings", "no", true},
        {"input-vo-keyboard", "no", true},
        {"load-unsafe-playlists", "no", true},
        {"osc", "no", false},
        {"load-stats-overlay", "no", false},
        {"load-osd-console", "no", false},
        {"load-auto-profiles", "no", false},
        {"terminal", "no", true},
        {"osd-level", "0", true},
        {"idle", "yes", true},
        {"keep-open", "yes", true},
        {"network-timeout", "30", false},
        // Frames are shown when due, not drawn ahead and waited for inside the window's drawing.
        {"video-timing-offset", "0", false},
        {"vo", options.video_output, true},
        {"hwdec", options.hardware_decoding, false},
        {"ao", options.audio_output, false},
        // Without a sound device the file plays on as if muted, its audio track still the one in
        // use (libmpv would drop the track, and the Audio menu would mark none as playing).
        {"audio-fallback-to-null", "yes", false},
    };
    for (const Setting& setting : settings) {
        if (setting.value.empty()) continue;
        const int result = mpv.mpv_set_option_string(handle, setting.name, setting.value.c_str());
        if (result < 0 && setting.required) {
            std::string error = std::string("libmpv refused the option ") + setting.name + ": " +
                                mpv.mpv_error_string(result);
            mpv.mpv_terminate_destroy(handle);
            return std::unexpected(std::move(error));
        }
    }
    if (const int result = mpv.mpv_initialize(handle); result < 0) {
        std::string error = std::string("libmpv could not start: ") + mpv.mpv_error_string(result);
        mpv.mpv_terminate_destroy(handle);
        return std::unexpected(std::move(error));
    }
    // libmpv's warnings are mostly probing noise (hardware decoders the machine lacks); its
    // errors say why something did not play.
    mpv.mpv_request_log_messages(handle, "error");
    mpv.mpv_observe_property(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv.mpv_observe_property(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv.mpv_observe_property(handle, kPause, "pause", MPV_FORMAT_FLAG);
    mpv.mpv_observe_property(handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv.mpv_observe_property(handle, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv.mpv_observe_property(handle, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv.mpv_observe_property(handle, kVolume, "volume", MPV_FORMAT_DOUBLE);

    std::unique_ptr<Engine> engine(
        new Engine(std::move(library), std::move(options), std::move(bus), std::move(resolver), handle));
    engine->thread_ = std::thread([raw = engine.get()] { raw->run(); });
    return engine;
}

Engine::Engine(std::shared_ptr<const MpvLibrary> library, MediaPlayerOptions options, std::shared_ptr<EventBus> bus,
               std::shared_ptr<AddressResolver> resolver, mpv_handle* mpv)
    : library_(std::move(library)), options_(std::move(options)), bus_(std::move(bus)), resolver_(std::move(resolver)),
      mpv_(mpv) {
    mailbox_->engine = this;
    // Only the player thread ever calls into the handle's event queue: everyone else wakes it
    // through wake(), so nothing outside that thread touches the handle while it is destroyed.
    listen_for_events(*library_, mpv_, this);
}

// libmpv locks and unlocks the handle's own mutex inside this call and ends it with a tail call
// of the unlock, so a ThreadSanitizer build, which does not see into libmpv, takes the unlock for
// this function's: the call stands alone here so that its suppression names nothing else.
[[gnu::noinline]] void Engine::listen_for_events(const MpvLibrary& mpv, mpv_handle* handle, Engine* engine) {
    mpv.mpv_set_wakeup_callback(handle, &Engine::on_mpv_wakeup, engine);
}

Engine::~Engine() {
    shut_down();
    // libmpv may still call on_mpv_wakeup until the handle is gone; what it touches lives until
    // the members go, after this.
    library_->mpv_terminate_destroy(mpv_);
}

void Engine::on_mpv_wakeup(void* data) { static_cast<Engine*>(data)->wake(); }

void Engine::wake() {
    {
        std::lock_guard lock(wake_mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void Engine::shut_down() {
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->engine = nullptr;
    }
    {
        std::lock_guard lock(queue_mutex_);
        if (quitting_) return;
        quitting_ = true;
    }
    running_ = false;
    wake();
    if (thread_.joinable()) thread_.join();
}

// ---------------------------------------------------------------- callers' side

std::expected<void, std::string> Engine::play(IdentityState identity, PlayRequest request) {
    if (!running_) return std::unexpected(std::string("Playback isn't available."));
    if (request.url.empty()) return std::unexpected(std::string("There is no address to play."));
    bool playable = is_playable_address(request.url, request.origin);
    if (playable && is_local_address(request.url)) playable = is_openable_local_file(*local_path_of(request.url));
    if (!playable) {
        kLog.warning("refused to play {}", loggable_address(request.url));
        return std::unexpected(std::string(kRefused));
    }
    // External subtitles come from the network only.
    std::erase_if(request.subtitles, [](const SubtitleEntry& entry) {
        return !is_http_address(entry.url) &&
               !(is_reference(entry.url) && is_playable_address(entry.url, PlayOrigin::Outside));
    });
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(snapshot_mutex_);
        generation = ++requested_generation_;
        // The volume and night mode carry over from the last snapshot: their live values belong
        // to the player thread.
        PlayerStatus next;
        next.state = PlayerState::Loading;
        next.title = request.title.title;
        next.night_mode = snapshot_.night_mode;
        next.volume = snapshot_.volume;
        snapshot_ = std::move(next);
        audio_tracks_.clear();
        subtitle_tracks_.clear();
    }
    state_changed();
    post_play(PlayMessage{generation, std::move(identity), std::move(request)});
    return {};
}

void Engine::command(PlayerCommand command) {
    if (!running_) return;
    post_command(std::move(command));
}

void Engine::set_state_watch(std::function<void()> changed) {
    std::lock_guard lock(watch_mutex_);
    state_watch_ = std::move(changed);
}

void Engine::state_changed() {
    std::lock_guard lock(watch_mutex_);
    if (state_watch_) state_watch_();
}

PlayerStatus Engine::status() const {
    std::lock_guard lock(snapshot_mutex_);
    return snapshot_;
}

Engine::RequestProgress Engine::latest_request() const {
    std::lock_guard lock(snapshot_mutex_);
    return {requested_generation_, snapshot_.state == PlayerState::Loading,
            started_generation_ == requested_generation_ ? started_at_us_ : 0};
}

std::vector<TrackEntry> Engine::tracks(bool subtitles) const {
    std::lock_guard lock(snapshot_mutex_);
    return subtitles ? subtitle_tracks_ : audio_tracks_;
}

void Engine::surface_attached() {
    surface_present_ = true;
    post(SurfaceMessage{true});
}

void Engine::surface_detaching() {
    surface_present_ = false;
    // Without a renderer libmpv's video output fails, and a file that has no sound then ends in
    // an error: the video is switched off first, so the file plays on without a picture. This
    // runs on the rendering thread, which must never wait for libmpv's core: the request is
    // queued, ahead of the one that freeing the renderer makes.
    const char* off = "no";
    library_->mpv_set_property_async(mpv_, 0, "vid", MPV_FORMAT_STRING, &off);
    post(SurfaceMessage{false});
}

void Engine::post(Message message) {
    {
        std::lock_guard lock(queue_mutex_);
        if (quitting_) return;
        queue_.push_back(std::move(message));
    }
    wake();
}

void Engine::post_play(PlayMessage message) {
    {
        std::lock_guard lock(queue_mutex_);
        if (quitting_) return;
        // A newer request makes what was queued for the file before it moot: its commands (the
        // player's settings stay) and any older request that has not started yet.
        for (const Message& queued : queue_)
            if (const auto* play = std::get_if<PlayMessage>(&queued); play && play->generation > message.generation)
                return;
        // Of the settings, the last of each kind is the one that holds.
        std::array<bool, std::variant_size_v<PlayerCommand>> later{};
        for (auto queued = queue_.rbegin(); queued != queue_.rend(); ++queued) {
            auto* command = std::get_if<PlayerCommand>(&*queued);
            if (!command || !is_setting(*command)) continue;
            if (later[command->index()]) *command = player_command::Stop{}; // erased just below
            later[command->index()] = true;
        }
        std::erase_if(queue_, [](const Message& queued) {
            const auto* command = std::get_if<PlayerCommand>(&queued);
            return (command && !is_setting(*command)) || std::holds_alternative<PlayMessage>(queued);
        });
        queue_.push_back(std::move(message));
    }
    wake();
}

void Engine::post_command(PlayerCommand command) {
    using namespace player_command;
    if (const auto* seek = std::get_if<SeekRelative>(&command); seek && !std::isfinite(seek->seconds)) return;
    if (const auto* seek = std::get_if<SeekAbsolute>(&command); seek && !std::isfinite(seek->seconds)) return;
    {
        std::lock_guard lock(queue_mutex_);
        if (quitting_) return;
        // Repeated seeks and settings fold into the ones still queued, so a held key or a fast
        // wheel costs one command, not hundreds. Seeks and settings do not affect each other, so
        // the fold looks past any of them.
        bool merged = false;
        if (merges(command)) {
            for (auto queued = queue_.rbegin(); queued != queue_.rend() && !merged; ++queued) {
                auto* earlier = std::get_if<PlayerCommand>(&*queued);
                if (!earlier || !merges(*earlier)) break;
                merged = merge_into(*earlier, command);
            }
        }
        if (!merged) queue_.push_back(std::move(command));
    }
    wake();
}

// ---------------------------------------------------------------- the player thread

void Engine::run() {
    pthread_setname_np(pthread_self(), "media-player");
    const auto tick = std::max(options_.tick, std::chrono::milliseconds(1));
    auto next_tick = std::chrono::steady_clock::now() + tick;
    unsigned ticks = 0;
    // Messages are taken one at a time, so that a new request queued meanwhile drops the
    // commands still waiting for the file it replaces; libmpv's events are read in between.
    constexpr int kMessagesPerRound = 64;
    for (;;) {
        bool quitting = false;
        bool more = false;
        for (int taken = 0; taken < kMessagesPerRound; ++taken) {
            std::optional<Message> message;
            {
                std::lock_guard lock(queue_mutex_);
                quitting = quitting_;
                if (quitting || queue_.empty()) break;
                message.emplace(std::move(queue_.front()));
                queue_.pop_front();
                more = !queue_.empty();
            }
            std::visit([this](auto& m) { handle(m); }, *message);
        }
        if (quitting) break;

        auto now = std::chrono::steady_clock::now();
        // With nothing to report the tick has nothing to do: the wait is ended only by a message
        // (each one wakes this thread) or libmpv's word that it has events.
        constexpr auto kNever = std::chrono::steady_clock::time_point::max();
        const bool ticking = reporter_.active();
        if (!ticking) next_tick = now + tick;
        auto until = ticking ? next_tick : kNever;
        if (waiting_load_) until = std::min(until, waiting_deadline_);
        {
            std::unique_lock lock(wake_mutex_);
            if (!more) {
                if (until == kNever) wake_.wait(lock, [this] { return woken_; });
                else wake_.wait_until(lock, until, [this] { return woken_; });
            }
            woken_ = false;
        }
        // One wake-up can stand for many events: the queue is read until it is empty.
        for (mpv_event* event = library_->mpv_wait_event(mpv_, 0); event->event_id != MPV_EVENT_NONE;
             event = library_->mpv_wait_event(mpv_, 0))
            handle_event(*event);

        now = std::chrono::steady_clock::now();
        if (waiting_load_ && now >= waiting_deadline_) {
            kLog.warning("no video surface appeared; playing without one");
            load_now();
        }
        if (now >= next_tick) {
            if (++ticks % 10 == 0) report(false);
            next_tick += tick;
            if (next_tick < now) next_tick = now + tick;
        }
    }
    // Leaving: the last position of what played is kept, then playback stops.
    report(false);
    reporter_.end();
    stop_trailer_lookup();
    run_command({"stop"});
}

void Engine::handle(PlayMessage& message) {
    if (message.generation < generation_) return; // overtaken by a newer request
    report(false); // the item that played until now
    stop_trailer_lookup();
    generation_ = message.generation;
    reporter_.begin(message.identity, message.request.title, message.request.episode);
    request_ = std::move(message.request);
    subtitles_.clear();
    for (const SubtitleEntry& entry : request_->subtitles)
        subtitles_.push_back({entry.url, entry.label, entry.lang,
                              request_->subtitle_choice && *request_->subtitle_choice == entry.url});
    secrets_.clear();
    followed_playlist_ = false;
    contained_ = false;
    waiting_load_.reset();
    error_.reset();
    have_item_ = true;
    loading_ = true;
    end_reached_ = false;
    position_.reset();
    duration_.reset();
    paused_ = false;
    buffering_ = false;
    current_entry_ = 0;

    if (!resolver_) {
        // Nothing here resolves references (the player runs without a host).
        std::erase_if(subtitles_, [](const Subtitle& s) { return is_reference(s.url); });
        if (is_reference(request_->url)) {
            fail(kNoAddressAccess);
            return;
        }
    }
    const bool references = is_reference(request_->url) ||
                            std::ranges::any_of(subtitles_, [](const Subtitle& s) { return is_reference(s.url); });
    if (references) {
        run_command({"stop"}); // what played before does not go on meanwhile
        // The module that handed out a reference adds its credential now, on the runtime.
        std::vector<std::string> addresses{request_->url};
        for (const Subtitle& subtitle : subtitles_) addresses.push_back(subtitle.url);
        resolver_->resolve(std::move(message.identity), std::move(addresses),
                           [mailbox = mailbox_, generation = generation_](AddressResolver::Results results) {
                               std::lock_guard lock(mailbox->mutex);
                               if (mailbox->engine)
                                   mailbox->engine->post(ResolvedMessage{generation, std::move(results)});
                           });
        refresh_state();
        return;
    }
    if (auto video_id = youtube_video_id(request_->url)) {
        run_command({"stop"}); // what played before does not go on meanwhile
        if (!trailer_tool_found(options_.trailer_tool)) {
            kLog.warning("trailer lookup failed: yt-dlp is not installed");
            fail(std::string(kTrailerToolMissing));
            return;
        }
        // A trailer page: its stream addresses come from the outside tool, off this thread.
        const std::uint64_t generation = generation_;
        trailer_lookup_ = std::jthread([this, generation, address = request_->url](std::stop_token stop) {
            auto streams = resolve_trailer(address, options_.trailer_tool, options_.trailer_timeout, stop);
            if (stop.stop_requested()) return;
            TrailerMessage found{generation, std::unexpected(std::string())};
            if (streams) found.streams = std::pair(std::move(streams->video), std::move(streams->audio));
            else found.streams = std::unexpected(std::move(streams.error()));
            post(std::move(found));
        });
        refresh_state();
        return;
    }
    load(request_->url, std::nullopt);
}

void Engine::handle(ResolvedMessage& message) {
    if (message.generation != generation_ || !request_ || message.addresses.empty()) return;
    auto& file = message.addresses.front();
    if (!file) {
        kLog.warning("the address of \"{}\" could not be resolved", loggable_text(request_->title.title));
        fail(std::move(file.error()));
        return;
    }
    // What a module hands back is used for this one request: never logged, shown or kept
    // beyond it, and never a local file, except the file of a finished download, which its
    // module answers for a download's reference alone.
    if (is_download_reference(request_->url)) {
        if (!is_openable_download_file(*file)) {
            kLog.warning("the file given for the download \"{}\" can't be played", loggable_text(request_->title.title));
            fail(kRefused);
            return;
        }
        contained_ = true;
    } else if (!is_playable_address(*file, PlayOrigin::Outside) || is_reference(*file)) {
        kLog.warning("the address resolved for \"{}\" can't be played", loggable_text(request_->title.title));
        fail(kRefused);
        return;
    }
    for (std::size_t i = 1; i < message.addresses.size(); ++i)
        if (message.addresses[i]) std::ranges::move(secret_parts(*message.addresses[i]), std::back_inserter(secrets_));
    std::ranges::move(secret_parts(*file), std::back_inserter(secrets_));
    std::ranges::sort(secrets_, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::vector<Subtitle> kept;
    for (std::size_t i = 0; i < subtitles_.size() && i + 1 < message.addresses.size(); ++i) {
        auto& resolved = message.addresses[i + 1];
        if (!resolved || !is_http_address(*resolved)) {
            kLog.warning("an external subtitle of \"{}\" could not be resolved", loggable_text(request_->title.title));
            continue;
        }
        subtitles_[i].url = std::move(*resolved);
        kept.push_back(std::move(subtitles_[i]));
    }
    subtitles_ = std::move(kept);
    load(std::move(*file), std::nullopt);
}

void Engine::handle(TrailerMessage& message) {
    if (message.generation != generation_ || !request_) return;
    if (!message.streams) {
        kLog.warning("trailer lookup failed: {}", message.streams.error());
        fail("The trailer couldn't be played.");
        return;
    }
    auto& [video, audio] = *message.streams;
    if (!is_http_address(video) || (audio && !is_http_address(*audio))) {
        kLog.warning("the trailer lookup gave an address that can't be played");
        fail("The trailer couldn't be played.");
        return;
    }
    load(std::move(video), std::move(audio));
}

void Engine::handle(SurfaceMessage& message) {
    if (!message.attached) return;
    if (waiting_load_) {
        load_now();
        return;
    }
    // The picture of the file that played on while the surface was away comes back (the player
    // never chooses among video tracks: libmpv's own choice stands).
    if (have_item_ && !error_) set_property("vid", "auto", true);
}

void Engine::load(std::string url, std::optional<std::string> audio) {
    waiting_load_ = std::pair(std::move(url), std::move(audio));
    waited_again_ = false;
    // Video drawn through the window waits a moment for the window's surface: a file opened
    // before it would play without a picture.
    if (options_.video_output == "libmpv" && !surface_present_) {
        waiting_deadline_ = std::chrono::steady_clock::now() + kSurfaceWait;
        run_command({"stop"}); // what played before does not go on meanwhile
        refresh_state();
        return;
    }
    load_now();
}

void Engine::load_now() {
    if (!waiting_load_ || !request_) return;
    auto [url, audio] = std::move(*waiting_load_);
    waiting_load_.reset();
    loaded_ = std::pair(url, audio);
    loaded_with_surface_ = surface_present_;
    for (const MpvOption& option : options_for(request_->settings)) set_property(option.name.c_str(), option.value, option.optional);
    // libmpv keeps these from one file to the next: each request starts playing, at its own
    // position, with its picture.
    set_property("pause", "no");
    const std::optional<double> start = request_->start_seconds;
    if (!(start && std::isfinite(*start) && *start > 0 && set_property("start", number_text(*start))))
        set_property("start", "none");
    set_property("vid", "auto", true); // switched off while a surface was away
    url = with_lower_case_scheme(std::move(url));
    if (audio) audio = with_lower_case_scheme(std::move(*audio));
    // A split trailer: its sound is a second file played beside the picture.
    mpv_node audio_file{};
    mpv_node_list audio_list{};
    char* audio_text = audio ? audio->data() : nullptr;
    audio_file.format = MPV_FORMAT_STRING;
    audio_file.u.string = audio_text;
    audio_list.num = audio ? 1 : 0;
    audio_list.values = audio ? &audio_file : nullptr;
    mpv_node files{};
    files.format = MPV_FORMAT_NODE_ARRAY;
    files.u.list = &audio_list;
    library_->mpv_set_property(mpv_, "audio-files", MPV_FORMAT_NODE, &files);

    // The file's own options hold for this load alone (a finished download's: see
    // download_load_options).
    std::vector<std::pair<std::string, std::string>> file_options;
    if (contained_) file_options = download_load_options();
    std::vector<char*> option_names;
    std::vector<mpv_node> option_values;
    for (auto& [name, value] : file_options) {
        option_names.push_back(name.data());
        mpv_node text{};
        text.format = MPV_FORMAT_STRING;
        text.u.string = value.data();
        option_values.push_back(text);
    }
    mpv_node_list options_list{};
    options_list.num = static_cast<int>(file_options.size());
    options_list.keys = option_names.data();
    options_list.values = option_values.data();
    std::array<char*, 4> keys{const_cast<char*>("name"), const_cast<char*>("url"), const_cast<char*>("flags"),
                              const_cast<char*>("options")};
    std::array<mpv_node, 4> values{};
    values[0].format = values[1].format = values[2].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char*>("loadfile");
    values[1].u.string = url.data();
    values[2].u.string = const_cast<char*>("replace");
    values[3].format = MPV_FORMAT_NODE_MAP;
    values[3].u.list = &options_list;
    mpv_node_list arguments{};
    arguments.num = static_cast<int>(keys.size());
    arguments.keys = keys.data();
    arguments.values = values.data();
    mpv_node command{};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &arguments;
    opened_ = false;
    mpv_node reply{};
    const int result = library_->mpv_command_node(mpv_, &command, &reply);
    if (result < 0) {
        kLog.warning("could not load a file: {}", library_->mpv_error_string(result));
        fail("This video couldn't be opened.");
        return;
    }
    current_entry_ = -1; // an entry whose id libmpv did not give: the next file started
    if (reply.format == MPV_FORMAT_NODE_MAP && reply.u.list) {
        for (int i = 0; i < reply.u.list->num; ++i)
            if (std::string_view(reply.u.list->keys[i]) == "playlist_entry_id" &&
                reply.u.list->values[i].format == MPV_FORMAT_INT64)
                current_entry_ = reply.u.list->values[i].u.int64;
    }
    library_->mpv_free_node_contents(&reply);
    // A file that was left at its end pauses itself there (keep-open), which can happen between
    // the setting above and the load: the new file must not start paused because of it.
    set_property("pause", "no");
    refresh_state();
}

void Engine::fail(std::string message) {
    report(false);
    reporter_.end();
    error_ = std::move(message);
    loading_ = false;
    current_entry_ = 0;
    run_command({"stop"});
    refresh_state();
}

void Engine::handle(PlayerCommand& command) {
    report(false);
    using namespace player_command;
    std::visit(
        [this](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, TogglePause>) run_command({"cycle", "pause"});
            else if constexpr (std::is_same_v<C, SetPaused>) set_property("pause", c.paused ? "yes" : "no");
            else if constexpr (std::is_same_v<C, SeekRelative>) {
                if (!std::isfinite(c.seconds)) return;
                if (const auto last = position_ ? end_seek_target(*position_ + c.seconds, duration_) : std::nullopt)
                    seek_to_end(*last);
                else
                    run_command({"seek", number_text(c.seconds).c_str(), "relative"});
            } else if constexpr (std::is_same_v<C, SeekAbsolute>) {
                if (!std::isfinite(c.seconds)) return;
                if (const auto last = end_seek_target(c.seconds, duration_))
                    seek_to_end(*last);
                else
                    run_command({"seek", number_text(std::max(0.0, c.seconds)).c_str(), "absolute"});
            } else if constexpr (std::is_same_v<C, CycleAudio>) run_command({"cycle", "audio"});
            else if constexpr (std::is_same_v<C, CycleSubtitles>) run_command({"cycle", "sub"});
            else if constexpr (std::is_same_v<C, SelectSubtitle>)
                set_property("sid", c.track ? std::to_string(*c.track) : std::string("no"));
            else if constexpr (std::is_same_v<C, SelectAudio>) set_property("aid", std::to_string(c.track));
            else if constexpr (std::is_same_v<C, SetNightMode>) {
                if (set_property("af", c.on ? std::string(kNightModeFilter) : std::string())) night_mode_ = c.on;
            } else if constexpr (std::is_same_v<C, SetVolume>) set_property("volume", std::to_string(capped_volume(c.volume)));
            else if constexpr (std::is_same_v<C, Stop>) {
                reporter_.end();
                stop_trailer_lookup();
                waiting_load_.reset();
                request_.reset();
                have_item_ = false;
                loading_ = false;
                error_.reset();
                current_entry_ = 0;
                run_command({"stop"});
            } else if constexpr (std::is_same_v<C, SetVideoArea>) {
                const VideoArea area = c.area.enabled ? c.area : VideoArea{};
                set_property("video-margin-ratio-left", number_text(area.left), true);
                set_property("video-margin-ratio-top", number_text(area.top), true);
                set_property("video-margin-ratio-right", number_text(area.right), true);
                set_property("video-margin-ratio-bottom", number_text(area.bottom), true);
            } else if constexpr (std::is_same_v<C, SetSubtitleLift>) {
                set_property("sub-pos", std::to_string(subtitle_position(c.percent)));
            }
        },
        command);
    refresh_state();
}

// A seek at or past the end goes to just before it (`last`) and plays, paused or not: the file's
// last pictures are decoded and play out, so it ends on its own last picture and says so at once.
// A file already at its end stays there: libmpv, left paused there, would go back to `last` and
// stay paused short of the end, no longer finished.
void Engine::seek_to_end(double last) {
    if (end_reached_) return;
    run_command({"seek", number_text(last).c_str(), "absolute+exact"});
    set_property("pause", "no");
}

void Engine::handle_event(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        std::string_view text = message->text ? message->text : "";
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        log_mpv_line(message->prefix ? message->prefix : "", text);
        return; // nothing to refresh

    }
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (current_entry_ == -1) current_entry_ = start->playlist_entry_id;
        started_entry_ = start->playlist_entry_id;
        if (ours()) {
            std::lock_guard lock(snapshot_mutex_);
            started_generation_ = generation_;
            started_at_us_ = std::max<std::int64_t>(library_->mpv_get_time_us(mpv_), 1);
        }
        // An entry of a playlist the request opened is the one item that plays: the entries
        // after it are dropped, so that its end is the request's end.
        if (followed_playlist_ && ours()) run_command({"playlist-clear"});
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (!ours() || !request_) break;
        opened_ = true;
        if (contained_ && !opened_as_container()) break;
        // The household's external subtitles, beside the ones inside the file.
        for (const Subtitle& subtitle : subtitles_) {
            const std::string url = with_lower_case_scheme(subtitle.url);
            run_command({"sub-add", url.c_str(), subtitle.chosen ? "select" : "auto", subtitle.label.c_str(),
                         subtitle.lang.c_str()});
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (ours()) loading_ = false;
        break;
    case MPV_EVENT_END_FILE: {
        // The end of a file that a newer load already replaced changes nothing.
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (current_entry_ == 0 || end->playlist_entry_id != current_entry_) break;
        started_entry_ = 0;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT && contained_) {
            // Never the case with the download's options; whatever it leads to is not opened.
            kLog.warning("the downloaded file of \"{}\" is a playlist; it was not played",
                         loggable_text(request_ ? request_->title.title : std::string()));
            fail(kDownloadNotPlayable);
            break;
        }
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
            // A playlist: its first entry plays in its place.
            current_entry_ = end->playlist_insert_num_entries > 0 ? end->playlist_insert_id : -1;
            followed_playlist_ = true;
            break;
        }
        if ((end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_EOF) &&
            reload_when_surface_returns()) {
            break;
        }
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            kLog.warning("playback failed: {}", library_->mpv_error_string(end->error));
            // A download's file that does not open as a media container is no video.
            if (have_item_) fail(contained_ && !opened_ ? std::string(kDownloadNotPlayable) : error_sentence(end->error));
        } else if (end->reason == MPV_END_FILE_REASON_EOF && ended_unplayed()) {
            // Nothing played: it did not play (see `ended_unplayed`).
        } else if (end->reason == MPV_END_FILE_REASON_EOF) {
            end_reached_ = true;
            report(true);
            reporter_.end();
        } else {
            report(false);
            reporter_.end();
            have_item_ = false;
        }
        loading_ = false;
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        on_property(*static_cast<const mpv_event_property*>(event.data), event.reply_userdata);
        break;
    case MPV_EVENT_SHUTDOWN:
        running_ = false;
        break;
    default: break;
    }
    refresh_state();
}

void Engine::on_property(const mpv_event_property& property, std::uint64_t which) {
    const bool present = property.format != MPV_FORMAT_NONE && property.data;
    auto number = [&]() -> std::optional<double> {
        if (!present || property.format != MPV_FORMAT_DOUBLE) return std::nullopt;
        return *static_cast<const double*>(property.data);
    };
    auto flag = [&] { return present && property.format == MPV_FORMAT_FLAG && *static_cast<const int*>(property.data); };
    // Positions of a file that is being replaced would be taken for the new one's.
    if ((which == kTimePos || which == kDuration || which == kEofReached) && !ours()) return;
    switch (which) {
    case kTimePos: position_ = number(); break;
    case kDuration: duration_ = number(); break;
    case kPause: paused_ = flag(); break;
    case kPausedForCache: buffering_ = flag(); break;
    case kVolume: volume_ = number().value_or(volume_); break;
    case kEofReached: {
        const bool reached = flag();
        if (reached && !end_reached_ && have_item_ && reload_when_surface_returns()) {
            // opened again with the surface
        } else if (reached && !end_reached_ && have_item_ && ended_unplayed()) {
            // failed: not the end
        } else if (reached && !end_reached_ && have_item_) {
            end_reached_ = true;
            report(true); // finished, once
        } else if (!reached) {
            end_reached_ = false; // sought back from the end
        }
        break;
    }
    case kTrackList: {
        std::vector<TrackEntry> audio, subtitles;
        if (present && property.format == MPV_FORMAT_NODE) {
            for (const TrackInfo& track : parse_track_list(*static_cast<const mpv_node*>(property.data))) {
                if (track.type == "audio") audio.push_back({track_label(track), track.id, track.selected});
                else if (track.type == "sub") subtitles.push_back({track_label(track), track.id, track.selected});
            }
        }
        std::lock_guard lock(snapshot_mutex_);
        audio_tracks_ = std::move(audio);
        subtitle_tracks_ = std::move(subtitles);
        break;
    }
    default: break;
    }
}

// A finished download's file, just opened, plays only as one of the containers its module saves:
// anything else stops before it plays (and before its external subtitles are added). Answers
// whether it plays.
bool Engine::opened_as_container() {
    mpv_node format{};
    std::string name;
    const int read = library_->mpv_get_property(mpv_, "file-format", MPV_FORMAT_NODE, &format);
    if (read >= 0) {
        if (const auto text = node_text(format)) name = std::string(*text);
        library_->mpv_free_node_contents(&format);
    } else if (read == MPV_ERROR_PROPERTY_UNAVAILABLE) {
        // The file was closed again before its format could be read (it ended at once: see
        // reload_when_surface_returns). Nothing of it plays; its end decides what happens.
        kLog.info("the downloaded file of \"{}\" closed before its format could be read",
                  loggable_text(request_ ? request_->title.title : std::string()));
        return false;
    }
    if (is_download_container_format(name)) return true;
    kLog.warning("the downloaded file of \"{}\" opened as {}, not as a video container; it was not played",
                 loggable_text(request_ ? request_->title.title : std::string()), loggable_text(name.empty() ? "nothing known" : name));
    fail(kDownloadNotPlayable);
    return false;
}

// libmpv reports a source it cannot read through (a file whose index sits at its end, on a server
// that cannot send parts of it) as the end of the file. A stream that ends before any of it
// played did not play: it fails with the sentence of a file that could not be opened, and is
// never counted as watched. Answers whether that was the case.
bool Engine::ended_unplayed() {
    if (position_ && *position_ > 0) return false;
    if (error_) return true;
    kLog.warning("playback failed: the stream ended before any of it played");
    fail(error_sentence(MPV_ERROR_LOADING_FAILED));
    return true;
}

// A file opened while the window's surface was there ends, early, while the surface is away (the
// view rebuilt as the file opened or played): libmpv found no output for its picture and, without
// sound, nothing to play. That is neither an error nor an end, nor a title watched to its end:
// the file waits for the surface, as a file opened before any surface does, and is opened again
// where it was when the surface is back (or without one after the same wait). A file with sound
// plays on without its picture meanwhile, so its end is its own; so is an end reached in the
// file's last second. Answers whether the file waits.
bool Engine::reload_when_surface_returns() {
    if (options_.video_output != "libmpv" || !loaded_ || !have_item_ || error_ || !request_) return false;
    const bool began = position_ && *position_ > 0;
    if (!loaded_with_surface_) {
        // Opened without a surface because the wait for one ran out (a busy machine, a window
        // still being made): libmpv had no output for the picture, and a file without sound
        // ended at once. It waits once more for the surface instead of failing, and opens at
        // once if the surface came as it ended; a file that played (with its sound) ended on
        // its own.
        if (began || waited_again_) return false;
        waited_again_ = true;
        kLog.info("the file ended at once without a video surface; opening it again when the surface is there");
    } else {
        if (surface_present_) return false;
        if (began && duration_ && *position_ >= *duration_ - 1.0) return false;
        if (began) {
            std::lock_guard lock(snapshot_mutex_);
            if (!audio_tracks_.empty()) return false;
        }
        kLog.info("the video surface went away as the file played; opening it again when the surface is back");
    }
    if (began) request_->start_seconds = *position_;
    waiting_load_ = loaded_;
    loaded_with_surface_ = false;
    waiting_deadline_ = std::chrono::steady_clock::now() + kSurfaceWait;
    current_entry_ = 0; // the ended entry's later events change nothing
    started_entry_ = 0;
    loading_ = true;
    end_reached_ = false;
    run_command({"stop"});
    if (surface_present_) load_now();
    return true;
}

void Engine::report(bool end_reached) {
    if (!reporter_.active()) return;
    auto event = reporter_.report(position_, duration_, end_reached || end_reached_);
    if (event && bus_) bus_->publish(*event);
}

void Engine::refresh_state() {
    PlayerState state = PlayerState::Idle;
    if (error_) state = PlayerState::Error;
    else if (!have_item_) state = PlayerState::Idle;
    else if (loading_ || waiting_load_ || buffering_ || !ours()) state = PlayerState::Loading;
    else if (end_reached_) state = PlayerState::Ended;
    else if (paused_) state = PlayerState::Paused;
    else state = PlayerState::Playing;

    std::unique_lock lock(snapshot_mutex_);
    snapshot_.night_mode = night_mode_;
    snapshot_.volume = capped_volume(static_cast<unsigned>(std::lround(std::clamp(volume_, 0.0, 255.0))));
    // A newer request than the one this thread has taken shows as loading until it is taken.
    if (requested_generation_ != generation_) return;
    const bool changed = snapshot_.state != state;
    snapshot_.state = state;
    snapshot_.error = error_.value_or("");
    snapshot_.title = request_ ? request_->title.title : std::string();
    snapshot_.position = position_ ? std::optional(seconds_to_duration(*position_)) : std::nullopt;
    snapshot_.duration = duration_ ? std::optional(seconds_to_duration(*duration_)) : std::nullopt;
    snapshot_.audio_label.reset();
    snapshot_.subtitle_label.reset();
    for (const TrackEntry& track : audio_tracks_)
        if (track.selected) snapshot_.audio_label = track.label;
    for (const TrackEntry& track : subtitle_tracks_)
        if (track.selected) snapshot_.subtitle_label = track.label;
    lock.unlock();
    if (changed) state_changed();
}

void Engine::stop_trailer_lookup() {
    if (!trailer_lookup_.joinable()) return;
    trailer_lookup_.request_stop();
    trailer_lookup_.join();
}

void Engine::log_mpv_line(std::string_view prefix, std::string_view text) {
    // libmpv writes the addresses it was given as they are, spaces and all: this request's are cut
    // where they end, found as the request wrote them and as libmpv got them (the scheme in lower
    // case); any other address is cut as the log cuts it.
    std::vector<std::string> given;
    if (request_) given.push_back(request_->url);
    if (loaded_) {
        given.push_back(loaded_->first);
        if (loaded_->second) given.push_back(*loaded_->second);
    }
    for (const Subtitle& subtitle : subtitles_) given.push_back(subtitle.url);
    const std::size_t as_given = given.size();
    given.reserve(2 * as_given);
    for (std::size_t i = 0; i < as_given; ++i) given.push_back(with_lower_case_scheme(given[i]));
    std::string line = without_given_addresses(std::string(prefix) + ": " + std::string(text), given);
    // A resolved address may show in libmpv's lines in pieces the log would not recognise.
    for (const std::string& secret : secrets_) {
        for (auto at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 3))
            line.replace(at, secret.size(), "…");
    }
    kLog.warning("mpv {}", loggable_text(line));
}

bool Engine::set_property(const char* name, const std::string& value, bool quiet) {
    const int result = library_->mpv_set_property_string(mpv_, name, value.c_str());
    if (result < 0 && !quiet) kLog.warning("could not set {}: {}", name, library_->mpv_error_string(result));
    return result >= 0;
}

bool Engine::run_command(std::initializer_list<const char*> args) {
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    const int result = library_->mpv_command(mpv_, argv.data());
    if (result < 0) kLog.warning("command {} failed: {}", argv[0], library_->mpv_error_string(result));
    return result >= 0;
}

} // namespace nortavine::media_player
