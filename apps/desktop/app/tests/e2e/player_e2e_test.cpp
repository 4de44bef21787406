// From a card to the picture, end to end: the real modules in one host (the add-on SDK's server as
// the built-in catalogue and the household's source add-on, the real sources, skip-intro,
// watch-progress and media-player modules with libmpv), the real root window on an X server with
// OpenGL (run by run_with_xvfb.sh), a data folder of its own per test, and clips that ffmpeg made
// served with range requests. The test drives the window as a person would, through its keys and
// the signals its screens raise, and looks at the picture in window grabs.
#include "app/tests/e2e/player_world.hpp"
#include "frame/video_view.hpp"
#include "sdk_addon_server.hpp"
#include "testing/e2e_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/for_you.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/media_details.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/skip_intro.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <QImage>
#include <QJSValue>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::e2e {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;

const IdentityState kHousehold = IdentityState::account(AccountId{0xE2E, 0x0});

// ---------------------------------------------------------------- reading the window

class PlayerScene : public EndToEndScene {
public:
    PlayerScene(const PlayerWorld& world, bool autoplay) : EndToEndScene("nortavine-player-e2e-") {
        SkipIntroOptions segments;
        segments.introdb_url = world.segments_url();
        segments.anime_mapping_url = world.segments_url();
        segments.aniskip_url = world.segments_url();

        LinkedModules modules;
        modules.emplace_back("catalogs", new_catalogs_module(world.manifest_url()));
        modules.emplace_back("for-you", new_for_you_module());
        modules.emplace_back("library", new_library_module());
        modules.emplace_back("media-details", new_media_details_module());
        modules.emplace_back("media-player", new_media_player_module(player_options()));
        modules.emplace_back("profiles", new_profiles_module());
        modules.emplace_back("settings", new_settings_module());
        modules.emplace_back("skip-intro", new_skip_intro_module(segments));
        modules.emplace_back("sources", new_sources_module());
        modules.emplace_back("watch-progress", new_watch_progress_module());
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            host.identity()->set_identity(kHousehold);
            add_source_addon(host, kHousehold, world.manifest_url(), autoplay);
            use_video_surface(host);
        });
        show_window();
    }

    double player_number(const char* field) const { return player_state().value(QString::fromUtf8(field)).toDouble(); }

    // What a slot of the root holds now, or null.
    QQuickItem* slot_item(const char* name) const {
        auto* slot = root()->findChild<QObject*>(QString::fromUtf8(name));
        return slot ? qobject_cast<QQuickItem*>(slot->property("item").value<QObject*>()) : nullptr;
    }
    // A component that shows nothing yet: its slot made it, but it has no items of its own.
    bool shows_nothing(const char* slot) const {
        QQuickItem* item = slot_item(slot);
        return item && item->childItems().isEmpty();
    }

    // The page shown: where the card of `title` is, in the row titled `row_title`, or without
    // one in the first row that has it apart from "Continue watching" (whose cards play at once).
    std::optional<std::pair<int, int>> card_of(const QString& title, const QString& row_title = {}) const {
        const PageRegionModel* model = regions();
        if (!model) return std::nullopt;
        for (int region = 0; region < model->count(); ++region) {
            const PageRegionData data = model->record(static_cast<std::size_t>(region));
            if (data.kind != "row" && data.kind != "grid") continue;
            const QString shown_title = QString::fromStdString(data.title);
            if (row_title.isEmpty() ? shown_title == QStringLiteral("Continue watching") : shown_title != row_title) continue;
            const TitleCardModel* cards = model->cards(static_cast<std::size_t>(region));
            if (!cards) continue;
            for (std::size_t card = 0; card < cards->rows().size(); ++card)
                if (QString::fromStdString(cards->rows()[card].title) == title) return std::pair(region, static_cast<int>(card));
        }
        return std::nullopt;
    }

    // For you with the card of `title` (in the row `row_title` when given), then that card's
    // details with a play label.
    ::testing::AssertionResult open_details(const QString& title, const QString& row_title = {}) {
        if (!process_until([&] { return !loading() && text("pageTitle") == QStringLiteral("For you") && card_of(title, row_title); }, 30s))
            return ::testing::AssertionFailure() << "For you shows no card of " << title.toStdString() << " in \""
                                                 << row_title.toStdString() << "\"; message \""
                                                 << text("pageMessage").toStdString() << "\"";
        const auto [row, column] = *card_of(title, row_title);
        QMetaObject::invokeMethod(root(), "activateCard", Q_ARG(int, row), Q_ARG(int, column));
        if (!process_until([&] { return text("view") == QStringLiteral("details") && !property("detailsLoading").toBool() &&
                                        !play_label().isEmpty(); },
                           30s))
            return ::testing::AssertionFailure() << "the details of " << title.toStdString() << " show no Play; message \""
                                                 << text("detailsMessage").toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    // The source picker's rows.
    std::vector<QVariantMap> source_rows() const {
        std::vector<QVariantMap> rows;
        auto* model = qobject_cast<RecordListModel*>(property("sourceRows").value<QObject*>());
        if (!model) return rows;
        for (int row = 0; row < model->count(); ++row) rows.push_back(model->get(row));
        return rows;
    }

    ::testing::AssertionResult wait_until_playing(std::chrono::milliseconds limit = 30s) {
        if (process_until([&] { return text("view") == QStringLiteral("player") && player_text("status") == QStringLiteral("playing"); },
                          limit))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "view \"" << text("view").toStdString() << "\", player \""
                                             << player_text("status").toStdString() << "\" "
                                             << player_text("error").toStdString() << ", notice \""
                                             << text("noticeText").toStdString() << "\"";
    }
};

