// Playback on the real root window (offscreen) with a real module host and fake player, sources,
// subtitles, preferences, skip segments, downloads and details: the picker's texts and rows with
// the best match, autoplay, answers for a picker closed or replaced since, a link or a file played
// before the answer, a play the player refuses, the player view's refresh with late skip
// segments, the next episode, the controls and track menus, and leaving the player; "Open file…"
// walking a household's folders in the file chooser to a file that plays as the household's own.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "frame/globals.hpp"
#include "function_module.hpp"
#include "screens/play/play_screen.hpp"
#include "testing/qt_scene.hpp"
#include "testing/test_door.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/skip_segments.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/contracts/services/subtitles.hpp"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVariantMap>


#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::player_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::FunctionModule;
using testing_support::module_of;

using scene_support::closed_door;
using scene_support::Door;

MediaRef title_of(std::string id, std::string name, MediaKind kind = MediaKind::Movie) {
    MediaRef title;
    title.id = MediaId{kind == MediaKind::Other ? MediaIdKind::Channel : MediaIdKind::Imdb, std::move(id)};
    title.title = std::move(name);
    title.kind = kind;
    return title;
}

SourceEntry source(std::string name, std::string url, std::string description = {}) {
    SourceEntry entry;
    entry.name = std::move(name);
    entry.title = std::move(description);
    entry.url = std::move(url);
    return entry;
}

// The key a title's streams are kept under: its id, and ":season:episode" for an episode.
std::string stream_key(const MediaRef& title, const std::optional<EpisodeRef>& episode) {
    if (!episode) return title.id.value;
    return title.id.value + ":" + std::to_string(episode->season) + ":" + std::to_string(episode->episode);
}

// What the player was asked and told, and a status the test sets.
class FakePlayer final : public PlayerService {
public:
    std::expected<void, std::string> play(IdentityState, PlayRequest request) override {
        std::lock_guard lock(mutex_);
        if (!refusal_.empty()) return std::unexpected(refusal_);
        plays_.push_back(std::move(request));
        status_.state = PlayerState::Loading;
        return {};
    }
    void command(PlayerCommand command) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::visit(
            [](const auto& sent) -> std::string {
                using Sent = std::decay_t<decltype(sent)>;
                namespace pc = player_command;
                if constexpr (std::is_same_v<Sent, pc::TogglePause>) return "pause";
                else if constexpr (std::is_same_v<Sent, pc::SeekRelative>) return "seek-by " + std::to_string(int(sent.seconds));
                else if constexpr (std::is_same_v<Sent, pc::SeekAbsolute>) return "seek-to " + std::to_string(int(sent.seconds));
                else if constexpr (std::is_same_v<Sent, pc::SetVolume>) return "volume " + std::to_string(int(sent.volume));
                else if constexpr (std::is_same_v<Sent, pc::SelectAudio>) return "audio " + std::to_string(sent.track);
                else if constexpr (std::is_same_v<Sent, pc::SelectSubtitle>)
                    return sent.track ? "subtitle " + std::to_string(*sent.track) : std::string("subtitle off");
                else if constexpr (std::is_same_v<Sent, pc::SetNightMode>) return sent.on ? "night on" : "night off";
                else if constexpr (std::is_same_v<Sent, pc::Stop>) return "stop";
                else if constexpr (std::is_same_v<Sent, pc::SetVideoArea>) return sent.area.enabled ? "area on" : "area off";
                else if constexpr (std::is_same_v<Sent, pc::SetSubtitleLift>) {
                    char text[32];
                    std::snprintf(text, sizeof text, "lift %.2f", sent.percent);
                    return text;
                }
                else return "other";
            },
            command));
    }
    PlayerStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::vector<TrackEntry> subtitle_tracks() const override {
        std::lock_guard lock(mutex_);
        return subtitles_;
    }
    std::vector<TrackEntry> audio_tracks() const override {
        std::lock_guard lock(mutex_);
        return audio_;
    }

    void refuse(std::string sentence) {
        std::lock_guard lock(mutex_);
        refusal_ = std::move(sentence);
    }
    void set_status(PlayerStatus status) {
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
    }
    void set_tracks(std::vector<TrackEntry> audio, std::vector<TrackEntry> subtitles) {
        std::lock_guard lock(mutex_);
        audio_ = std::move(audio);
        subtitles_ = std::move(subtitles);
    }
    std::vector<PlayRequest> plays() const {
        std::lock_guard lock(mutex_);
        return plays_;
    }
    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    void forget_commands() {
        std::lock_guard lock(mutex_);
        commands_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::string refusal_;
    PlayerStatus status_;
    std::vector<TrackEntry> audio_;
    std::vector<TrackEntry> subtitles_;
    std::vector<PlayRequest> plays_;
    std::vector<std::string> commands_;
};

// Ranked streams by `stream_key`; an unknown key answers Empty. An answer may wait behind a door.
class FakeSources final : public SourcesService {
public:
    Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState, MediaRef,
                                                                std::optional<EpisodeRef>) override {
        co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    }
    Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState, MediaRef title,
                                                     std::optional<EpisodeRef> episode) override {
        const std::string key = stream_key(title, episode);
        std::shared_ptr<Door> door;
        std::optional<ServiceOutcome<RankedSources>> answer;
        {
            std::lock_guard lock(mutex_);
            if (auto found = doors_.find(key); found != doors_.end()) door = found->second;
            if (auto found = answers_.find(key); found != answers_.end()) answer = found->second;
        }
        if (door) co_await door->pass();
        {
            std::lock_guard lock(mutex_);
            answered_.push_back(key);
        }
        if (!answer) co_return ServiceOutcome<RankedSources>::empty();
        co_return *answer;
    }
    Task<void> remember_stream_choice(IdentityState, MediaRef, SourceEntry entry) override {
        std::lock_guard lock(mutex_);
        remembered_.push_back(entry.url);
        co_return;
    }

    void set(const std::string& key, ServiceOutcome<RankedSources> answer) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(key, std::move(answer));
    }
    void set(const std::string& key, std::vector<SourceEntry> entries, std::optional<std::uint64_t> best = std::nullopt) {
        RankedSources ranked;
        ranked.entries = std::move(entries);
        ranked.has_best_match = best.has_value();
        ranked.best_match_index = best.value_or(ranked.entries.size());
        set(key, ServiceOutcome<RankedSources>(std::move(ranked)));
    }
    void hold(const std::string& key, std::shared_ptr<Door> door) {
        std::lock_guard lock(mutex_);
        doors_[key] = std::move(door);
    }
    std::vector<std::string> remembered() {
        std::lock_guard lock(mutex_);
        return remembered_;
    }
    // How many answers for `key` have left the service.
    long answered(const std::string& key) {
        std::lock_guard lock(mutex_);
        return std::count(answered_.begin(), answered_.end(), key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, ServiceOutcome<RankedSources>> answers_;
    std::map<std::string, std::shared_ptr<Door>> doors_;
    std::vector<std::string> remembered_;
    std::vector<std::string> answered_;
};

class FakeSubtitles final : public SubtitlesService {
public:
    Task<ServiceOutcome<std::vector<SubtitleEntry>>> find_subtitles(IdentityState, MediaRef,
                                                                    std::optional<EpisodeRef>) override {
        std::vector<SubtitleEntry> found;
        {
            std::lock_guard lock(mutex_);
            found = entries_;
        }
        co_return found;
    }
    void set(std::vector<SubtitleEntry> entries) {
        std::lock_guard lock(mutex_);
        entries_ = std::move(entries);
    }

private:
    std::mutex mutex_;
    std::vector<SubtitleEntry> entries_;
};

// Stored values by key; the reads may wait behind a door; writes are recorded.
class FakePreferences final : public PreferencesService {
public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string key) override {
        std::optional<std::string> value;
        {
            std::lock_guard lock(mutex_);
            if (auto found = values_.find(key); found != values_.end()) value = found->second;
        }
        co_await door->pass();
        co_return value;
    }
    Task<ServiceResult<void>> set_preference(IdentityState, std::string key, std::string value) override {
        std::lock_guard lock(mutex_);
        writes_.push_back(key + "=" + value);
        co_return ServiceResult<void>{};
    }
    void set(const std::string& key, std::string value) {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(key, std::move(value));
    }
    std::vector<std::string> writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    std::shared_ptr<Door> door = std::make_shared<Door>();

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> writes_;
};

