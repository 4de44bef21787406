// Live TV end to end: the real live-tv module with a provider's M3U playlist and XMLTV guide on
// 127.0.0.1 (live_world.hpp), the real media-player module with libmpv playing the channels'
// clips, the real root window on an X server with OpenGL (run by run_with_xvfb.sh) and a data
// folder of its own per test. The household's provider is added through the Live TV card, as
// Settings adds it. The test drives the window by its keys, as a person would, and looks at the
// picture in window grabs: the channel's colour inside the preview box and the page around it,
// then full screen, a channel change and back to the preview; a finished programme through
// catch-up.
#include "frame/globals.hpp"
#include "frame/video_view.hpp"
#include "screens/guide/tests/e2e/live_world.hpp"
#include "testing/e2e_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QImage>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::e2e {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;

const IdentityState kHousehold = IdentityState::account(AccountId{0xE2E, 0x1});

// ---------------------------------------------------------------- the app

class LiveScene : public EndToEndScene {
public:
    explicit LiveScene(const LiveWorld& world) : EndToEndScene("nortavine-live-e2e-") {
        auto credentials = std::make_shared<MemoryCredentialStore>();

        LinkedModules modules;
        modules.emplace_back("live-tv", new_live_tv_module(credentials));
        modules.emplace_back("media-player", new_media_player_module(player_options()));
        modules.emplace_back("profiles", new_profiles_module());
        modules.emplace_back("settings", new_settings_module());
        modules.emplace_back("sources", new_sources_module());
        modules.emplace_back("watch-progress", new_watch_progress_module());
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            host.identity()->set_identity(kHousehold);
            const auto capabilities = host.capabilities();
            // The household added its provider in Settings' Live TV card.
            auto card = require_service<ConnectionService>(*capabilities, CapabilityKey{"ConnectionIptv", 1});
            if (!card) throw std::runtime_error("a module of live TV is missing");
            FieldValues fields;
            fields.emplace_back("m3u", world.playlist_url());
            auto added = wait_for_task(host.runtime(), (*card)->submit(kHousehold, std::move(fields)));
            if (!added) throw std::runtime_error("the provider was refused: " + added.error().message);
            use_video_surface(host);
        });
        theme_ = engine().singletonInstance<QObject*>(qmlTypeId("Nortavine", 1, 0, "Theme"));
        show_window();
    }

    // A key typed on the window, and a moment for the page to answer it.
    void key(Qt::Key which, const QString& text = {}) {
        EndToEndScene::key(which, text);
        process_until([] { return false; }, 60ms);
    }
    void press_return() { key(Qt::Key_Return, QStringLiteral("\r")); }

    // The guide region of the page shown, when it has one.
    std::optional<PageRegionData> guide() const {
        const PageRegionModel* model = regions();
        if (!model || model->count() == 0) return std::nullopt;
        PageRegionData region = model->record(0);
        if (region.kind != "guide") return std::nullopt;
        return region;
    }
    int channel_row(const char* name) const {
        const auto region = guide();
        if (!region) return -1;
        for (std::size_t row = 0; row < region->channels.size(); ++row)
            if (region->channels[row].name == name) return static_cast<int>(row);
        return -1;
    }

    // The focus position, as (zone, group, row, column).
    QString zone() const { return focus()->property("zone").toString(); }
    int group() const { return focus()->property("focusGroup").toInt(); }
    int row() const { return focus()->property("focusRow").toInt(); }
    int column() const { return focus()->property("focusIndex").toInt(); }
    bool at_cell(int channel, int programme) const {
        return zone() == QStringLiteral("content") && group() == 3 && row() == channel && column() == programme;
    }

    // Into the programme grid by the arrow keys and to the cell (channel, programme): from the
    // navigation the key that points into the page (the side bar's Right), from the preview's
    // buttons and the time bar Down, from the categories and the search field Right, from More
    // channels Up; then up or down a row, left or right a cell.
    ::testing::AssertionResult walk_to(int channel, int programme) {
        for (int step = 0; step < 40 && !at_cell(channel, programme); ++step) {
            if (zone() != QStringLiteral("content")) key(Qt::Key_Right);
            else if (group() == 0 || group() == 2) key(Qt::Key_Down);
            else if (group() == 4) key(Qt::Key_Up);
            else if (group() != 3) key(Qt::Key_Right);
            else if (row() < channel) key(Qt::Key_Down);
            else if (row() > channel) key(Qt::Key_Up);
            else if (column() < programme) key(Qt::Key_Right);
            else key(Qt::Key_Left);
        }
        if (at_cell(channel, programme)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the focus is at " << zone().toStdString() << " (" << group() << ", " << row()
                                             << ", " << column() << "), not at the cell (3, " << channel << ", "
                                             << programme << ")";
    }

    // The preview box as the page reports it, in window coordinates.
    QRect preview_box() const {
        const PreviewArea* area = PreviewArea::instance();
        return QRectF(area->x(), area->y(), area->width(), area->height()).toRect();
    }
    bool preview_active() const { return PreviewArea::instance()->active(); }
    Hue box_hue() {
        const QImage image = grab();
        return hue_of(patch_colour(image, preview_box().center()));
    }
    QColor page_background() const { return theme_ ? theme_->property("bg").value<QColor>() : QColor(); }

    // With NORTAVINE_E2E_SHOTS set to a folder, a grab of the window saved there as live-`name`.png.
    void shot(const char* name) { EndToEndScene::shot(("live-" + std::string(name)).c_str()); }

    // Live TV opened from the navigation: its guide with the provider's three channels.
    ::testing::AssertionResult open_guide() {
        if (!QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QStringLiteral("live-tv"))))
            return ::testing::AssertionFailure() << "the root window has no openPage";
        if (process_until([&] { return !loading() && guide() && guide()->channels.size() == 3; }, 30s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "page \"" << text("pageTitle").toStdString() << "\", message \""
                                             << text("pageMessage").toStdString() << "\", "
                                             << (guide() ? guide()->channels.size() : 0) << " channels";
    }

private:
    QObject* theme_ = nullptr;
};

// ---------------------------------------------------------------- the tests

class LiveTvEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = LiveWorld::start(NORTAVINE_E2E_CLIP_DIR, NORTAVINE_FFMPEG);
        if (started) world_ = std::move(*started);
        else world_failure_ = started.error();
    }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override { ASSERT_TRUE(world_) << world_failure_; }
    void TearDown() override {
        scene_.reset();
        VideoView::set_surface(nullptr);
        // The window's globals outlive a scene: the next one starts without a preview playing.
        PreviewArea::instance()->set_active(false);
    }

    LiveScene& open_app() {
        scene_ = std::make_unique<LiveScene>(*world_);
        scene_->controller->navigate();
        return *scene_;
    }
    // The controller's live playback: the player's channel switcher is bound (it plays channels).
    static bool live_wired(const LiveScene& scene) { return signal_bound(scene.root(), "liveStepChannel(int)"); }

    // The cell of `channel` on air now, or -1.
    static int on_air(const PageRegionData& region, int channel) {
        const auto& programmes = region.channels[static_cast<std::size_t>(channel)].programmes;
        for (std::size_t cell = 0; cell < programmes.size(); ++cell)
            if (programmes[cell].on_air) return static_cast<int>(cell);
        return -1;
    }

    static std::unique_ptr<LiveWorld> world_;
    static std::string world_failure_;
    std::unique_ptr<LiveScene> scene_;
};

