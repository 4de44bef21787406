// A download from the play menu to the picture, online and then offline: the tests' catalogue
// add-on (the add-on SDK under Node.js, serving a clip ffmpeg made at every stream address) as the
// built-in catalogue and the household's source add-on, the real downloads, sources,
// watch-progress, library, details, For you and media-player modules with libmpv, on the real
// root window on an X server (run_with_xvfb.sh). The add-on's server is then stopped, as when the
// household is offline, and the titles open and play from what was downloaded.
#include "content/page_models.hpp"
#include "frame/video_view.hpp"
#include "qml_warnings.hpp"
#include "sdk_addon_server.hpp"
#include "test_clips.hpp"
#include "testing/e2e_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/for_you.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/media_details.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <QImage>
#include <QJSValue>
#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace nortavine::desktop::e2e {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::SdkAddonServer;

const IdentityState kOffline = IdentityState::account(AccountId{0xD0D0, 0x1});
constexpr const char* kFilm = "The Lantern Keeper";
constexpr const char* kSeries = "Harbor Lights";
constexpr const char* kFromDownloads =
    "This title's details can't be reached right now. What you downloaded of it is here, and plays offline.";

// The add-on's "Details Catalog" (a film and a series with its seasons) on a server of the test's
// own, every stream of it the one clip in `clips`.
std::expected<std::unique_ptr<SdkAddonServer>, std::string> start_addon(const std::filesystem::path& clips) {
    ::setenv("NORTAVINE_TRY_CLIPS", clips.c_str(), 1);
    return SdkAddonServer::start(NORTAVINE_E2E_CATALOG_ADDON_SCRIPT, 15s);
}

std::string details_manifest(const SdkAddonServer& addon) {
    std::string url = addon.manifest_url();
    return url.substr(0, url.size() - std::string("/manifest.json").size()) + "/details/manifest.json";
}