// Segments by "season:episode"; an answer may wait behind a door.
class FakeSkipSegments final : public SkipSegmentsService {
public:
    Task<ServiceOutcome<std::vector<SkipSegment>>> find_skip_segments(MediaId, std::uint32_t season,
                                                                      std::uint32_t episode) override {
        const std::string key = std::to_string(season) + ":" + std::to_string(episode);
        std::shared_ptr<Door> door;
        std::vector<SkipSegment> segments;
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(key);
            if (auto found = doors_.find(key); found != doors_.end()) door = found->second;
            if (auto found = answers_.find(key); found != answers_.end()) segments = found->second;
        }
        if (door) co_await door->pass();
        {
            std::lock_guard lock(mutex_);
            answered_.push_back(key);
        }
        if (segments.empty()) co_return ServiceOutcome<std::vector<SkipSegment>>::empty();
        co_return segments;
    }
    void set(const std::string& key, std::vector<SkipSegment> segments) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(key, std::move(segments));
    }
    void hold(const std::string& key, std::shared_ptr<Door> door) {
        std::lock_guard lock(mutex_);
        doors_[key] = std::move(door);
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // How many answers for `key` have left the service.
    long answered(const std::string& key) {
        std::lock_guard lock(mutex_);
        return std::count(answered_.begin(), answered_.end(), key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<SkipSegment>> answers_;
    std::map<std::string, std::shared_ptr<Door>> doors_;
    std::vector<std::string> asked_;
    std::vector<std::string> answered_;
};

class FakeDownloads final : public DownloadsService {
public:
    Task<ServiceResult<std::string>> start_download(IdentityState, MediaRef title, std::optional<EpisodeRef>,
                                                    std::string url) override {
        {
            std::lock_guard lock(mutex_);
            urls_.push_back(url);
        }
        co_return "Downloading " + title.title + ".";
    }
    // The play menu hands over the whole source, so that a fresh link to it is known as it.
    Task<ServiceResult<std::string>> start_source_download(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode, SourceEntry source) override {
        {
            std::lock_guard lock(mutex_);
            names_.push_back(source.name);
        }
        co_return co_await start_download(std::move(identity), std::move(title), std::move(episode), std::move(source.url));
    }
    std::vector<std::string> urls() {
        std::lock_guard lock(mutex_);
        return urls_;
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> urls_;
    std::vector<std::string> names_;
};

class FakeDetails final : public DetailsPageService {
public:
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState, MediaRef title) override {
        std::optional<DetailsPageContent> found;
        {
            std::lock_guard lock(mutex_);
            if (auto at = answers_.find(title.id.value); at != answers_.end()) found = at->second;
        }
        if (!found) co_return ServiceOutcome<DetailsPageContent>::empty();
        co_return *found;
    }
    void set(const std::string& id, DetailsPageContent content) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(id, std::move(content));
    }

private:
    std::mutex mutex_;
    std::map<std::string, DetailsPageContent> answers_;
};

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"media-details", "Media details", "1.0.0", {"DetailsPage@1"}, {}, {}, {}},
        {"media-player", "Player", "1.0.0", {"Player@1"}, {}, {}, {}},
        {"sources", "Sources", "1.0.0", {"Sources@1", "Subtitles@1"}, {}, {}, {}},
        {"settings", "Settings", "1.0.0", {"Preferences@1"}, {}, {}, {}},
        {"skip-intro", "Skip intro", "1.0.0", {"SkipSegments@1"}, {}, {}, {}},
        {"downloads", "Downloads", "1.0.0", {"Downloads@1"}, {}, {}, {}},
    };
    return entries;
}


struct Parts {
    bool player = true;
    bool sources = true;
    bool downloads = true;
};

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(Parts parts = {}) : ShellScene("nortavine-player-") {
        LinkedModules modules;
        modules.emplace_back("media-details", module_of(capability_details_page(), details));
        if (parts.player) modules.emplace_back("media-player", module_of(capability_player(), player));
        if (parts.sources) {
            modules.emplace_back("sources", std::make_unique<FunctionModule>([this](ModuleContext& context) {
                                     auto provided = context.provide(capability_sources(), sources);
                                     if (!provided) return provided;
                                     return context.provide(capability_subtitles(), subtitles);
                                 }));
        }
        modules.emplace_back("settings", module_of(capability_preferences(), preferences));
        modules.emplace_back("skip-intro", module_of(capability_skip_segments(), segments));
        if (parts.downloads) modules.emplace_back("downloads", module_of(capability_downloads(), downloads));
        start(table(), std::move(modules));
        PreviewArea::instance()->set_active(false);
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void play(const MediaRef& title, std::optional<EpisodeRef> episode = std::nullopt, bool manual = false,
              std::optional<std::chrono::milliseconds> start = std::nullopt) {
        PlaybackRequest request;
        request.title = title;
        request.episode = std::move(episode);
        request.manual = manual;
        request.start = start;
        controller->start_playback(std::move(request));
    }
    bool picker_open() const { return property("sourcePickerOpen").toBool(); }
    SourceRowModel* rows() const { return dynamic_cast<SourceRowModel*>(property("sourceRows").value<QObject*>()); }
    std::vector<std::string> row_names() const {
        std::vector<std::string> names;
        if (SourceRowModel* model = rows())
            for (const SourceRowData& row : model->rows()) names.push_back(row.name);
        return names;
    }
    QVariantMap view() const { return property("playerState").toMap(); }
    void tick() { screen<PlayScreen>().state().player_timer.fire(); }
    std::vector<std::string> played_urls() const {
        std::vector<std::string> urls;
        for (const PlayRequest& request : player->plays()) urls.push_back(request.url);
        return urls;
    }
    bool answer_in() const { return !property("sourcesLoading").toBool(); }
    bool chooser_open() const { return property("fileChooserOpen").toBool(); }
    int listed() const { return property("fileChooserListed").toInt(); }
    // The chooser's rows as "folder <name>" or "<name>".
    std::vector<std::string> chooser_rows() const {
        std::vector<std::string> rows;
        if (auto* model = dynamic_cast<FileChooserRowModel*>(property("fileChooserRows").value<QObject*>()))
            for (const ChooserEntry& row : model->rows()) rows.push_back((row.folder ? "folder " : "") + row.name);
        return rows;
    }
    // The chooser's row of the entry named `name`, or -1.
    int chooser_row(const std::string& name) const {
        const std::vector<std::string> rows = chooser_rows();
        const auto at = std::find(rows.begin(), rows.end(), name);
        return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    }
    // Waits for the listing after the `before`-th to land.
    bool listing_after(int before) const {
        return process_until([&] { return listed() > before && !property("fileChooserLoading").toBool(); });
    }
    // Runs the event loop for a while: answers that should be dropped have had their chance.
    static void settle(std::chrono::milliseconds time = 200ms) {
        process_until([] { return false; }, time);
    }

    std::shared_ptr<FakeDetails> details = std::make_shared<FakeDetails>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
    std::shared_ptr<FakeSubtitles> subtitles = std::make_shared<FakeSubtitles>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<FakeSkipSegments> segments = std::make_shared<FakeSkipSegments>();
    std::shared_ptr<FakeDownloads> downloads = std::make_shared<FakeDownloads>();
};