std::unique_ptr<LiveWorld> LiveTvEndToEnd::world_;
std::string LiveTvEndToEnd::world_failure_;

TEST_F(LiveTvEndToEnd, TheGuideListsTheProvidersChannelsWithTheirProgrammesAroundNow) {
    LiveScene& app = open_app();
    ASSERT_TRUE(app.open_guide());
    const PageRegionData region = *app.guide();
    const int red = app.channel_row(kRedChannel), green = app.channel_row(kGreenChannel), blue = app.channel_row(kBlueChannel);
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    ASSERT_GE(blue, 0);
    EXPECT_GE(region.now_offset_minutes, 0) << "the window holds now";
    EXPECT_EQ(region.time_labels.size(), 8U) << "one label each half hour of the four hours";

    // Half-hour programmes across the four hours, one of them on air; the finished ones of the
    // catch-up channel can be played again, the other channel's cannot.
    for (const int channel : {red, green}) {
        SCOPED_TRACE(region.channels[static_cast<std::size_t>(channel)].name);
        const auto& programmes = region.channels[static_cast<std::size_t>(channel)].programmes;
        EXPECT_GE(programmes.size(), 8U);
        ASSERT_GE(on_air(region, channel), 1) << "a finished programme comes before the one on air";
        const auto& finished = programmes[static_cast<std::size_t>(on_air(region, channel) - 1)];
        EXPECT_TRUE(finished.finished);
        EXPECT_EQ(finished.has_catch_up, channel == red);
    }
    // A channel without guide data shows one placeholder across the window.
    EXPECT_EQ(region.channels[static_cast<std::size_t>(blue)].programmes.size(), 1U);
    app.shot("guide");
}

