// The menus of the details page, against the real root window (offscreen) and a host without
// services: the menu of the episode at a position of the season shown, its two ways to play (the
// best source, or the picker), and no menu where there is no episode; a related title's menu.
#include "app/controller.hpp"
#include "screens/details/details_screen.hpp"
#include "testing/qt_scene.hpp"

#include <QStringList>

#include <gtest/gtest.h>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::episode_menu_scenarios {
namespace {

using namespace std::chrono_literals;

MediaRef title_of(std::string id, MediaKind kind) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = "Title " + title.id.value;
    title.kind = kind;
    return title;
}

EpisodeInfo episode(std::uint32_t season, std::uint32_t number, std::string name) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, "tt5"};
    info.season = season;
    info.episode = number;
    info.name = std::move(name);
    return info;
}

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-episode-menu-") { start({}, LinkedModules{}); }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    bool menu_open() const { return property("titleMenuOpen").toBool(); }
    QStringList items() const { return property("titleMenuItems").toStringList(); }
    void choose(const QString& label) {
        const int row = static_cast<int>(items().indexOf(label));
        ASSERT_GE(row, 0) << label.toStdString();
        raise("runTitleMenuAction", row);
    }
    DetailsState& details() { return screen<DetailsScreen>().state(); }
    // The details route of `show`, and the start of its page's content (the test fills it in).
    DetailsPageContent open_series(const MediaRef& show) {
        controller->push_route(Route::details(show), true);
        DetailsPageContent content;
        content.meta.id = show.id;
        content.meta.title = show.title;
        content.meta.kind = MediaKind::Series;
        return content;
    }
    static void settle() { scene_support::process_until([] { return false; }, std::chrono::milliseconds(200)); }
};

} // namespace

TEST(EpisodeMenuScenes, TheEpisodeMenuPlaysOrLetsThePickerChoose) {
    Scene scene;
    const MediaRef show = title_of("tt5", MediaKind::Series);
    DetailsPageContent details = scene.open_series(show);
    details.meta.episodes = {episode(1, 1, "Pilot"), episode(2, 1, "Back"), episode(2, 2, "Again"), episode(2, 3, "Third")};
    ProgressEntry half;
    half.episode = EpisodeRef{show.id, 2, 3};
    half.position = 600s;
    details.episode_progress = {half};
    scene.details().title = show;
    scene.details().content = details;
    scene.details().selected_season = 1;

    scene.raise("openEpisodeMenu", 2);
    ASSERT_TRUE(scene.menu_open());
    EXPECT_EQ(scene.text("titleMenuTitle"), QString::fromUtf8("S2 E3 \u00b7 Third"));
    EXPECT_EQ(scene.items(), (QStringList{"Play", "Play manually"}));

    const struct {
        QString label;
        bool manual;
    } cases[] = {{"Play", false}, {"Play manually", true}};
    for (const auto& c : cases) {
        scene.raise("openEpisodeMenu", 2);
        scene.choose(c.label);
        EXPECT_FALSE(scene.menu_open());
        const auto& played = scene.controller->last_playback();
        ASSERT_TRUE(played.has_value()) << c.label.toStdString();
        EXPECT_EQ(played->title, show);
        EXPECT_EQ(played->episode, (EpisodeRef{show.id, 2, 3}));
        EXPECT_EQ(played->start, std::chrono::milliseconds(600'000)) << "resumes where it was left";
        EXPECT_EQ(played->manual, c.manual) << c.label.toStdString();
    }

    // No episode there, and an entry past the menu: the menu closes and nothing plays.
    scene.root()->setProperty("titleMenuOpen", false);
    scene.raise("openEpisodeMenu", 3);
    EXPECT_FALSE(scene.menu_open());
    scene.raise("openEpisodeMenu", 0);
    const auto before = scene.controller->last_playback();
    scene.raise("runTitleMenuAction", 5);
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.controller->last_playback(), before);
    scene.raise("runTitleMenuAction", 0);
    EXPECT_EQ(scene.controller->last_playback(), before) << "the entries went with the choice";
}

// "More like this": the Menu key or a held select on a related card opens that title's menu; its
// "View details" opens the title.
TEST(EpisodeMenuScenes, ARelatedTitlesMenuOpensOnItsCard) {
    Scene scene;
    const MediaRef show = title_of("tt5", MediaKind::Series);
    DetailsPageContent details = scene.open_series(show);
    TitleExtras extras;
    extras.recommendations = {title_of("tt7", MediaKind::Movie), title_of("tt8", MediaKind::Series)};
    details.extras = extras;
    scene.details().title = show;
    scene.details().content = details;

    for (int past : {-1, 2}) {
        scene.raise("openRelatedMenu", past);
        scene.settle();
        EXPECT_FALSE(scene.menu_open()) << past;
    }
    scene.raise("openRelatedMenu", 1);
    ASSERT_TRUE(scene_support::process_until([&] { return scene.menu_open(); }));
    EXPECT_EQ(scene.text("titleMenuTitle"), "Title tt8");
    EXPECT_EQ(scene.items(), QStringList{"View details"}) << "no library or watch progress in this host";
    scene.choose("View details");
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt8", MediaKind::Series)));
}

} // namespace nortavine::desktop::episode_menu_scenarios