// A household's folders in the temporary folder: a home whose user-dirs file names "Films" as its
// Videos folder (a "Videos" folder is there too), with sub-folders, a video whose name needs
// escaping in a file URL, one whose name is not UTF-8, and entries the chooser leaves out. HOME
// and XDG_CONFIG_HOME point into it while it lives.
class HouseholdFolders {
public:
    HouseholdFolders() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() / ("nortavine-chooser-" + std::to_string(random()));
        home = root_ / "home";
        films = home / "Films";
        for (const char* folder : {"Anime", "Extras", "Gone", ".hidden"}) std::filesystem::create_directories(films / folder);
        std::filesystem::create_directories(home / "Videos");
        std::filesystem::create_directories(root_ / "config");
        write(films / "Dune (2021) #1 100%.mkv", "video");
        write(films / kLatin1Name, "video");
        write(films / "notes.txt", "not a video");
        write(films / ".secret.mkv", "hidden");
        write(films / "Extras" / "Making of.MP4", "video");
        write(root_ / "config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n");
        keep("HOME", home.string());
        keep("XDG_CONFIG_HOME", (root_ / "config").string());
    }
    ~HouseholdFolders() {
        for (const auto& [name, value] : kept_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    HouseholdFolders(const HouseholdFolders&) = delete;
    HouseholdFolders& operator=(const HouseholdFolders&) = delete;

    static constexpr const char* kLatin1Name = "latin1 \xE9t\xE9.mkv";
    std::filesystem::path home;
    std::filesystem::path films;

private:
    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
    void keep(const std::string& name, const std::string& value) {
        const char* before = std::getenv(name.c_str());
        kept_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

const MediaRef kDune = title_of("tt1", "Dune");
const MediaRef kDark = title_of("tt9", "Dark", MediaKind::Series);

EpisodeRef dark_episode(std::uint32_t season, std::uint32_t number) { return EpisodeRef{kDark.id, season, number}; }

std::vector<SourceEntry> dune_sources() {
    return {source("Provider copy", "https://cdn.example/provider.mkv"),
            source("Torrentio \u00b7 1080p", "https://cdn.example/1080.mkv",
                   "Dune.2021.1080p.WEB \u00b7 \U0001F464 12 \U0001F4BE 4.2 GB \u2699\uFE0F RARBG"),
            source("Torrentio \u00b7 720p", "https://cdn.example/720.mkv")};
}

// ---- the picker

TEST(PlayerScenarios, AFilmOpensThePickerAndTheBestMatchIsMarked) {
    Scene scene;
    scene.preferences->set("playback.autoplay", "off");
    scene.preferences->set("playback.audio-languages", "de,ger");
    scene.preferences->set("playback.volume", "60");
    scene.sources->set("tt1", dune_sources(), 1);
    scene.subtitles->set({SubtitleEntry{"https://subs.example/en.srt", "en", "en (Subs)", {}},
                          SubtitleEntry{"https://subs.example/de.srt", "de", "de (Subs)", {}}});

    scene.play(kDune);
    EXPECT_TRUE(scene.picker_open()) << "a film shows the picker at once";
    EXPECT_EQ(scene.text("sourcePickerTitle"), "Play Dune");
    EXPECT_TRUE(scene.property("sourcesLoading").toBool());
    EXPECT_TRUE(scene.property("sourcesCanDownload").toBool());
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));

    EXPECT_EQ(scene.row_names(),
              (std::vector<std::string>{"Provider copy", "Torrentio \u00b7 1080p", "Torrentio \u00b7 720p"}));
    const std::vector<SourceRowData>& rows = scene.rows()->rows();
    EXPECT_FALSE(rows[0].best_match);
    EXPECT_TRUE(rows[1].best_match);
    EXPECT_EQ(rows[1].summary, "Dune.2021.1080p.WEB") << "the module's joined lines read as lines";
    EXPECT_EQ(rows[1].gear_text, "RARBG");
    EXPECT_EQ(scene.text("sourcePickerMessage"),
              "2 subtitle track(s) available; switch with the Subtitles button while playing.");
    EXPECT_TRUE(scene.picker_open());
    EXPECT_TRUE(scene.player->plays().empty()) << "autoplay is off";

    // A row's download, then the row itself.
    scene.raise("startDownload", 2);
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "Downloading Dune."; }));
    EXPECT_EQ(scene.downloads->urls(), std::vector<std::string>{"https://cdn.example/720.mkv"});
    EXPECT_EQ(scene.downloads->names(), std::vector<std::string>{"Torrentio \u00b7 720p"});
    scene.raise("playSource", -1);
    scene.raise("playSource", 3);
    EXPECT_TRUE(scene.player->plays().empty()) << "rows outside the list play nothing";

    PreviewArea::instance()->set_active(true); // a preview was playing in the page
    scene.raise("playSource", 1);
    ASSERT_EQ(scene.player->plays().size(), 1u);
    const PlayRequest played = scene.player->plays().front();
    EXPECT_EQ(played.url, "https://cdn.example/1080.mkv");
    EXPECT_EQ(played.title, kDune);
    EXPECT_EQ(played.subtitles.size(), 2u);
    EXPECT_EQ(played.settings.audio_languages, "de,ger");
    EXPECT_EQ(played.settings.volume, std::optional<std::uint8_t>(60));
    EXPECT_EQ(played.origin, PlayOrigin::Outside);
    EXPECT_FALSE(scene.picker_open());
    EXPECT_EQ(scene.text("view"), "player");
    EXPECT_FALSE(PreviewArea::instance()->active());
    const std::vector<std::string> commands = scene.player->commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "area off"), commands.end()) << "the video fills the window";
    ASSERT_TRUE(process_until([&] { return !scene.sources->remembered().empty(); }));
    EXPECT_EQ(scene.sources->remembered(), std::vector<std::string>{"https://cdn.example/1080.mkv"});
}

// The picker holds the keys from the moment it shows: opened from a title's page while the pointer
// was in use, its first arrow brings the keys into use, and the page's Play (which takes the keys
// whenever keys are in use and the focus names it) takes them not even for a moment; the
// picker's row does.
TEST(PlayerScenarios, NoPageElementTakesTheKeysFromThePickerAtItsFirstArrow) {
    Scene scene;
    scene.preferences->set("playback.autoplay", "off");
    scene.sources->set("tt1", dune_sources(), 1);
    DetailsPageContent dune;
    dune.meta.id = kDune.id;
    dune.meta.title = kDune.title;
    dune.meta.kind = MediaKind::Movie;
    scene.details->set("tt1", dune);
    scene.root()->show();
    scene.root()->requestActivate();
    ASSERT_TRUE(process_until([&] { return scene.root()->isActive(); }));
    scene.controller->push_route(Route::details(kDune), true);
    ASSERT_TRUE(process_until([&] {
        return !scene.property("detailsLoading").toBool() && scene.text("view") == "details" &&
               !scene.property("detailsData").toMap().value("playLabel").toString().isEmpty();
    }));
    // Play holds the keys, then the pointer is used and opens the picker.
    scene.focus()->setProperty("keyboardActive", true);
    scene.controller->focus().set_focus(QStringLiteral("details"), {0, 0, 0});
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return item && scene.root()->findChild<QQuickItem*>(QStringLiteral("detailsSlot"))->isAncestorOf(item);
    })) << "Play has the keys";
    scene.focus()->setProperty("keyboardActive", false);
    scene.raise("playItem");
    ASSERT_TRUE(process_until([&] { return scene.picker_open() && scene.answer_in(); }));
    auto* slot = scene.root()->findChild<QQuickItem*>(QStringLiteral("sourcePickerSlot"));
    ASSERT_TRUE(slot);
    const auto in_picker = [&](const QQuickItem* item) { return item && slot->isAncestorOf(item); };
    ASSERT_TRUE(process_until([&] { return in_picker(scene.root()->activeFocusItem()); })) << "the picker has the keys";

    std::vector<QString> beneath; // the items outside the picker that held the keys meanwhile
    QObject::connect(scene.root(), &QQuickWindow::activeFocusItemChanged, scene.root(), [&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        if (!in_picker(item)) beneath.push_back(item ? item->objectName() + " " + item->metaObject()->className() : "none");
    });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.root(), &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.root(), &up);
    EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return in_picker(item) && item->objectName() == QStringLiteral("rowFocus");
    })) << "a row of the picker takes the keys";
    EXPECT_TRUE(scene.picker_open());
    for (const QString& item : beneath) ADD_FAILURE() << "the keys went beneath the picker to " << item.toStdString();
}