TEST_F(LiveTvEndToEnd, PreviewInTheBoxThenFullScreenAChannelChangeAndBackToThePreview) {
    LiveScene& app = open_app();
    ASSERT_TRUE(app.open_guide());
    if (!live_wired(app)) GTEST_SKIP() << "the controller does not play channels yet";
    const int green = app.channel_row(kGreenChannel), red = app.channel_row(kRedChannel);
    ASSERT_EQ(red + 1, green) << "Up in the player goes from the green channel to the red one";
    const int cell = on_air(*app.guide(), green);
    ASSERT_GE(cell, 0);

    // Return on the green channel's programme on air: it plays in the preview box, and only there.
    ASSERT_TRUE(app.walk_to(green, cell));
    app.press_return();
    ASSERT_TRUE(process_until([&] { return app.preview_active(); }, 20s)) << "no preview started";
    EXPECT_EQ(app.text("view"), QStringLiteral("page"));
    const QRect box = app.preview_box();
    // The box of the layout the window's page has (the full one or the compact one), 16:9.
    const auto* laid_out = app.root()->findChild<QQuickItem*>(QStringLiteral("guidePreviewBox"));
    ASSERT_NE(laid_out, nullptr);
    EXPECT_EQ(box.size(), laid_out->size().toSize());
    EXPECT_NEAR(box.width() * 9.0 / 16.0, box.height(), 1.0);
    EXPECT_EQ(app.wait_for(Hue::Green, [&] { return app.box_hue(); }), Hue::Green) << "the clip's colour inside the box";
    const QImage image = app.grab();
    // Left of the box and below it: the page's background, none of the clip's colour.
    for (const QPoint outside : {QPoint(box.left() - 24, box.center().y()), QPoint(box.center().x(), box.bottom() + 12),
                                 QPoint(box.right() + 30, box.top() + 4)}) {
        SCOPED_TRACE(std::to_string(outside.x()) + ", " + std::to_string(outside.y()));
        EXPECT_NE(hue_of(patch_colour(image, outside)), Hue::Green);
    }
    const QColor beside = patch_colour(image, QPoint(box.left() - 24, box.center().y()));
    const QColor background = app.page_background();
    EXPECT_LT(std::abs(beside.red() - background.red()) + std::abs(beside.green() - background.green()) +
                  std::abs(beside.blue() - background.blue()),
              60)
        << "beside the box: " << beside.name().toStdString() << ", the page's background " << background.name().toStdString();
    EXPECT_FALSE(app.text("nowPlayingTitle").isEmpty()) << "the status label names what plays";
    const int streams = world_->live_requests("green");
    app.shot("preview");

    // Return again: the same playback full screen, without a new stream request.
    app.press_return();
    ASSERT_TRUE(process_until([&] { return app.text("view") == QStringLiteral("player"); }, 10s))
        << "view \"" << app.text("view").toStdString() << "\"";
    EXPECT_EQ(app.wait_for(Hue::Green, [&] { return app.picture_hue(); }), Hue::Green) << "full screen";
    EXPECT_EQ(world_->live_requests("green"), streams) << "the preview's stream goes on full screen";
    app.shot("full-screen");

    // Up in the player: the red channel, with its banner.
    app.key(Qt::Key_Up);
    EXPECT_TRUE(process_until([&] { return app.text("liveChannelText").contains(QString::fromUtf8(kRedChannel)); }, 5s))
        << "banner \"" << app.text("liveChannelText").toStdString() << "\"";
    app.shot("banner");
    EXPECT_EQ(app.wait_for(Hue::Red, [&] { return app.picture_hue(); }), Hue::Red) << "the channel changed";
    EXPECT_EQ(app.text("view"), QStringLiteral("player"));
    app.shot("zapped");

    // Back: the guide again, the channel now playing in the preview box.
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(process_until([&] { return app.text("view") == QStringLiteral("page") && app.preview_active(); }, 10s))
        << "view \"" << app.text("view").toStdString() << "\", preview " << app.preview_active();
    EXPECT_EQ(app.wait_for(Hue::Red, [&] { return app.box_hue(); }), Hue::Red) << "back in the preview box";
    app.shot("back-to-preview");
}