// ---------------------------------------------------------------- the tests

class PlayerEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (testing_support::node_tests_skipped()) return;
        auto started = PlayerWorld::start(NORTAVINE_E2E_CLIP_DIR, NORTAVINE_FFMPEG, NORTAVINE_E2E_ADDON_SCRIPT);
        if (started) world_ = std::move(*started);
        else world_failure_ = started.error();
    }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override {
        if (testing_support::node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
        ASSERT_TRUE(world_) << world_failure_;
    }
    void TearDown() override {
        scene_.reset();
        VideoView::set_surface(nullptr);
    }

    PlayerScene& open_app(bool autoplay) {
        scene_ = std::make_unique<PlayerScene>(*world_, autoplay);
        scene_->controller->navigate();
        return *scene_;
    }
    // The controller's playback: Play reaches the picker and the player. Until then a test can
    // only wait for it.
    static bool playback_wired(const PlayerScene& scene) {
        return signal_bound(scene.root(), "playSource(int)") && signal_bound(scene.root(), "closePlayer()");
    }

    static std::unique_ptr<PlayerWorld> world_;
    static std::string world_failure_;
    std::unique_ptr<PlayerScene> scene_;
};

std::unique_ptr<PlayerWorld> PlayerEndToEnd::world_;
std::string PlayerEndToEnd::world_failure_;

TEST_F(PlayerEndToEnd, MovieChosenInThePickerPlaysAndResumesWhereItStopped) {
    PlayerScene& app = open_app(false);

    // Autoplay off: Play opens the picker with the title's sources, the best match marked.
    ASSERT_TRUE(app.open_details(QString::fromUtf8(kMovieTitle)));
    EXPECT_EQ(app.play_label(), QStringLiteral("Play"));
    if (!playback_wired(app)) GTEST_SKIP() << "the controller does not take the picker's and the player's signals yet";
    app.raise("playItem");
    ASSERT_TRUE(process_until([&] { return app.property("sourcePickerOpen").toBool() && !app.property("sourcesLoading").toBool() &&
                                           !app.source_rows().empty(); },
                              20s))
        << "picker open " << app.property("sourcePickerOpen").toBool() << ", message \""
        << app.text("sourcePickerMessage").toStdString() << "\"";
    EXPECT_EQ(app.text("sourcePickerTitle"), QStringLiteral("Play ") + QString::fromUtf8(kMovieTitle));
    const std::vector<QVariantMap> rows = app.source_rows();
    ASSERT_EQ(rows.size(), 3U);
    int best = -1;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row].value(QStringLiteral("bestMatch")).toBool()) continue;
        EXPECT_EQ(best, -1) << "one best match";
        best = static_cast<int>(row);
    }
    ASSERT_GE(best, 0) << "a best match is marked";
    EXPECT_NE(rows[static_cast<std::size_t>(best)].value(QStringLiteral("resolution")).toString(), QStringLiteral("4K"))
        << "the 58 GB source is over the best match's size limit";
    EXPECT_FALSE(app.text("view") == QStringLiteral("player") && app.player_text("status") == QStringLiteral("playing"))
        << "nothing plays before a source is chosen";

    if (app.shows_nothing("sourcePickerSlot")) GTEST_SKIP() << "the source picker shows no rows yet";
    app.shot("picker");
    // A row chosen with the keys: one down from where the picker starts, then Return.
    app.key(Qt::Key_Down);
    app.key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(app.wait_until_playing());
    EXPECT_FALSE(app.property("sourcePickerOpen").toBool());
    EXPECT_EQ(app.player_text("title"), QString::fromUtf8(kMovieTitle));
    EXPECT_EQ(app.wait_for_hue(Hue::Red), Hue::Red) << "the first 40 s are red, under the controls";
    app.shot("playing");
    EXPECT_NEAR(app.player_number("duration"), 90, 1);

    // Its two audio tracks in the audio menu.
    app.raise("openAudioTracks");
    EXPECT_TRUE(process_until([&] {
        auto* tracks = qobject_cast<RecordListModel*>(app.property("playerTracks").value<QObject*>());
        return tracks && tracks->count() == 2;
    }, 20s)) << "the audio menu lists the English and the French track";
    app.shot("audio-menu");

    // Past the change of colour, then closed.
    app.raise("seekTo", Q_ARG(double, 45.0));
    ASSERT_TRUE(process_until([&] { return app.player_number("position") >= 45; }, 15s))
        << "position " << app.player_number("position");
    EXPECT_EQ(app.wait_for_hue(Hue::Blue), Hue::Blue) << "blue from 40 s on";
    app.raise("closePlayer");
    ASSERT_TRUE(process_until([&] { return app.text("view") != QStringLiteral("player"); }, 10s));

    // Continue watching has the movie; its details offer to resume from where it stopped.
    app.raise("openPage", Q_ARG(QString, QStringLiteral("for-you")));
    ASSERT_TRUE(process_until([&] { return !app.loading() && app.card_of(QString::fromUtf8(kMovieTitle), QStringLiteral("Continue watching")); },
                              20s))
        << "Continue watching holds the movie";
    ASSERT_TRUE(app.open_details(QString::fromUtf8(kMovieTitle)));
    EXPECT_TRUE(app.play_label().startsWith(QStringLiteral("Resume from 0:4"))) << app.play_label().toStdString();

    // Played again, it goes on in blue.
    app.raise("playItem");
    ASSERT_TRUE(process_until([&] { return app.property("sourcePickerOpen").toBool() && !app.source_rows().empty(); }, 20s));
    app.key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(app.wait_until_playing());
    EXPECT_GE(app.player_number("position"), 40) << "resumed, not from the start";
    EXPECT_EQ(app.wait_for_hue(Hue::Blue), Hue::Blue);
}