TEST(PlayerScenarios, AutoplayEpisodesChannelsAndTheMessageLine) {
    {
        // An episode with autoplay on: no picker, a notice, then the first ranked source plays.
        Scene scene;
        scene.sources->set("tt9:2:5", {source("A", "https://cdn.example/a.mkv"), source("B", "https://cdn.example/b.mkv")}, 1);
        scene.play(kDark, dark_episode(2, 5));
        EXPECT_FALSE(scene.picker_open());
        EXPECT_EQ(scene.text("noticeText"), "Finding a source for S2 E5\u2026");
        EXPECT_EQ(scene.text("sourcePickerTitle"), "Play Dark \u00b7 S2 E5");
        ASSERT_TRUE(process_until([&] { return !scene.player->plays().empty(); }));
        EXPECT_EQ(scene.played_urls(), std::vector<std::string>{"https://cdn.example/a.mkv"})
            << "the first of the ranked list, not the best match";
        EXPECT_EQ(scene.player->plays().front().episode, dark_episode(2, 5));
        EXPECT_EQ(scene.text("view"), "player");
        EXPECT_FALSE(scene.picker_open());
    }
    {
        // Autoplay off: the episode's answer shows the picker; "Play manually" shows it at once.
        Scene scene;
        scene.preferences->set("playback.autoplay", "off");
        scene.sources->set("tt9:2:5", {source("A", "https://cdn.example/a.mkv")});
        scene.play(kDark, dark_episode(2, 5));
        ASSERT_TRUE(process_until([&] { return scene.picker_open(); }));
        EXPECT_TRUE(scene.player->plays().empty());

        scene.preferences->set("playback.autoplay", "on");
        scene.raise("closeSourcePicker");
        scene.play(kDark, dark_episode(2, 5), true);
        EXPECT_TRUE(scene.picker_open());
        ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
        Scene::settle();
        EXPECT_TRUE(scene.player->plays().empty()) << "the user chooses";
    }
    {
        // A channel plays its first stream whatever autoplay says, and is never downloaded.
        Scene scene;
        scene.preferences->set("playback.autoplay", "off");
        const MediaRef channel = title_of("ch1", "News 24", MediaKind::Other);
        scene.sources->set("ch1", {source("Live", "https://tv.example/news.m3u8")});
        scene.play(channel);
        EXPECT_FALSE(scene.property("sourcesCanDownload").toBool());
        ASSERT_TRUE(process_until([&] { return !scene.player->plays().empty(); }));
        EXPECT_EQ(scene.played_urls(), std::vector<std::string>{"https://tv.example/news.m3u8"});
    }
    {
        // Failures and answers without streams say so in the picker; subtitles alone say nothing.
        Scene scene;
        scene.preferences->set("playback.autoplay", "off");
        scene.subtitles->set({SubtitleEntry{"https://subs.example/en.srt", "en", "en", {}}});
        scene.sources->set("tt1", ServiceOutcome<RankedSources>(
                                      make_service_error(ServiceErrorKind::Unavailable,
                                                         "Your source add-ons could not be reached.")));
        scene.play(kDune);
        ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
        EXPECT_EQ(scene.text("sourcePickerMessage"), "Your source add-ons could not be reached.");
        scene.raise("closeSourcePicker");
        scene.play(title_of("tt2", "Arrival"));
        ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
        EXPECT_EQ(scene.text("sourcePickerMessage"),
                  "No streams found. Install a source add-on in Settings, or open a local file or link.");
        EXPECT_EQ(scene.rows()->rowCount(), 0);
    }
    {
        // Without the sources module: its text, no search, the link and the file still offered;
        // without downloads no row offers one.
        Scene scene(Parts{true, false, false});
        scene.play(kDune);
        EXPECT_EQ(scene.text("sourcePickerMessage"),
                  "The Sources module isn't installed, so add-on streams aren't available. You can open a local file "
                  "or paste a link.");
        EXPECT_FALSE(scene.property("sourcesLoading").toBool());
        EXPECT_FALSE(scene.property("sourcesCanDownload").toBool());
        EXPECT_TRUE(scene.picker_open());
        Scene::settle();
        EXPECT_EQ(scene.text("sourcePickerMessage"),
                  "The Sources module isn't installed, so add-on streams aren't available. You can open a local file "
                  "or paste a link.");
    }
    {
        Scene scene(Parts{false, true, true});
        scene.play(kDune);
        EXPECT_EQ(scene.text("noticeText"),
                  "Playback isn't available. The Media player module isn't installed in this build.");
        EXPECT_FALSE(scene.picker_open());
    }
}

// "Finding a source…" stands for the search behind it: it stays while the search goes on, and
// goes the moment it ends: the first source plays, the picker shows, the search fails, or the
// user leaves.
TEST(PlayerScenarios, TheFindingNoticeEndsWithItsSearch) {
    Scene scene;
    auto door = closed_door();
    scene.sources->set("tt9:2:5", {source("A", "https://cdn.example/a.mkv")});
    scene.sources->hold("tt9:2:5", door);
    scene.play(kDark, dark_episode(2, 5));
    EXPECT_EQ(scene.text("noticeText"), "Finding a source for S2 E5…");
    scene.controller->notice_timer().fire(); // the time any other notice stays
    EXPECT_EQ(scene.text("noticeText"), "Finding a source for S2 E5…") << "the search goes on";
    door->open();
    ASSERT_TRUE(process_until([&] { return !scene.player->plays().empty(); }));
    EXPECT_EQ(scene.text("noticeText"), "") << "found and playing";

    // Autoplay off: the picker shows, the notice goes.
    scene.raise("closePlayer");
    scene.preferences->set("playback.autoplay", "off");
    scene.play(kDark, dark_episode(2, 5));
    EXPECT_EQ(scene.text("noticeText"), "Finding a source for S2 E5…");
    ASSERT_TRUE(process_until([&] { return scene.picker_open(); }));
    EXPECT_EQ(scene.text("noticeText"), "");

    // A failed search says so in the picker it shows.
    scene.raise("closeSourcePicker");
    scene.sources->set("tt9:2:6", ServiceOutcome<RankedSources>(make_service_error(
                                      ServiceErrorKind::Unavailable, "Your source add-ons could not be reached.")));
    scene.play(kDark, dark_episode(2, 6));
    ASSERT_TRUE(process_until([&] { return scene.picker_open(); }));
    EXPECT_EQ(scene.text("sourcePickerMessage"), "Your source add-ons could not be reached.");
    EXPECT_EQ(scene.text("noticeText"), "");

    // Left before anything was found; a notice shown since is not cut short by the search's end.
    scene.raise("closeSourcePicker");
    door->close();
    scene.play(kDark, dark_episode(2, 5));
    scene.raise("closeSourcePicker");
    EXPECT_EQ(scene.text("noticeText"), "");
    scene.play(kDark, dark_episode(2, 5));
    scene.raise("playLink", QStringLiteral("ftp://video.example/dark.mkv"));
    EXPECT_EQ(scene.text("noticeText"), "Paste a link that starts with http:// or https://");
    door->open();
    ASSERT_TRUE(process_until([&] { return scene.picker_open(); }));
    EXPECT_EQ(scene.text("noticeText"), "Paste a link that starts with http:// or https://");
}

// An answer belongs to the opening it was asked for: once that picker is closed or another one
// took its place, it fills no rows and starts no stream.
TEST(PlayerScenarios, AnAnswerForAPickerClosedOrReplacedChangesNothing) {
    Scene scene; // autoplay on: an answer applied would start its first source at once
    auto dune_door = closed_door();
    auto arrival_door = closed_door();
    scene.sources->set("tt1", {source("Dune stream", "https://cdn.example/dune.mkv")});
    scene.sources->hold("tt1", dune_door);
    const MediaRef arrival = title_of("tt2", "Arrival");
    scene.sources->set("tt2", {source("Arrival stream", "https://cdn.example/arrival.mkv")});
    scene.sources->hold("tt2", arrival_door);

    // Closed, then another title opened: Dune's answer lands on Arrival's picker.
    scene.play(kDune, std::nullopt, true);
    scene.raise("closeSourcePicker");
    scene.play(arrival, std::nullopt, true);
    dune_door->open();
    Scene::settle(300ms);
    EXPECT_TRUE(scene.row_names().empty()) << "Dune's rows in Arrival's picker";
    EXPECT_EQ(scene.text("sourcePickerTitle"), "Play Arrival");
    EXPECT_TRUE(scene.property("sourcesLoading").toBool()) << "Arrival's answer is still awaited";
    arrival_door->open();
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    EXPECT_EQ(scene.row_names(), std::vector<std::string>{"Arrival stream"});

    // Replaced without closing: the first answer starts nothing, the second plays.
    scene.raise("closeSourcePicker");
    dune_door->close();
    arrival_door->close();
    scene.play(kDune);
    scene.play(arrival);
    dune_door->open();
    Scene::settle(300ms);
    EXPECT_TRUE(scene.player->plays().empty()) << "a replaced picker started its stream";
    arrival_door->open();
    ASSERT_TRUE(process_until([&] { return !scene.player->plays().empty(); }));
    Scene::settle();
    EXPECT_EQ(scene.played_urls(), std::vector<std::string>{"https://cdn.example/arrival.mkv"});

    // An answer already on its way to the UI thread when its picker closed: it lands after
    // another picker opened, and is dropped there.
    scene.raise("closePlayer");
    dune_door->close();
    arrival_door->close();
    const long dune_answers = scene.sources->answered("tt1");
    scene.play(kDune);
    dune_door->open();
    // The UI thread (this one) runs nothing meanwhile: the answer waits for it once posted.
    const auto answered_by = std::chrono::steady_clock::now() + 30s;
    while (scene.sources->answered("tt1") == dune_answers && std::chrono::steady_clock::now() < answered_by)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(scene.sources->answered("tt1"), dune_answers) << "Dune's sources answered";
    std::this_thread::sleep_for(50ms); // the answer is posted, the UI thread has not run it
    scene.raise("closeSourcePicker");
    scene.play(arrival, std::nullopt, true);
    Scene::settle(300ms);
    EXPECT_TRUE(scene.row_names().empty()) << "Dune's posted rows in Arrival's picker";
    EXPECT_EQ(scene.player->plays().size(), 1u) << "Dune's posted answer started its stream";
    arrival_door->open();
}