TEST_F(LiveTvEndToEnd, AFinishedProgrammePlaysThroughCatchUpOnlyWhereTheChannelHasIt) {
    LiveScene& app = open_app();
    ASSERT_TRUE(app.open_guide());
    if (!live_wired(app)) GTEST_SKIP() << "the controller does not play channels yet";
    const int red = app.channel_row(kRedChannel), green = app.channel_row(kGreenChannel);
    const int red_cell = on_air(*app.guide(), red) - 1, green_cell = on_air(*app.guide(), green) - 1;
    ASSERT_GE(red_cell, 0);
    ASSERT_GE(green_cell, 0);

    // The green channel has no catch-up: a notice, and nothing plays.
    ASSERT_TRUE(app.walk_to(green, green_cell));
    app.press_return();
    EXPECT_TRUE(process_until([&] {
        return app.text("noticeText") == QStringLiteral("This programme has finished, and this channel has no catch-up.");
    }, 10s)) << "notice \"" << app.text("noticeText").toStdString() << "\"";
    EXPECT_FALSE(app.preview_active());
    EXPECT_NE(app.text("view"), QStringLiteral("player"));
    app.shot("no-catch-up");

    // The red channel's finished programme: its catch-up address, full screen.
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(app.walk_to(red, red_cell));
    app.press_return();
    ASSERT_TRUE(process_until([&] { return app.text("view") == QStringLiteral("player"); }, 20s))
        << "view \"" << app.text("view").toStdString() << "\", notice \"" << app.text("noticeText").toStdString() << "\"";
    EXPECT_EQ(app.wait_for(Hue::Yellow, [&] { return app.picture_hue(); }), Hue::Yellow) << "the catch-up clip";
    const auto asked = world_->catch_ups();
    ASSERT_FALSE(asked.empty());
    const auto [start, end] = asked.back();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    EXPECT_EQ(end - start, 1800) << "the programme's own times";
    EXPECT_EQ(start % 1800, 0);
    EXPECT_LE(end, now) << "a programme that has finished";
    EXPECT_GT(end, now - 3600) << "the one just before the programme on air";
    app.shot("catch-up");
}

} // namespace
} // namespace nortavine::desktop::e2e

int main(int argc, char** argv) {
    // On the X server run_with_xvfb.sh starts, drawn with OpenGL (Mesa's software renderer).
    nortavine::desktop::scene_support::qt_app(
        {"desktop_live_e2e_tests", false, nortavine::desktop::scene_support::QtAppSetup::Renderer::OpenGL});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