class OfflineScene : public EndToEndScene {
public:
    explicit OfflineScene(const std::string& manifest) : EndToEndScene("nortavine-downloads-e2e-") {
        LinkedModules modules;
        modules.emplace_back("catalogs", new_catalogs_module(manifest));
        modules.emplace_back("downloads", new_downloads_module());
        modules.emplace_back("for-you", new_for_you_module());
        modules.emplace_back("library", new_library_module());
        modules.emplace_back("media-details", new_media_details_module());
        modules.emplace_back("media-player", new_media_player_module(player_options()));
        modules.emplace_back("profiles", new_profiles_module());
        modules.emplace_back("settings", new_settings_module());
        modules.emplace_back("sources", new_sources_module());
        modules.emplace_back("watch-progress", new_watch_progress_module());
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            host.identity()->set_identity(kOffline);
            // The household chooses its source each time, so that the rows can be looked at.
            add_source_addon(host, kOffline, manifest, false);
            use_video_surface(host);
        });
        show_window();
        controller->navigate();
    }

    // Whether the keys reach the picker: the window's focus is inside it (a page beneath that
    // took the focus as it loaded gives it back on the next turn of the event loop).
    bool picker_has_keys() const {
        auto* slot = root()->findChild<QObject*>(QStringLiteral("sourcePickerSlot"));
        auto* picker = slot ? qobject_cast<QQuickItem*>(slot->property("item").value<QObject*>()) : nullptr;
        for (QQuickItem* item = root()->activeFocusItem(); picker && item; item = item->parentItem())
            if (item == picker) return true;
        return false;
    }
    // The picker's first row chosen by keys: Up brings the keys into use on it (its row takes the
    // focus, once the list has made it), Return plays it.
    ::testing::AssertionResult choose_first_row() {
        if (!process_until([&] { return picker_has_keys(); }, 10s))
            return ::testing::AssertionFailure() << "the picker does not have the keys";
        key(Qt::Key_Up);
        if (!process_until([&] { return picker_has_keys() && root()->activeFocusItem()->objectName() == QStringLiteral("rowFocus"); },
                           10s))
            return ::testing::AssertionFailure() << "no row of the picker took the focus";
        key(Qt::Key_Return, QStringLiteral("\r"));
        return ::testing::AssertionSuccess();
    }
    double position() const { return player_state().value(QStringLiteral("position")).toDouble(); }
    QVariantMap details() const { return record_of(property("detailsData")); }

    // Where the card of `title` is on the page shown: in the region titled `region` when given.
    std::optional<std::pair<int, int>> card_of(const QString& title, const QString& region = {}) const {
        const PageRegionModel* model = regions();
        if (!model) return std::nullopt;
        for (int r = 0; r < model->count(); ++r) {
            const PageRegionData data = model->record(static_cast<std::size_t>(r));
            if (!region.isEmpty() && QString::fromStdString(data.title) != region) continue;
            const TitleCardModel* cards = model->cards(static_cast<std::size_t>(r));
            if (!cards) continue;
            for (std::size_t c = 0; c < cards->rows().size(); ++c)
                if (QString::fromStdString(cards->rows()[c].title) == title) return std::pair(r, static_cast<int>(c));
        }
        return std::nullopt;
    }

    // The card of `title` on page `page`, then its details with a Play.
    ::testing::AssertionResult open_details(const QString& page, const QString& title, const QString& region = {}) {
        raise("openPage", Q_ARG(QString, page));
        if (!process_until([&] { return !loading() && card_of(title, region); }, 30s))
            return ::testing::AssertionFailure() << page.toStdString() << " shows no card of " << title.toStdString()
                                                 << "; message \"" << text("pageMessage").toStdString() << "\"";
        const auto [row, column] = *card_of(title, region);
        raise("activateCard", Q_ARG(int, row), Q_ARG(int, column));
        if (!process_until([&] { return text("view") == QStringLiteral("details") && !property("detailsLoading").toBool() &&
                                        (!play_label().isEmpty() || !text("detailsMessage").isEmpty()); },
                           30s) ||
            !text("detailsMessage").isEmpty())
            return ::testing::AssertionFailure() << "the details of " << title.toStdString() << " show no Play; message \""
                                                 << text("detailsMessage").toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    std::vector<SourceRowData> rows() const {
        auto* model = dynamic_cast<SourceRowModel*>(property("sourceRows").value<QObject*>());
        return model ? model->rows() : std::vector<SourceRowData>{};
    }
    // The picker open with its answer in.
    ::testing::AssertionResult picker_with_rows(std::size_t count) {
        if (process_until([&] { return property("sourcePickerOpen").toBool() && !property("sourcesLoading").toBool() &&
                                       rows().size() == count; },
                          30s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "picker open " << property("sourcePickerOpen").toBool() << ", "
                                             << rows().size() << " rows, message \""
                                             << text("sourcePickerMessage").toStdString() << "\"";
    }
    ::testing::AssertionResult notice(const std::string& expected) {
        if (process_until([&] { return text("noticeText").toStdString() == expected; }, 20s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "notice \"" << text("noticeText").toStdString() << "\"";
    }
    ::testing::AssertionResult playing_from(double at_least) {
        if (process_until([&] { return text("view") == QStringLiteral("player") &&
                                       player_text("status") == QStringLiteral("playing") && position() >= at_least; },
                          30s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "view \"" << text("view").toStdString() << "\", player \""
                                             << player_text("status").toStdString() << "\" "
                                             << player_text("error").toStdString() << " at " << position()
                                             << ", notice \"" << text("noticeText").toStdString() << "\"";
    }
    // Seeks to `seconds`, waits until the player is there, then leaves the player for the title's
    // page, and waits until that page shows the progress stored (its Play reads `label`...).
    ::testing::AssertionResult stop_at(double seconds, const QString& label) {
        raise("seekTo", Q_ARG(double, seconds));
        if (!process_until([&] { return position() >= seconds; }, 15s))
            return ::testing::AssertionFailure() << "at " << position() << " s, not " << seconds;
        raise("closePlayer");
        if (!process_until([&] { return text("view") == QStringLiteral("details") && play_label().startsWith(label); }, 20s))
            return ::testing::AssertionFailure() << "view \"" << text("view").toStdString() << "\", Play reads \""
                                                 << play_label().toStdString() << "\", not " << label.toStdString();
        return ::testing::AssertionSuccess();
    }
    // The Downloads card's lines, as Settings shows them.
    std::string downloads_card() {
        auto card = require_service<ConnectionService>(*host().capabilities(), *parse_capability_key("ConnectionDownloads@1"));
        if (!card) return {};
        auto shown = wait_for_task(host().runtime(), (*card)->card(kOffline));
        return shown ? shown->status : std::string();
    }
    ::testing::AssertionResult downloaded(const std::string& line) {
        if (process_until([&] { return downloads_card().find(line) != std::string::npos; }, 60s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the Downloads card reads \"" << downloads_card() << "\"";
    }
};

class DownloadsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing_support::node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
        // A picture asked for again at another size fails once its page is left, or once the
        // add-on's server has stopped: the card keeps its placeholder.
        testing_support::allow_qml_warning(QStringLiteral("QML CardArtwork: the picture could not be loaded"));
        // The one clip every stream of the add-on serves: 90 s, red until 40 s, then blue.
        const std::filesystem::path clips = std::filesystem::path(NORTAVINE_E2E_CLIP_DIR) / "downloads-served";
        auto clip = testing_support::cached_clip(clips, testing_support::red_then_blue_movie(), NORTAVINE_FFMPEG);
        ASSERT_TRUE(clip) << clip.error();
        auto addon = start_addon(clips);
        ASSERT_TRUE(addon) << addon.error();
        addon_ = std::move(*addon);
        scene_ = std::make_unique<OfflineScene>(details_manifest(*addon_));
    }
    void TearDown() override {
        scene_.reset();
        VideoView::set_surface(nullptr);
        addon_.reset();
    }
    // The household goes offline: the add-on's server (catalogue, metadata and streams) stops.
    void go_offline() { addon_.reset(); }

    std::unique_ptr<SdkAddonServer> addon_;
    std::unique_ptr<OfflineScene> scene_;
};

TEST_F(DownloadsEndToEnd, AFilmPlaysFromItsDownloadOnlineAndOfflineFromTheLibraryAndContinueWatching) {
    OfflineScene& app = *scene_;
    const QString film = QString::fromUtf8(kFilm);
    ASSERT_TRUE(app.open_details(QStringLiteral("for-you"), film));
    app.raise("toggleLibrary");
    ASSERT_TRUE(app.notice("Added The Lantern Keeper to your library"));

    // The add-on's one source, downloaded from the picker.
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    app.raise("startDownload", Q_ARG(int, 0));
    ASSERT_TRUE(app.notice("Downloading The Lantern Keeper. Progress is under Settings, Downloads."));
    ASSERT_TRUE(app.downloaded("The Lantern Keeper: ready offline"));
    // A second Download of it starts no second copy.
    app.raise("startDownload", Q_ARG(int, 0));
    ASSERT_TRUE(app.notice("The Lantern Keeper is already downloaded. It plays offline from the play menu."));
    EXPECT_EQ(app.downloads_card(), "The Lantern Keeper: ready offline");
    app.raise("closeSourcePicker");

    // Opened again, the picker lists the download first, by its name, without a path or a
    // Download of its own; Return on it plays the file.
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(2));
    const std::vector<SourceRowData> rows = app.rows();
    EXPECT_EQ(rows[0].name, "Downloaded \u00b7 Plays offline");
    EXPECT_EQ(rows[0].summary, kFilm);
    EXPECT_FALSE(rows[0].downloadable);
    EXPECT_TRUE(rows[1].downloadable);
    EXPECT_EQ(rows[0].description.find('/'), std::string::npos) << rows[0].description;
    ASSERT_TRUE(process_until([&] { return app.picker_has_keys(); }, 10s));
    app.key(Qt::Key_Up); // the keys in use: the first row shows its focus
    app.shot("downloads-picker");
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(0));
    EXPECT_EQ(app.player_text("title"), film);
    EXPECT_EQ(app.wait_for_hue(Hue::Red), Hue::Red);
    ASSERT_TRUE(app.stop_at(45, QStringLiteral("Resume from 0:4")));

    go_offline();

    // From the library: the page opens from what the household keeps, and resumes the download.
    ASSERT_TRUE(app.open_details(QStringLiteral("library"), film));
    EXPECT_EQ(app.details().value(QStringLiteral("overview")).toString(), QString::fromUtf8(kFromDownloads));
    EXPECT_TRUE(app.play_label().startsWith(QStringLiteral("Resume from 0:4"))) << app.play_label().toStdString();
    app.shot("downloads-offline-page");
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    EXPECT_EQ(app.rows()[0].name, "Downloaded \u00b7 Plays offline");
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(40)) << "resumed where it stopped";
    EXPECT_EQ(app.wait_for_hue(Hue::Blue), Hue::Blue);
    ASSERT_TRUE(app.stop_at(60, QStringLiteral("Resume from 1:0")));

    // From Continue watching on For you, which shows without the catalogues.
    ASSERT_TRUE(app.open_details(QStringLiteral("for-you"), film, QStringLiteral("Continue watching")));
    EXPECT_TRUE(app.play_label().startsWith(QStringLiteral("Resume from 1:0"))) << app.play_label().toStdString();
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(55));
}

// A film downloaded and never added to the library nor played: offline, the Downloads section's
// "Open" opens its page, which plays it.
TEST_F(DownloadsEndToEnd, AFilmOnlyDownloadedOpensFromTheDownloadsSectionAndPlaysOffline) {
    OfflineScene& app = *scene_;
    const QString film = QString::fromUtf8(kFilm);
    ASSERT_TRUE(app.open_details(QStringLiteral("for-you"), film));
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    app.raise("startDownload", Q_ARG(int, 0));
    ASSERT_TRUE(app.notice("Downloading The Lantern Keeper. Progress is under Settings, Downloads."));
    ASSERT_TRUE(app.downloaded("The Lantern Keeper: ready offline"));
    app.raise("closeSourcePicker");

    go_offline();

    app.raise("openPage", Q_ARG(QString, QStringLiteral("settings")));
    const auto settings_list = [&](const char* name) {
        return record_of(app.property("settingsState")).value(QString::fromLatin1(name)).toList();
    };
    int card = -1;
    ASSERT_TRUE(process_until([&] {
        const QVariantList cards = settings_list("serviceCards");
        for (int i = 0; i < cards.size(); ++i) {
            const QVariantMap row = record_of(cards[i]);
            if (row.value(QStringLiteral("service")).toString() != QStringLiteral("ConnectionDownloads@1")) continue;
            // Each download is an entry of the card, with its own buttons.
            for (const QVariant& entry : row.value(QStringLiteral("entryRows")).toList())
                for (const QVariant& action : record_of(entry).value(QStringLiteral("actionRows")).toList())
                    if (record_of(action).value(QStringLiteral("label")).toString() == QStringLiteral("Open The Lantern Keeper"))
                        card = i;
        }
        return card >= 0;
    }, 30s));
    bool listed = false;
    for (const QVariant& section : settings_list("sections"))
        listed = listed || record_of(section).value(QStringLiteral("id")).toString() == QStringLiteral("downloads");
    EXPECT_TRUE(listed) << "the Downloads section is listed";

    app.raise("connectionAction", Q_ARG(int, card), Q_ARG(QString, QStringLiteral("open:1")));
    ASSERT_TRUE(process_until([&] { return app.text("view") == QStringLiteral("details") &&
                                           !app.property("detailsLoading").toBool() && !app.play_label().isEmpty(); },
                              30s))
        << "view \"" << app.text("view").toStdString() << "\", message \"" << app.text("detailsMessage").toStdString()
        << "\"";
    EXPECT_EQ(app.details().value(QStringLiteral("overview")).toString(), QString::fromUtf8(kFromDownloads));
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    EXPECT_EQ(app.rows()[0].name, "Downloaded \u00b7 Plays offline");
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(0));
    EXPECT_EQ(app.player_text("title"), film);
    EXPECT_EQ(app.wait_for_hue(Hue::Red), Hue::Red);
}

TEST_F(DownloadsEndToEnd, AnEpisodeDownloadedPlaysOfflineFromContinueWatching) {
    OfflineScene& app = *scene_;
    const QString series = QString::fromUtf8(kSeries);
    ASSERT_TRUE(app.open_details(QStringLiteral("for-you"), series));
    EXPECT_EQ(app.play_label(), QStringLiteral("Play S1 E1"));
    app.raise("playEpisode", Q_ARG(int, 0));
    ASSERT_TRUE(app.picker_with_rows(1));
    app.raise("startDownload", Q_ARG(int, 0));
    ASSERT_TRUE(app.notice("Downloading Harbor Lights S1 E1. Progress is under Settings, Downloads."));
    ASSERT_TRUE(app.downloaded("Harbor Lights S1 E1: ready offline"));
    app.raise("closeSourcePicker");

    // Played from its download, and stopped part way.
    app.raise("playEpisode", Q_ARG(int, 0));
    ASSERT_TRUE(app.picker_with_rows(2));
    EXPECT_EQ(app.rows()[0].summary, "Harbor Lights S1 E1");
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(0));
    ASSERT_TRUE(app.stop_at(45, QStringLiteral("Continue S1 E1")));

    go_offline();

    ASSERT_TRUE(app.open_details(QStringLiteral("for-you"), series, QStringLiteral("Continue watching")));
    EXPECT_EQ(app.details().value(QStringLiteral("overview")).toString(), QString::fromUtf8(kFromDownloads));
    EXPECT_EQ(app.play_label(), QStringLiteral("Continue S1 E1"));
    app.raise("playItem");
    ASSERT_TRUE(app.picker_with_rows(1));
    ASSERT_TRUE(app.choose_first_row());
    ASSERT_TRUE(app.playing_from(40)) << "resumed where it stopped";
    EXPECT_EQ(app.wait_for_hue(Hue::Blue), Hue::Blue);
    EXPECT_EQ(app.player_text("title"), series);
}

} // namespace
} // namespace nortavine::desktop::e2e