// A link or a file played before the streams arrive still plays with the household's settings:
// they are read as the picker opens, and a choice made before they are in waits for them.
TEST(PlayerScenarios, ALinkOrAFilePlayedBeforeTheAnswerGetsTheSettings) {
    Scene scene;
    scene.preferences->set("playback.autoplay", "off");
    scene.preferences->set("playback.subtitle-languages", "en");
    scene.preferences->set("playback.subtitle-size", "large");
    scene.preferences->set("playback.subtitle-background", "on");
    auto streams = closed_door();
    scene.sources->set("tt1", {source("Dune stream", "https://cdn.example/dune.mkv")});
    scene.sources->hold("tt1", streams);
    scene.preferences->door->close();

    scene.play(kDune);
    scene.raise("playLink", QStringLiteral("ftp://video.example/dune.mkv"));
    EXPECT_EQ(scene.text("noticeText"), "Paste a link that starts with http:// or https://");
    EXPECT_TRUE(scene.picker_open()) << "a refused link leaves the picker open";

    scene.raise("playLink", QStringLiteral("  HTTPS://Video.Example/Dune.mkv \n"));
    EXPECT_FALSE(scene.picker_open());
    Scene::settle(100ms);
    EXPECT_TRUE(scene.player->plays().empty()) << "played before the settings were read";
    scene.preferences->door->open();
    ASSERT_TRUE(process_until([&] { return !scene.player->plays().empty(); }));
    PlayRequest played = scene.player->plays().front();
    EXPECT_EQ(played.url, "HTTPS://Video.Example/Dune.mkv");
    EXPECT_EQ(played.settings, (PlaybackSettings{"", "en", "large", std::nullopt, true}));
    EXPECT_TRUE(played.subtitles.empty());
    EXPECT_EQ(scene.text("view"), "player");

    // The streams' answer comes after: no rows, nothing more played.
    streams->open();
    Scene::settle(300ms);
    EXPECT_TRUE(scene.row_names().empty());
    EXPECT_EQ(scene.player->plays().size(), 1u);

    // A local file: chosen in the file chooser, played as the household's own, with its path and
    // the settings.
    HouseholdFolders folders;
    scene.raise("closePlayer");
    streams->close();
    scene.play(kDune);
    const int before = scene.listed();
    scene.raise("openLocalFile");
    ASSERT_TRUE(scene.listing_after(before));
    ASSERT_GE(scene.chooser_row("Dune (2021) #1 100%.mkv"), 0);
    scene.raise("fileChooserChoose", scene.chooser_row("Dune (2021) #1 100%.mkv"));
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 2; }));
    played = scene.player->plays().back();
    EXPECT_EQ(played.url, (folders.films / "Dune (2021) #1 100%.mkv").string());
    EXPECT_EQ(played.origin, PlayOrigin::Household);
    EXPECT_TRUE(played.subtitles.empty());
    EXPECT_EQ(played.settings.subtitle_size, "large");
    EXPECT_FALSE(scene.chooser_open());
    streams->open();
}

// "Open file…": the chooser starts in the Videos folder the user-dirs file names, lists folders
// first and then video files (hidden entries and other files left out), opens a folder, goes back
// up with the folder it came from highlighted, says so for an empty folder and one that can't be
// read, drops a listing for a folder left since, closes with Back at the top of the file system
// (back to the picker) or with the picker, and plays the file chosen as the household's own.
TEST(PlayerScenarios, TheFileChooserWalksTheHouseholdsFoldersToAFile) {
    Scene scene;
    HouseholdFolders folders;
    scene.preferences->set("playback.autoplay", "off");
    scene.sources->set("tt1", dune_sources());
    scene.raise("openLocalFile");
    EXPECT_FALSE(scene.chooser_open()) << "only from an open picker";

    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    int before = scene.listed();
    scene.raise("openLocalFile");
    EXPECT_TRUE(scene.chooser_open());
    EXPECT_TRUE(scene.picker_open()) << "the picker stays beneath";
    ASSERT_TRUE(scene.listing_after(before));
    EXPECT_EQ(scene.text("fileChooserPath").toStdString(), folders.films.string());
    const std::vector<std::string> films{"folder Anime", "folder Extras", "folder Gone", "Dune (2021) #1 100%.mkv",
                                         HouseholdFolders::kLatin1Name};
    EXPECT_EQ(scene.chooser_rows(), films);
    EXPECT_EQ(scene.property("fileChooserIndex").toInt(), 0);
    EXPECT_EQ(scene.text("fileChooserMessage"), "");
    EXPECT_EQ(scene.text("fileChooserNote"), "");

    // Into Extras and back up: Extras is highlighted.
    before = scene.listed();
    scene.raise("fileChooserChoose", 1);
    ASSERT_TRUE(scene.listing_after(before));
    EXPECT_EQ(scene.text("fileChooserPath").toStdString(), (folders.films / "Extras").string());
    EXPECT_EQ(scene.chooser_rows(), std::vector<std::string>{"Making of.MP4"});
    before = scene.listed();
    scene.raise("fileChooserBack");
    ASSERT_TRUE(scene.listing_after(before));
    EXPECT_EQ(scene.chooser_rows(), films);
    EXPECT_EQ(scene.property("fileChooserIndex").toInt(), 1);

    // A folder gone since it was listed and an empty one say so; Back still works.
    const struct {
        int row;
        const char* message;
    } lines[] = {{2, "This folder can't be read."}, {0, "This folder has no videos or folders."}};
    std::filesystem::remove(folders.films / "Gone"); // after Films was listed
    for (const auto& line : lines) {
        before = scene.listed();
        scene.raise("fileChooserChoose", line.row);
        ASSERT_TRUE(scene.listing_after(before));
        EXPECT_EQ(scene.text("fileChooserMessage"), line.message);
        EXPECT_TRUE(scene.chooser_rows().empty());
        scene.raise("fileChooserChoose", 0);
        EXPECT_EQ(scene.listed(), before + 1) << "no row to choose";
        scene.raise("fileChooserBack");
        ASSERT_TRUE(scene.listing_after(before + 1));
        EXPECT_EQ(scene.text("fileChooserMessage"), "");
    }
    const std::vector<std::string> films_now{"folder Anime", "folder Extras", "Dune (2021) #1 100%.mkv",
                                             HouseholdFolders::kLatin1Name};
    EXPECT_EQ(scene.chooser_rows(), films_now);

    // Into Extras and straight back before its listing lands: Extras' listing changes nothing.
    before = scene.listed();
    scene.raise("fileChooserChoose", 1);
    scene.raise("fileChooserBack");
    ASSERT_TRUE(scene.listing_after(before));
    Scene::settle();
    EXPECT_EQ(scene.listed(), before + 1);
    EXPECT_EQ(scene.text("fileChooserPath").toStdString(), folders.films.string());
    EXPECT_EQ(scene.chooser_rows(), films_now);
    scene.raise("fileChooserChoose", -1);
    scene.raise("fileChooserChoose", 4);
    EXPECT_TRUE(scene.player->plays().empty()) << "rows outside the folder choose nothing";
    // A name that is not UTF-8 would reach the player changed: it says so and stays.
    scene.raise("fileChooserChoose", 3);
    EXPECT_EQ(scene.text("noticeText"), "This file's name can't be passed to the player. Rename it and try again.");
    EXPECT_TRUE(scene.chooser_open());
    EXPECT_TRUE(scene.player->plays().empty());

    // Back up to the top of the file system, then once more: the chooser closes, the picker stays.
    while (scene.text("fileChooserPath") != QStringLiteral("/")) {
        const QString path = scene.text("fileChooserPath");
        before = scene.listed();
        scene.raise("fileChooserBack");
        ASSERT_TRUE(scene.listing_after(before)) << path.toStdString();
        ASSERT_LT(scene.text("fileChooserPath").size(), path.size()) << "up from " << path.toStdString();
    }
    scene.raise("fileChooserBack");
    EXPECT_FALSE(scene.chooser_open());
    EXPECT_TRUE(scene.picker_open());

    // Closed with its Close, or with the picker.
    scene.raise("openLocalFile");
    EXPECT_TRUE(scene.chooser_open());
    scene.raise("closeFileChooser");
    EXPECT_FALSE(scene.chooser_open());
    EXPECT_TRUE(scene.picker_open());
    scene.raise("openLocalFile");
    scene.raise("closeSourcePicker");
    EXPECT_FALSE(scene.chooser_open());
    Scene::settle();
    EXPECT_FALSE(scene.chooser_open()) << "its listing lands nowhere";

    // The file chosen plays as the household's own, by its path, and the chooser and picker go.
    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    before = scene.listed();
    scene.raise("openLocalFile");
    ASSERT_TRUE(scene.listing_after(before));
    ASSERT_EQ(scene.chooser_rows(), films_now);
    scene.raise("fileChooserChoose", 2);
    ASSERT_EQ(scene.player->plays().size(), 1u);
    const PlayRequest played = scene.player->plays().front();
    EXPECT_EQ(played.url, (folders.films / "Dune (2021) #1 100%.mkv").string());
    EXPECT_EQ(played.origin, PlayOrigin::Household);
    EXPECT_EQ(played.title.title, "Dune (2021) #1 100%");
    EXPECT_TRUE(played.subtitles.empty());
    EXPECT_FALSE(scene.chooser_open());
    EXPECT_FALSE(scene.picker_open());
    EXPECT_EQ(scene.text("view"), "player");
}