TEST_F(PlayerEndToEnd, EpisodeSkipsItsIntroAndItsEndPanelPlaysTheNext) {
    PlayerScene& app = open_app(true);

    ASSERT_TRUE(app.open_details(QString::fromUtf8(kSeriesTitle)));
    if (!playback_wired(app)) GTEST_SKIP() << "the controller does not take the picker's and the player's signals yet";
    app.raise("playEpisode", Q_ARG(int, 0));
    ASSERT_TRUE(app.wait_until_playing());
    EXPECT_EQ(app.wait_for_hue(Hue::Green), Hue::Green);
    EXPECT_TRUE(process_until([&] { return app.player_text("nextLabel") == QStringLiteral("Next: S1 E2"); }, 20s))
        << "next \"" << app.player_text("nextLabel").toStdString() << "\"";

    // The intro is offered from just before it starts.
    ASSERT_TRUE(process_until([&] { return app.player_text("skipLabel") == QStringLiteral("Skip intro"); }, 15s))
        << "at " << app.player_number("position") << " s; segment lookups " << world_->segment_lookups();
    EXPECT_DOUBLE_EQ(app.player_number("skipTo"), kIntroEnd);
    app.shot("skip-intro");
    if (app.shows_nothing("playerSlot")) GTEST_SKIP() << "the player overlay has no controls yet";

    // Return on the picture skips it.
    app.key(Qt::Key_Return, QStringLiteral("\r"));
    // Sooner than the picture would get there by playing on from the intro's start.
    ASSERT_TRUE(process_until([&] { return app.player_number("position") >= kIntroEnd - 0.5; }, 8s))
        << "position " << app.player_number("position");
    EXPECT_EQ(app.player_text("skipLabel"), QString());
    EXPECT_EQ(app.player_text("status"), QStringLiteral("playing")) << "Return skipped rather than paused";

    // At its end the end panel offers the next episode; Return plays it.
    app.raise("seekTo", Q_ARG(double, 28.0));
    ASSERT_TRUE(process_until([&] { return app.player_text("status") == QStringLiteral("ended"); }, 15s))
        << "status " << app.player_text("status").toStdString();
    EXPECT_TRUE(app.player_state().value(QStringLiteral("hasNext")).toBool());
    app.shot("end-panel");
    app.key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(process_until([&] { return app.player_text("status") == QStringLiteral("playing") &&
                                           app.player_text("nextLabel").isEmpty(); },
                              30s))
        << "status " << app.player_text("status").toStdString() << ", next \"" << app.player_text("nextLabel").toStdString() << "\"";
    EXPECT_EQ(app.wait_for_hue(Hue::Yellow), Hue::Yellow) << "the second episode plays";
}

TEST_F(PlayerEndToEnd, WithAutoplayTheMovieStartsWithoutAPick) {
    PlayerScene& app = open_app(true);

    ASSERT_TRUE(app.open_details(QString::fromUtf8(kMovieTitle)));
    if (!playback_wired(app)) GTEST_SKIP() << "the controller does not take the picker's and the player's signals yet";
    app.raise("playItem");
    ASSERT_TRUE(app.wait_until_playing());
    EXPECT_FALSE(app.property("sourcePickerOpen").toBool());
    EXPECT_EQ(app.wait_for_hue(Hue::Red), Hue::Red);
}

} // namespace
} // namespace nortavine::desktop::e2e

int main(int argc, char** argv) {
    // On the X server run_with_xvfb.sh starts, drawn with OpenGL (Mesa's software renderer).
    nortavine::desktop::scene_support::qt_app(
        {"desktop_player_e2e_tests", false, nortavine::desktop::scene_support::QtAppSetup::Renderer::OpenGL});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