TEST(PlayerScenarios, ARefusedPlayShowsThePlayersSentenceAndStaysPut) {
    Scene scene;
    scene.preferences->set("playback.autoplay", "off");
    scene.sources->set("tt1", dune_sources());
    scene.player->refuse("This address can't be played.");
    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    const std::string view_before = scene.text("view").toStdString();

    scene.raise("playSource", 0);
    EXPECT_EQ(scene.text("noticeText"), "This address can't be played.");
    EXPECT_EQ(scene.text("view").toStdString(), view_before);
    EXPECT_NE(scene.controller->route().kind, Route::Kind::Player);
    EXPECT_FALSE(scene.picker_open());
    EXPECT_FALSE(scene.screen<PlayScreen>().state().player_timer.active());
    // The picker is gone with the refused choice: its rows play nothing more.
    scene.player->refuse("");
    scene.raise("playSource", 1);
    EXPECT_TRUE(scene.player->plays().empty());
}

// ---- the player

PlayerStatus playing_at(double seconds, std::optional<double> duration = 3000.0) {
    PlayerStatus status;
    status.state = PlayerState::Playing;
    status.title = "Dark";
    status.position = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    if (duration)
        status.duration = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*duration));
    status.volume = 80;
    return status;
}

TEST(PlayerScenarios, TheViewFollowsThePlayerAndLateSkipSegmentsStillLand) {
    Scene scene;
    scene.sources->set("tt9:1:1", {source("E1", "https://cdn.example/e1.mkv")});
    scene.sources->set("tt9:1:2", {source("E2", "https://cdn.example/e2.mkv")});
    scene.segments->set("1:1", {SkipSegment{10s, 70s, SegmentKind::Intro}});
    scene.segments->set("1:2", {SkipSegment{5s, 20s, SegmentKind::Recap}});
    auto first_segments = closed_door();
    scene.segments->hold("1:1", first_segments);

    scene.play(kDark, dark_episode(1, 1));
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    ASSERT_TRUE(process_until([&] { return !scene.segments->asked().empty(); })) << "asked as the episode starts";
    EXPECT_EQ(scene.segments->asked(), std::vector<std::string>{"1:1"});
    EXPECT_EQ(scene.view().value("status").toString(), "loading");

    scene.player->set_status(playing_at(9));
    QSignalSpy writes(scene.root(), SIGNAL(playerStateChanged()));
    scene.tick();
    EXPECT_EQ(scene.view().value("status").toString(), "playing");
    EXPECT_EQ(scene.view().value("positionText").toString(), "0:09");
    EXPECT_EQ(scene.view().value("durationText").toString(), "50:00");
    EXPECT_EQ(scene.view().value("skipLabel").toString(), "") << "no segments yet";
    scene.tick();
    EXPECT_EQ(writes.count(), 1) << "an unchanged record is not written again";
    EXPECT_TRUE(scene.screen<PlayScreen>().state().player_timer.active()) << "the refresh goes on";

    // The segments land late: the next refresh offers the skip.
    first_segments->open();
    ASSERT_TRUE(process_until([&] { return !scene.screen<PlayScreen>().playback().skip_segments.empty(); }));
    scene.tick();
    EXPECT_EQ(scene.view().value("skipLabel").toString(), "Skip intro");
    EXPECT_DOUBLE_EQ(scene.view().value("skipTo").toDouble(), 70.0);
    scene.raise("seekTo", 70.0);
    EXPECT_EQ(scene.player->commands().back(), "seek-to 70");

    // A late answer for an episode no longer playing is dropped.
    first_segments->close();
    scene.raise("closePlayer");
    scene.play(kDark, dark_episode(1, 1));
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 2; }));
    scene.play(kDark, dark_episode(1, 2));
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 3; }));
    ASSERT_TRUE(process_until([&] { return !scene.screen<PlayScreen>().playback().skip_segments.empty(); }));
    first_segments->open();
    ASSERT_TRUE(process_until([&] { return scene.segments->answered("1:1") == 2; }));
    Scene::settle();
    ASSERT_EQ(scene.screen<PlayScreen>().playback().skip_segments.size(), 1u);
    EXPECT_EQ(scene.screen<PlayScreen>().playback().skip_segments.front().kind, SegmentKind::Recap);
}

// Series with its episodes listed out of order, specials included.
DetailsPageContent dark_details() {
    DetailsPageContent details;
    details.meta.id = kDark.id;
    details.meta.title = kDark.title;
    details.meta.kind = MediaKind::Series;
    for (auto [season, number] : {std::pair{1u, 10u}, {2u, 1u}, {1u, 11u}, {0u, 1u}}) {
        EpisodeInfo episode;
        episode.title = kDark.id;
        episode.season = season;
        episode.episode = number;
        details.meta.episodes.push_back(episode);
    }
    return details;
}

// "Open file…" in the picker of an episode the household is part way through: the file plays as
// itself, under its own name and from its start, with no next episode, and what the player
// reports of it (progress, its end) is not the episode's; the episode's picker, when opened
// again, still starts at its resume point.
TEST(PlayerScenarios, AFileOpenedFromATitlesPickerPlaysAsItselfFromItsStart) {
    Scene scene;
    HouseholdFolders folders;
    scene.preferences->set("playback.autoplay", "off");
    scene.sources->set("tt9:1:10", {source("Dark stream", "https://cdn.example/dark-1-10.mkv")});
    scene.details->set("tt9", dark_details());
    scene.controller->push_route(Route::details(kDark), true);
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_episodes(kDark.id).has_value(); }));
    scene.play(kDark, dark_episode(1, 10), true, std::chrono::minutes(25));
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    const int before = scene.listed();
    scene.raise("openLocalFile");
    ASSERT_TRUE(scene.listing_after(before));
    scene.raise("fileChooserChoose", scene.chooser_row("Dune (2021) #1 100%.mkv"));
    ASSERT_EQ(scene.player->plays().size(), 1u);
    const PlayRequest played = scene.player->plays().front();
    EXPECT_EQ(played.url, (folders.films / "Dune (2021) #1 100%.mkv").string());
    EXPECT_EQ(played.title.title, "Dune (2021) #1 100%");
    EXPECT_EQ(played.title.kind, MediaKind::Other) << "the kind no watch progress is kept for";
    EXPECT_NE(played.title.id, kDark.id);
    EXPECT_FALSE(played.episode);
    EXPECT_FALSE(played.start_seconds) << "a file starts at its own beginning";
    EXPECT_EQ(scene.text("view"), "player");
    scene.tick();
    EXPECT_FALSE(scene.view().value("hasNext").toBool()) << "no episode follows a file";
    const PlaybackState& playback = scene.screen<PlayScreen>().playback();
    ASSERT_TRUE(playback.playing_media);
    EXPECT_EQ(playback.playing_media->title, "Dune (2021) #1 100%");
    EXPECT_FALSE(playback.playing_episode);

    // A source row of the same picker plays the episode itself, from its resume point.
    scene.raise("closePlayer");
    scene.play(kDark, dark_episode(1, 10), true, std::chrono::minutes(25));
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    scene.raise("playSource", 0);
    ASSERT_EQ(scene.player->plays().size(), 2u);
    const PlayRequest episode = scene.player->plays().back();
    EXPECT_EQ(episode.title, kDark);
    EXPECT_EQ(episode.episode, dark_episode(1, 10));
    EXPECT_EQ(episode.start_seconds, std::optional<double>(1500));
}

TEST(PlayerScenarios, AFinishedDownloadPlaysAsTheEpisodeFromItsResumePointAndOffersNoDownload) {
    Scene scene;
    const std::string reference = "download://0123456789abcdef0000000000001111/3";
    SourceEntry download = source("Downloaded \u00b7 Plays offline", reference, "Dark S01E10");
    download.key = "download#3";
    download.provider = "Downloads";
    download.offered_by = "SourceProviderDownloads";
    scene.sources->set("tt9:1:10", {download, source("Dark stream", "https://cdn.example/dark-1-10.mkv")});
    scene.play(kDark, dark_episode(1, 10), true, std::chrono::minutes(25));
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    const std::vector<SourceRowData>& rows = scene.rows()->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Downloaded \u00b7 Plays offline");
    EXPECT_EQ(rows[0].summary, "Dark S01E10");
    EXPECT_FALSE(rows[0].downloadable) << "the download itself";
    EXPECT_TRUE(rows[1].downloadable);

    scene.raise("playSource", 0);
    ASSERT_EQ(scene.player->plays().size(), 1u);
    const PlayRequest played = scene.player->plays().front();
    EXPECT_EQ(played.url, reference);
    EXPECT_EQ(played.origin, PlayOrigin::Household) << "the household's own file";
    EXPECT_EQ(played.title, kDark);
    EXPECT_EQ(played.episode, dark_episode(1, 10));
    EXPECT_EQ(played.start_seconds, std::optional<double>(1500));
    EXPECT_EQ(scene.text("view"), "player");
}

TEST(PlayerScenarios, ACatchUpAddressThatReadsLikeADownloadStaysFromOutside) {
    // A playlist's catch-up address is any text; the IPTV provider offers it as it reads.
    Scene scene;
    SourceEntry catch_up = source("Channel 1", "download://0123456789abcdef0000000000001111/3", "Catch-up");
    catch_up.key = "live-tv#1";
    catch_up.provider = "Downloads";
    catch_up.offered_by = "SourceProviderIptv";
    scene.sources->set("tt1", {catch_up});
    scene.play(kDune, std::nullopt, true);
    ASSERT_TRUE(process_until([&] { return scene.answer_in(); }));
    EXPECT_FALSE(scene.rows()->rows().at(0).downloadable);
    scene.raise("playSource", 0);
    ASSERT_EQ(scene.player->plays().size(), 1u);
    // The player opens a download's reference for the household alone: this one it refuses.
    EXPECT_EQ(scene.player->plays().front().origin, PlayOrigin::Outside);
}

TEST(PlayerScenarios, TheNextEpisodeIsTheSmallestLaterOne) {
    Scene scene;
    scene.details->set("tt9", dark_details());
    for (const char* key : {"tt9:1:10", "tt9:1:11", "tt9:2:1"})
        scene.sources->set(key, {source(key, std::string("https://cdn.example/") + key)});
    scene.controller->push_route(Route::details(kDark), true);
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_episodes(kDark.id).has_value(); }));

    scene.play(kDark, dark_episode(1, 10));
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    scene.player->set_status(playing_at(60));
    scene.tick();
    EXPECT_TRUE(scene.view().value("hasNext").toBool());
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "Next: S1 E11") << "not S2 E1, listed first";

    // From the player: the old file stops, the next one is found and plays straight away.
    scene.player->forget_commands();
    scene.raise("playNextEpisode");
    EXPECT_EQ(scene.player->commands().front(), "stop");
    EXPECT_EQ(scene.text("noticeText"), "Finding a source for S1 E11\u2026");
    scene.tick();
    EXPECT_EQ(scene.view().value("status").toString(), "loading") << "while the next one is looked for";
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 2; }));
    EXPECT_EQ(scene.player->plays().back().episode, dark_episode(1, 11));
    scene.tick();
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "Next: S2 E1");

    scene.raise("playNextEpisode");
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 3; }));
    scene.tick();
    EXPECT_FALSE(scene.view().value("hasNext").toBool());
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "");
    scene.raise("playNextEpisode"); // nothing follows: nothing happens
    Scene::settle(100ms);
    EXPECT_EQ(scene.player->plays().size(), 3u);

    // Leaving the player returns to the details page.
    scene.raise("closePlayer");
    EXPECT_EQ(scene.controller->route(), Route::details(kDark));
    EXPECT_EQ(scene.text("view"), "details");
}

// The end panel names the next episode as the series' list does ("Next: S1 E11 · Lies"), and the
// one after it with its own name once it plays; an episode the list gives no name keeps the label.
TEST(PlayerScenarios, TheEndPanelNamesTheNextEpisode) {
    Scene scene;
    DetailsPageContent details = dark_details();
    for (EpisodeInfo& episode : details.meta.episodes) {
        if (episode.season == 1 && episode.episode == 11) episode.name = "Lies";
        if (episode.season == 1 && episode.episode == 10) episode.name = "Alpha and Omega";
    }
    scene.details->set("tt9", details);
    for (const char* key : {"tt9:1:10", "tt9:1:11"})
        scene.sources->set(key, {source(key, std::string("https://cdn.example/") + key)});
    scene.controller->push_route(Route::details(kDark), true);
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_episodes(kDark.id).has_value(); }));
    scene.play(kDark, dark_episode(1, 10));
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    PlayerStatus ended = playing_at(3000);
    ended.state = PlayerState::Ended;
    scene.player->set_status(ended);
    scene.tick();
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "Next: S1 E11") << "the control bar's button";
    EXPECT_EQ(scene.view().value("nextLine").toString(), "Next: S1 E11 \u00B7 Lies");
    ASSERT_TRUE(process_until([&] {
        QObject* line = scene.root()->findChild<QObject*>("endLine");
        return line && line->property("text").toString() == "Next: S1 E11 \u00B7 Lies";
    })) << "the end panel says it";

    scene.raise("playNextEpisode");
    ASSERT_TRUE(process_until([&] { return scene.player->plays().size() == 2; }));
    scene.player->set_status(ended);
    scene.tick();
    EXPECT_EQ(scene.view().value("nextLine").toString(), "Next: S2 E1") << "S2 E1 has no name in the list";
}

// An episode whose link does not answer: the player stops with its sentence, and the controls say
// so: the pause control shows play (nothing plays), and no next episode is offered after nothing
// played. Once something plays they show it playing again, the next episode with them.
TEST(PlayerScenarios, AnEpisodeThatCouldNotBeOpenedShowsTheStoppedState) {
    Scene scene;
    scene.details->set("tt9", dark_details());
    scene.sources->set("tt9:1:10", {source("Dark stream", "http://127.0.0.1:9/dark-1-10.mkv")});
    scene.controller->push_route(Route::details(kDark), true);
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_episodes(kDark.id).has_value(); }));
    scene.play(kDark, dark_episode(1, 10));
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    QQuickItem* pause = nullptr;
    QQuickItem* overlay = nullptr;
    ASSERT_TRUE(process_until([&] {
        pause = scene.root()->findChild<QQuickItem*>("control1");
        QQuickItem* keys = scene.root()->findChild<QQuickItem*>("playerKeys");
        overlay = keys ? keys->parentItem() : nullptr;
        return pause && overlay;
    }));

    PlayerStatus failed;
    failed.state = PlayerState::Error;
    failed.title = "Dark";
    failed.error = "This video couldn't be opened.";
    scene.player->set_status(failed);
    scene.tick();
    EXPECT_EQ(scene.view().value("status").toString(), "error");
    EXPECT_EQ(scene.view().value("error").toString(), "This video couldn't be opened.");
    EXPECT_TRUE(scene.view().value("showsPlay").toBool());
    EXPECT_FALSE(scene.view().value("hasNext").toBool());
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "");
    ASSERT_TRUE(process_until([&] { return pause->property("icon").toString() == "play"; }));
    EXPECT_FALSE(overlay->property("hasNext").toBool()) << "no next episode on the bar";

    scene.player->set_status(playing_at(60));
    scene.tick();
    EXPECT_FALSE(scene.view().value("showsPlay").toBool());
    EXPECT_EQ(scene.view().value("nextLabel").toString(), "Next: S1 E11");
    ASSERT_TRUE(process_until([&] { return pause->property("icon").toString() == "pause"; }));
    EXPECT_TRUE(overlay->property("hasNext").toBool());

    // At the end: finished, the pause control showing play.
    PlayerStatus ended = playing_at(3000);
    ended.state = PlayerState::Ended;
    scene.player->set_status(ended);
    scene.tick();
    EXPECT_EQ(scene.view().value("status").toString(), "ended");
    ASSERT_TRUE(process_until([&] { return pause->property("icon").toString() == "play"; }));
}

TEST(PlayerScenarios, ControlsTrackMenusAndLeavingThePlayer) {
    Scene scene;
    scene.sources->set("tt1", {source("Dune stream", "https://cdn.example/dune.mkv")});
    scene.player->set_tracks({{"English 5.1", 11, false}, {"German", 12, true}, {"Commentary", 13, false}},
                             {{"en", 21, false}, {"de", 22, false}, {"fr", 23, false}});
    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    scene.player->forget_commands();

    scene.raise("togglePause");
    scene.raise("seekBy", -10.0);
    scene.raise("setVolume", 140.0);
    scene.raise("setVolume", 37.9);
    scene.raise("toggleNightMode");
    EXPECT_EQ(scene.player->commands(),
              (std::vector<std::string>{"pause", "seek-by -10", "volume 100", "volume 37", "night on"}));

    // The overlay's controls show and hide: the subtitles go up clear of the bar and come back,
    // the player told only of a lift that changed.
    scene.player->forget_commands();
    scene.raise("playerControlsChanged", true, 150.0, 560.0);
    scene.raise("playerControlsChanged", true, 150.0, 560.0);
    scene.raise("playerControlsChanged", true, 150.0, 1080.0);
    scene.raise("playerControlsChanged", false, 150.0, 1080.0);
    scene.raise("playerControlsChanged", false, 150.0, 560.0);
    scene.raise("playerControlsChanged", true, 0.0, 560.0);
    scene.raise("playerControlsChanged", true, 150.0, 560.0);
    EXPECT_EQ(scene.player->commands(),
              (std::vector<std::string>{"lift 28.93", "lift 15.00", "lift 0.00", "lift 28.93"}));
    // The volume is stored once the control rests: the last value, once.
    EXPECT_TRUE(scene.preferences->writes().empty());
    ASSERT_TRUE(scene.screen<PlayScreen>().state().volume_timer.fire());
    ASSERT_TRUE(process_until([&] { return !scene.preferences->writes().empty(); }));
    Scene::settle(100ms);
    EXPECT_EQ(scene.preferences->writes(), std::vector<std::string>{"playback.volume=37"});

    // Subtitles: "Off" first and chosen while no track is; a row sends its track.
    scene.raise("openSubtitleTracks");
    auto* tracks = dynamic_cast<RecordListModel*>(scene.property("playerTracks").value<QObject*>());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->count(), 4);
    EXPECT_EQ(tracks->get(0).value("label").toString(), "Off");
    EXPECT_TRUE(tracks->get(0).value("selected").toBool());
    EXPECT_EQ(tracks->get(2).value("label").toString(), "de");
    EXPECT_EQ(scene.property("playerTracksIndex").toInt(), 0);
    scene.player->forget_commands();
    scene.raise("chooseSubtitleTrack", 2);
    scene.raise("chooseSubtitleTrack", 0);
    scene.raise("chooseSubtitleTrack", 4);
    EXPECT_EQ(scene.player->commands(), (std::vector<std::string>{"subtitle 22", "subtitle off"}));

    // Audio: the playing track highlighted; opening it keeps the subtitle ids for a later choice.
    scene.raise("openAudioTracks");
    EXPECT_EQ(tracks->count(), 3);
    EXPECT_EQ(scene.property("playerTracksIndex").toInt(), 1);
    scene.player->forget_commands();
    scene.raise("chooseAudioTrack", 2);
    scene.raise("chooseAudioTrack", 3);
    scene.raise("chooseAudioTrack", -1);
    scene.raise("chooseSubtitleTrack", 3);
    EXPECT_EQ(scene.player->commands(), (std::vector<std::string>{"audio 13", "subtitle 23"}));

    // The player's own full-screen view, ended by leaving the player.
    scene.raise("toggleFullscreenView");
    EXPECT_TRUE(scene.property("fullscreenView").toBool());
    scene.raise("toggleFullscreenView");
    EXPECT_FALSE(scene.property("fullscreenView").toBool());
    scene.raise("toggleFullscreenView");
    scene.player->forget_commands();
    scene.raise("closePlayer");
    EXPECT_EQ(scene.player->commands(), (std::vector<std::string>{"stop", "lift 0.00"}))
        << "what plays outside the player has its subtitles in their place";
    EXPECT_FALSE(scene.property("fullscreenView").toBool());
    EXPECT_NE(scene.controller->route().kind, Route::Kind::Player);
    EXPECT_NE(scene.text("view"), "player");
    EXPECT_FALSE(scene.screen<PlayScreen>().state().player_timer.active());
    EXPECT_FALSE(scene.screen<PlayScreen>().playback().playing_media);
}

// A key of the remote as the window gets it: pressed and released at once.
void remote_tap(QQuickWindow* window, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

void type_text(QQuickWindow* window, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &release);
}

// The remote alone gets out of every panel of the player: its Back closes the audio and subtitle
// menus and the bar as Escape does (twice in a row too), its play key pauses and resumes with a
// menu open, and the menu stays until Back.
TEST(PlayerScenarios, TheRemoteClosesThePlayersMenusAndPausesOverThem) {
    Scene scene;
    scene.sources->set("tt1", {source("Dune stream", "https://cdn.example/dune.mkv")});
    scene.player->set_tracks({{"English", 11, true}}, {{"en", 21, false}});
    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    scene.player->set_status(playing_at(60));
    scene.tick();
    QQuickItem* keys = nullptr;
    ASSERT_TRUE(process_until([&] {
        keys = scene.root()->findChild<QQuickItem*>("playerKeys");
        return keys && keys->hasActiveFocus();
    }));
    QQuickItem* overlay = keys->parentItem();
    const auto menu_open = [&] { return overlay->property("menuOpen").toBool(); };

    for (const auto& [opener, text] : {std::pair{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_S, QStringLiteral("s")}}) {
        SCOPED_TRACE(text.toStdString());
        type_text(scene.root(), opener, text);
        ASSERT_TRUE(menu_open());
        scene.player->forget_commands();
        const auto pauses = [&] {
            const auto sent = scene.player->commands();
            return std::count(sent.begin(), sent.end(), std::string("pause"));
        };
        remote_tap(scene.root(), Qt::Key_F15);
        ASSERT_TRUE(process_until([&] { return pauses() == 1; })) << "play or pause with the menu open";
        EXPECT_TRUE(menu_open()) << "the menu stays";
        remote_tap(scene.root(), Qt::Key_F14);
        ASSERT_TRUE(process_until([&] { return !menu_open(); })) << "Back closes the menu";
        EXPECT_EQ(scene.text("view"), "player") << "and only the menu";
        EXPECT_TRUE(keys->hasActiveFocus());
    }

    // Twice in a row: the audio menu opened from the bar, Back closes it, Back again leaves the
    // bar; the player stays until a third.
    remote_tap(scene.root(), Qt::Key_F21); // Down: onto the bar
    ASSERT_TRUE(process_until([&] { return overlay->property("focusedControl").toInt() == 1; }));
    for (int i = 0; i < 2; ++i) remote_tap(scene.root(), Qt::Key_F23); // Right: forward 30, then audio
    ASSERT_TRUE(process_until([&] { return overlay->property("focusedControl").toInt() == 4; }));
    remote_tap(scene.root(), Qt::Key_F13);
    ASSERT_TRUE(process_until(menu_open));
    remote_tap(scene.root(), Qt::Key_F14);
    ASSERT_TRUE(process_until([&] { return !menu_open(); }));
    EXPECT_EQ(overlay->property("focusedControl").toInt(), 4) << "back on the control that opened it";
    remote_tap(scene.root(), Qt::Key_F14);
    ASSERT_TRUE(process_until([&] { return overlay->property("focusedControl").toInt() == -1; }));
    EXPECT_EQ(scene.text("view"), "player");
    remote_tap(scene.root(), Qt::Key_F14);
    ASSERT_TRUE(process_until([&] { return scene.text("view") != "player"; }));
}

// The player's own full-screen view holds the window full screen: a windowed display chosen
// meanwhile (F11 or Settings) waits until the view ends, and the choice is kept.
TEST(PlayerScenarios, AWindowedDisplayChosenUnderThePlayersFullScreenViewWaitsForItsEnd) {
    Scene scene;
    scene.sources->set("tt1", {source("Dune stream", "https://cdn.example/dune.mkv")});
    scene.play(kDune);
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    QQuickWindow* window = scene.controller->root();
    ASSERT_NE(window, nullptr);
    scene.raise("setFullscreen", false);
    ASSERT_NE(window->visibility(), QWindow::FullScreen);

    scene.raise("toggleFullscreenView");
    ASSERT_TRUE(scene.property("fullscreenView").toBool());
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    scene.raise("setFullscreen", true);
    scene.raise("setFullscreen", false);
    EXPECT_EQ(window->visibility(), QWindow::FullScreen) << "the video stays full screen";
    EXPECT_FALSE(scene.controller->appearance().full_screen_mode()) << "the windowed choice is kept";

    scene.raise("toggleFullscreenView");
    EXPECT_FALSE(scene.property("fullscreenView").toBool());
    EXPECT_NE(window->visibility(), QWindow::FullScreen) << "the view's end applies the windowed mode";

    // Ended by leaving the player, the same.
    scene.raise("toggleFullscreenView");
    scene.raise("setFullscreen", false);
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    scene.raise("closePlayer");
    EXPECT_NE(window->visibility(), QWindow::FullScreen);
}

} // namespace
} // namespace nortavine::desktop::player_scenarios
