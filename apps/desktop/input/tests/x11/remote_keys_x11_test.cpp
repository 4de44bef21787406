// The remote on a real X server: the root window (Shell.qml) with the controller, every screen and
// the input driver's key filter, over fake pages and a fake player, on a private Xvfb whose
// keyboard map is the stock one (x_server.hpp). The keys are the key codes a receiver sending the
// kernel's KEY_F13 ... KEY_F24 gives, 191 ... 202, pressed by xdotool as taps of 0 ms and as
// holds: on the stock map they read as XF86Tools, XF86Launch5 ... 9, XF86AudioMicMute,
// XF86TouchpadToggle, On and Off, or as no key; then the same with a map that names them F13 ...
// F24. Each way must move, select, hold and go back alike in the root, an open list of a select,
// the on-screen keyboard and the player, one step a press.
#include "app/controller.hpp"
#include "content/core/playback_request.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "frame/globals.hpp"
#include "function_module.hpp"
#include "input/tests/x11/x_server.hpp"
#include "testing/focus_position.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/sources.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::remote_x11 {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using scene_support::process_until_steady;
using testing_support::FunctionModule;
using testing_support::module_of;
using x11_support::Keymaps;
using x11_support::XServer;

// ---------------------------------------------------------------- the X server, once a program

// The key codes of the remote's keys: the kernel's KEY_F13 ... KEY_F24 plus 8.
constexpr int kSelect = 191;    // F13, XF86Tools on the stock map
constexpr int kBack = 192;      // F14, XF86Launch5
constexpr int kPlayPause = 193; // F15, XF86Launch6
constexpr int kSearch = 194;    // F16, XF86Launch7
constexpr int kPrevious = 195;  // F17, XF86Launch8
constexpr int kNext = 196;      // F18, XF86Launch9
constexpr int kAccounts = 197;  // F19, no key on the stock map
constexpr int kUp = 198;        // F20, XF86AudioMicMute
constexpr int kDown = 199;      // F21, XF86TouchpadToggle
constexpr int kLeft = 200;      // F22, XF86TouchpadOn
constexpr int kRight = 201;     // F23, XF86TouchpadOff
constexpr int kNothing = 202;   // F24, no key on the stock map

struct Session {
    std::string skipped; // what is missing, when the tests cannot run here
    std::string failed;  // why the X server or its maps could not be set up
    std::optional<XServer> server;
    std::optional<Keymaps> keymaps;
    std::filesystem::path folder; // the server's log, the maps, the runtime folder

    Session() = default;
    Session(Session&& other) noexcept
        : skipped(std::move(other.skipped)), failed(std::move(other.failed)), server(std::move(other.server)),
          keymaps(std::move(other.keymaps)), folder(std::exchange(other.folder, {})) {
        other.server.reset();
    }
    Session& operator=(Session&&) = delete;
    ~Session() {
        server.reset();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

Session make_session() {
    Session session;
    for (const char* tool : {"xdotool", "xkbcomp"}) {
        if (!x11_support::on_path(tool)) {
            session.skipped = std::string(tool) + " is missing: install " +
                              (std::string(tool) == "xdotool" ? "xdotool" : "x11-xkb-utils") +
                              " (scripts/deps installs it) to press keys on the test's X server";
            return session;
        }
    }
    std::random_device random;
    session.folder = std::filesystem::temp_directory_path() / ("nortavine-x11-server-" + std::to_string(random()));
    std::filesystem::create_directories(session.folder / "run");
    std::filesystem::permissions(session.folder / "run", std::filesystem::perms::owner_all);
    auto server = XServer::start("1920x1080x24", session.folder);
    if (!server) {
        (x11_support::on_path("Xvfb") ? session.failed : session.skipped) = server.error();
        return session;
    }
    session.server.emplace(std::move(*server));
    // Qt on that server; no session bus (libdbus would start one through the X server).
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_RUNTIME_DIR", (session.folder / "run").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (session.folder / "no-bus").string()).c_str(), 1);
    scene_support::qt_app({"desktop_remote_x11_tests", false, scene_support::QtAppSetup::Renderer::Software});
    auto keymaps = Keymaps::make(session.server->display(), session.folder);
    if (!keymaps) {
        session.failed = keymaps.error();
        return session;
    }
    session.keymaps.emplace(std::move(*keymaps));
    return session;
}

Session& session() {
    static Session made = make_session();
    return made;
}

#define REQUIRE_X_SERVER()                                                 \
    do {                                                                   \
        if (!session().skipped.empty()) GTEST_SKIP() << session().skipped; \
        ASSERT_TRUE(session().failed.empty()) << session().failed;         \
    } while (false)

// The two ways a remote's key codes reach the app.
enum class Keymap { Stock, Named };
constexpr Keymap kKeymaps[] = {Keymap::Stock, Keymap::Named};

const char* name_of(Keymap map) {
    return map == Keymap::Stock ? "the stock keyboard map" : "a keyboard map that names them F13 ... F24";
}

::testing::AssertionResult load(Keymap map) {
    const auto loaded = map == Keymap::Stock ? session().keymaps->load_stock() : session().keymaps->load_named();
    if (!loaded) return ::testing::AssertionFailure() << loaded.error();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    const auto ran = x11_support::run_tool(arguments);
    if (!ran) return ::testing::AssertionFailure() << ran.error();
    if (*ran != 0) return ::testing::AssertionFailure() << "xdotool " << arguments[1] << " failed with " << *ran;
    return ::testing::AssertionSuccess();
}

// Text typed on the keyboard, one key after the other.
::testing::AssertionResult type_text(const std::string& text) { return xdotool({"type", "--delay", "20", text}); }

// A tap of 0 ms: the press and the release at once.
::testing::AssertionResult tap(int code) { return xdotool({"key", "--delay", "0", std::to_string(code)}); }
::testing::AssertionResult key_down(int code) { return xdotool({"keydown", std::to_string(code)}); }
::testing::AssertionResult key_up(int code) { return xdotool({"keyup", std::to_string(code)}); }

// ---------------------------------------------------------------- the app's fakes

// A page that answers at once with what the test set.
class FixedPage final : public PageService {
public:
    explicit FixedPage(PageContent content) : content_(std::move(content)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        ++loads_;
        co_return content_;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }
    std::size_t loads() const { return loads_; }

private:
    const PageContent content_;
    std::atomic<std::size_t> loads_{0};
};

// A player that plays at once and keeps the commands it was sent.
class FakePlayer final : public PlayerService {
public:
    std::expected<void, std::string> play(IdentityState, PlayRequest) override {
        std::lock_guard lock(mutex_);
        status_.state = PlayerState::Playing;
        status_.title = "Clip";
        status_.position = std::chrono::seconds(60);
        status_.duration = std::chrono::seconds(600);
        return {};
    }
    void command(PlayerCommand command) override {
        std::lock_guard lock(mutex_);
        namespace pc = player_command;
        if (std::holds_alternative<pc::TogglePause>(command)) commands_.push_back("pause");
        else if (auto* seek = std::get_if<pc::SeekRelative>(&command))
            commands_.push_back("seek-by " + std::to_string(static_cast<int>(seek->seconds)));
        else if (std::holds_alternative<pc::Stop>(command)) commands_.push_back("stop");
        else if (std::holds_alternative<pc::SetVolume>(command)) commands_.push_back("volume");
    }
    PlayerStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::vector<TrackEntry> subtitle_tracks() const override { return {}; }
    std::vector<TrackEntry> audio_tracks() const override { return {}; }

    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    mutable std::mutex mutex_;
    PlayerStatus status_;
    std::vector<std::string> commands_;
};

// One stream for every title, the best match.
class OneSource final : public SourcesService {
public:
    Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState, MediaRef, std::optional<EpisodeRef>) override {
        co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    }
    Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState, MediaRef, std::optional<EpisodeRef>) override {
        SourceEntry entry;
        entry.name = "Clip stream";
        entry.url = "https://cdn.example/clip.mkv";
        RankedSources ranked;
        ranked.entries.push_back(std::move(entry));
        ranked.has_best_match = true;
        ranked.best_match_index = 0;
        co_return ServiceOutcome<RankedSources>(std::move(ranked));
    }
    Task<void> remember_stream_choice(IdentityState, MediaRef, SourceEntry) override { co_return; }
};

PageItem card(const std::string& id) {
    PageItem item;
    item.title.id = MediaId{MediaIdKind::Imdb, id};
    item.title.title = "Title " + id;
    item.title.kind = MediaKind::Movie;
    return item;
}

// For you: a grid of 60 titles, rows enough for a held Down to repeat over.
PageContent home_page() {
    PageContent content;
    content.title = "For you";
    TitlesRegion grid;
    for (int i = 0; i < 60; ++i) grid.items.push_back(card("tt" + std::to_string(1000 + i)));
    content.regions.emplace_back(grid);
    return content;
}

// Discover: a select of three catalogues over a row.
PageContent discover_page() {
    PageContent content;
    content.title = "Discover";
    FiltersRegion filters;
    filters.groups.push_back(FilterGroup{"catalog", "Catalog", {{"top", "Top"}, {"new", "New"}, {"old", "Old"}}, "top"});
    content.regions.emplace_back(filters);
    RowRegion row;
    row.title = "Popular";
    for (int i = 0; i < 6; ++i) row.items.push_back(card("tt" + std::to_string(2000 + i)));
    content.regions.emplace_back(row);
    return content;
}

PageContent plain_page(const char* title) {
    PageContent content;
    content.title = title;
    RowRegion row;
    row.title = "Row";
    row.items.push_back(card("tt3000"));
    content.regions.emplace_back(row);
    return content;
}

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"search", "Search", "1.0.0", {"SearchPage@1"}, {}, {"search"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
        {"library", "Library", "1.0.0", {"LibraryPage@1"}, {}, {"library"}, {}},
        {"media-player", "Player", "1.0.0", {"Player@1"}, {}, {}, {}},
        {"sources", "Sources", "1.0.0", {"Sources@1"}, {}, {}, {}},
    };
    return entries;
}

std::unique_ptr<Module> page_module(const char* key, std::shared_ptr<FixedPage> page) {
    return std::make_unique<FunctionModule>([key = std::string(key), page](ModuleContext& context) {
        return context.provide(typed_capability<PageService>(*parse_capability_key(key)), page);
    });
}

using Position = scene_support::FocusPosition;

class RemoteScene : public scene_support::ShellScene {
public:
    RemoteScene() : ShellScene("nortavine-remote-x11-") {
        LinkedModules modules;
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("search", page_module("SearchPage@1", search));
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        modules.emplace_back("library", page_module("LibraryPage@1", library));
        modules.emplace_back("media-player", module_of(capability_player(), player));
        modules.emplace_back("sources", module_of(capability_sources(), std::make_shared<OneSource>()));
        start(table(), std::move(modules), [this](ModuleHost&) {
            scene_support::reset_focus(*focus());
        });
        controller->appearance().refresh_navigation();
        // The key-repeat timer (a held select's long press, a held direction's repeat) as the app
        // starts it after its first frame.
        controller->start_input();
        PreviewArea::instance()->set_active(false);
        root()->setGeometry(0, 0, 1920, 1080);
        root()->show();
        root()->requestActivate();
    }

    // The window shows, has the keyboard and the page `page_id`, loaded.
    ::testing::AssertionResult ready(const char* page_id, const char* title) {
        if (!process_until([&] { return root()->isExposed() && root()->isActive(); }, 20s))
            return ::testing::AssertionFailure() << "the window never got the keyboard";
        if (!QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QString::fromUtf8(page_id))))
            return ::testing::AssertionFailure() << "no openPage";
        if (!process_until([&] { return !loading() && text("pageTitle") == QString::fromUtf8(title); }, 20s))
            return ::testing::AssertionFailure() << "the page " << title << " did not load";
        return ::testing::AssertionSuccess();
    }

    Position position() const { return scene_support::focus_position(*focus()); }
    void place(int region, int row, int column) {
        focus()->setProperty("keyboardActive", true);
        controller->focus().set_focus(QStringLiteral("content"), {region, row, column});
    }
    QObject* slot_item(const char* slot) const {
        QObject* loader = root()->findChild<QObject*>(QString::fromUtf8(slot));
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    // The X server's repeat of the held key `code` as the window reads it when the repeat's press
    // reaches it only after its release was handled (on a busy machine): a release and a press,
    // neither marked as a repeat.
    void unmarked_repeat(int code) {
        const auto scan = static_cast<quint32>(code);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, scan, 0, 0);
        QCoreApplication::sendEvent(root(), &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, scan, 0, 0);
        QCoreApplication::sendEvent(root(), &press);
    }
    // The nearest ancestor of the item with the keyboard focus that has `name`, or null.
    QQuickItem* focused_with(const char* name) const {
        for (QQuickItem* item = root()->activeFocusItem(); item; item = item->parentItem())
            if (item->property(name).isValid()) return item;
        return nullptr;
    }

    std::shared_ptr<FixedPage> for_you = std::make_shared<FixedPage>(home_page());
    std::shared_ptr<FixedPage> search = std::make_shared<FixedPage>(plain_page("Search"));
    std::shared_ptr<FixedPage> discover = std::make_shared<FixedPage>(discover_page());
    std::shared_ptr<FixedPage> library = std::make_shared<FixedPage>(plain_page("Library"));
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
};

// A key held down, let go at the latest when a failed step leaves the test, so that it is not
// still down for the next one.
class Held {
public:
    explicit Held(int code) : code_(code), down_(key_down(code)) {}
    ~Held() {
        if (down_ && !released_) static_cast<void>(key_up(code_));
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    const ::testing::AssertionResult& down() const { return down_; }
    ::testing::AssertionResult release() {
        released_ = true;
        return key_up(code_);
    }

private:
    int code_;
    ::testing::AssertionResult down_;
    bool released_ = false;
};

// What a step waits for: it holds, and keeps holding for a while (a press read twice would move on
// within that time).
::testing::AssertionResult lands(const std::function<bool()>& state, const char* what) {
    if (process_until_steady(state, 400ms, 20s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never came to rest at: " << what;
}

// `walk` in a new window on the page `page_id` (titled `title`), once with each keymap loaded; a
// fatal failure ends the test.
template <class Walk>
void in_each_keymap(const char* page_id, const char* title, Walk walk) {
    for (Keymap map : kKeymaps) {
        SCOPED_TRACE(name_of(map));
        ASSERT_TRUE(load(map));
        RemoteScene scene;
        ASSERT_TRUE(scene.ready(page_id, title));
        walk(scene);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace

// In the root: the four directions one step each, select opens the focused title and Back brings
// the page back as it was, a held select opens the title's menu (and selects nothing) and Back
// closes it, the page keys and the search key open their pages, the account key opens the
// account menu (F19, which the stock map leaves nameless) and F24 does nothing; a held Down
// repeats and stops with its release.
TEST(RemoteKeyCodes, MoveSelectHoldAndBackInTheRoot) {
    REQUIRE_X_SERVER();
    in_each_keymap("for-you", "For you", [](RemoteScene& scene) {
        QSignalSpy selected(scene.root(), SIGNAL(activateCard(int, int)));
        scene.place(0, 0, 1);
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 0, 1}; }, "the second card"));

        ASSERT_TRUE(tap(kRight));
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 0, 2}; }, "Right"));
        ASSERT_TRUE(tap(kDown));
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 1, 2}; }, "Down"));
        ASSERT_TRUE(tap(kLeft));
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 1, 1}; }, "Left"));
        ASSERT_TRUE(tap(kUp));
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 0, 1}; }, "Up"));

        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return selected.count() == 1 && scene.controller->route().kind == Route::Kind::Details; },
                          "select opens the title"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "for-you" && scene.position() == Position{"content", 0, 0, 1}; },
                          "Back to the card"));

        {
            Held select(kSelect);
            ASSERT_TRUE(select.down());
            ASSERT_TRUE(process_until([&] { return scene.property("titleMenuOpen").toBool(); }, 20s)) << "held, the menu";
            scene.unmarked_repeat(kSelect);
            ASSERT_TRUE(select.release());
        }
        ASSERT_TRUE(lands([&] { return scene.property("titleMenuOpen").toBool() && selected.count() == 1; },
                          "the menu, and no select (nor from the repeat read as a release and a press)"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return !scene.property("titleMenuOpen").toBool() && scene.position() == Position{"content", 0, 0, 1}; },
                          "Back closes the menu"));

        ASSERT_TRUE(tap(kNext));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "discover"; }, "the next page"));
        ASSERT_TRUE(tap(kPrevious));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "for-you"; }, "the previous page"));
        ASSERT_TRUE(tap(kSearch));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "search"; }, "Search"));
        ASSERT_TRUE(tap(kAccounts));
        ASSERT_TRUE(lands([&] { return scene.property("accountMenuOpen").toBool(); }, "the account menu"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return !scene.property("accountMenuOpen").toBool(); }, "Back closes it"));
        ASSERT_TRUE(tap(kNothing));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "search" && !scene.property("accountMenuOpen").toBool(); },
                          "F24 does nothing"));

        // Held: the first step at once, then the repeats; the release ends them.
        ASSERT_TRUE(tap(kPrevious));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "discover"; }, "the page before Search"));
        ASSERT_TRUE(tap(kPrevious));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "for-you" && !scene.loading(); }, "For you again"));
        scene.place(0, 0, 0);
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 0, 0}; }, "the first card"));
        {
            Held down(kDown);
            ASSERT_TRUE(down.down());
            ASSERT_TRUE(process_until([&] { return scene.position().row >= 3; }, 20s)) << "held Down repeats";
            ASSERT_TRUE(down.release());
        }
        Position rested;
        ASSERT_TRUE(process_until_steady(
            [&] {
                const bool same = scene.position() == rested;
                rested = scene.position();
                return same;
            },
            600ms, 20s))
            << "the repeat ends with the release";
        EXPECT_EQ(rested.zone, "content");
        EXPECT_EQ(rested.column, 0);
    });
}

// The open list of a select, drawn over the page: select opens it, Down moves its highlight,
// select chooses (the page loads with the choice), Back closes it with the select keeping the keys.
TEST(RemoteKeyCodes, MoveSelectAndBackInAnOpenList) {
    REQUIRE_X_SERVER();
    in_each_keymap("discover", "Discover", [](RemoteScene& scene) {
        scene.place(0, 0, 0);
        ASSERT_TRUE(process_until([&] { return scene.focused_with("isOpen") != nullptr; }, 20s)) << "the select has the keys";
        QPointer<QQuickItem> select = scene.focused_with("isOpen");
        const std::size_t loads = scene.discover->loads();

        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return select && select->property("isOpen").toBool(); }, "select opens the list"));
        ASSERT_TRUE(tap(kDown));
        ASSERT_TRUE(lands([&] { return select && select->property("highlighted").toInt() == 1; }, "Down, one row"));
        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return select && !select->property("isOpen").toBool() && scene.discover->loads() == loads + 1; },
                          "select chooses"));
        ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.focused_with("isOpen") != nullptr; }, 20s));
        select = scene.focused_with("isOpen");
        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return select && select->property("isOpen").toBool(); }, "opens again"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return select && !select->property("isOpen").toBool() && scene.focused_with("isOpen") == select; },
                          "Back closes the list"));
        EXPECT_EQ(scene.text("pageId"), QStringLiteral("discover")) << "Back closed only the list";
    });
}

// The on-screen keyboard: the directions move its highlight, select types the highlighted key,
// play-pause is Backspace, the search key Space, and Back closes it without taking the text; a
// keyboard's Return after typing confirms the text typed.
TEST(RemoteKeyCodes, MoveTypeAndBackOnTheOnScreenKeyboard) {
    REQUIRE_X_SERVER();
    in_each_keymap("for-you", "For you", [](RemoteScene& scene) {
        TextEntry* entry = TextEntry::instance();
        entry->openTextEntry(QString(), QStringLiteral("Search"), false);
        ASSERT_TRUE(process_until([&] { return scene.focused_with("focusedKey") != nullptr; }, 20s)) << "the keyboard";
        QObject* keyboard = scene.focused_with("focusedKey");
        const int first = keyboard->property("focusedKey").toInt();
        const QStringList letters = keyboard->property("letterKeys").toStringList();
        ASSERT_GT(letters.size(), first + 11);

        ASSERT_TRUE(tap(kRight));
        ASSERT_TRUE(lands([&] { return keyboard->property("focusedKey").toInt() == first + 1; }, "Right"));
        ASSERT_TRUE(tap(kSelect));
        const QString typed = letters[first + 1];
        ASSERT_TRUE(lands([&] { return entry->text() == typed; }, "select types the key"));
        ASSERT_TRUE(tap(kSearch));
        ASSERT_TRUE(lands([&] { return entry->text() == typed + QStringLiteral(" "); }, "Space"));
        ASSERT_TRUE(tap(kPlayPause));
        ASSERT_TRUE(lands([&] { return entry->text() == typed; }, "Backspace"));
        ASSERT_TRUE(tap(kDown));
        ASSERT_TRUE(lands([&] { return keyboard->property("focusedKey").toInt() == first + 11; }, "Down, the next row"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return !entry->open(); }, "Back closes the keyboard"));
        EXPECT_FALSE(entry->accepted());

        // Typed on a keyboard, Return confirms what was typed, never the key under the highlight.
        entry->openTextEntry(QString(), QStringLiteral("Master password"), true);
        ASSERT_TRUE(process_until([&] { return scene.focused_with("focusedKey") != nullptr; }, 20s)) << "again";
        ASSERT_TRUE(type_text("nortavine"));
        ASSERT_TRUE(lands([&] { return entry->text() == QStringLiteral("nortavine"); }, "typed"));
        ASSERT_TRUE(xdotool({"key", "--delay", "0", "Return"}));
        ASSERT_TRUE(lands([&] { return !entry->open() && entry->accepted(); }, "Return confirms"));
        EXPECT_EQ(entry->text(), QStringLiteral("nortavine"));
    });
}

// The player: play-pause and select pause, Left seeks back, Down enters the control bar, where
// select presses its button and Back leaves it; Back again closes the player.
TEST(RemoteKeyCodes, PauseSeekControlsAndBackInThePlayer) {
    REQUIRE_X_SERVER();
    in_each_keymap("for-you", "For you", [](RemoteScene& scene) {
        PlaybackRequest request;
        request.title = card("tt4000").title;
        request.manual = true;
        scene.controller->start_playback(std::move(request));
        // The source picker, its stream listed: select plays it.
        ASSERT_TRUE(lands([&] { return scene.property("sourcePickerOpen").toBool() && !scene.property("sourcesLoading").toBool(); },
                          "the source picker"));
        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(process_until([&] { return scene.text("view") == "player" && scene.slot_item("playerSlot"); }, 20s))
            << "select in the picker plays";
        QObject* overlay = scene.slot_item("playerSlot");
        const auto commands = [&] { return scene.player->commands(); };
        using Sent = std::vector<std::string>;

        ASSERT_TRUE(tap(kPlayPause));
        ASSERT_TRUE(lands([&] { return commands() == Sent{"pause"}; }, "play-pause"));
        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return commands() == Sent{"pause", "pause"}; }, "select over the picture"));
        ASSERT_TRUE(tap(kLeft));
        ASSERT_TRUE(lands([&] { return commands() == Sent{"pause", "pause", "seek-by -10"}; }, "Left seeks back"));
        ASSERT_TRUE(tap(kDown));
        ASSERT_TRUE(lands([&] { return overlay->property("focusedControl").toInt() >= 0; }, "Down, the control bar"));
        const int pause_button = overlay->property("focusedControl").toInt();
        ASSERT_TRUE(tap(kSelect));
        ASSERT_TRUE(lands([&] { return commands() == Sent{"pause", "pause", "seek-by -10", "pause"}; }, "its button"));
        ASSERT_TRUE(tap(kRight));
        ASSERT_TRUE(lands([&] { return overlay->property("focusedControl").toInt() > pause_button; }, "Right, the next"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return overlay->property("focusedControl").toInt() == -1 && scene.text("view") == "player"; },
                          "Back leaves the bar"));
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return scene.text("view") != "player"; }, "Back closes the player"));
        EXPECT_EQ(commands().back(), "stop");
    });
}

// A settings field typed into on a keyboard: the remote's Back, Up, next-page and search keys act
// as the remote's (on X11 the same keys are also Undo, Cut, Paste and Copy, which the field would
// take), and what was typed stays: Back ends the typing with the text kept.
TEST(RemoteKeyCodes, BackUpPagesAndSearchActWhileAFieldIsTypedIn) {
    REQUIRE_X_SERVER();
    in_each_keymap("for-you", "For you", [](RemoteScene& scene) {
        QQmlComponent component(&scene.engine());
        component.setData("import QtQuick\nimport Nortavine\nSettingsTextField { z: 100; label: \"Name\" }",
                          QUrl(QStringLiteral("qrc:/remote_keys_x11/Field.qml")));
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(field) << component.errorString().toStdString();
        // Under the root's key handler, as the pages' fields are.
        auto* key_area = scene.root()->findChild<QQuickItem*>(QStringLiteral("keyArea"));
        ASSERT_TRUE(key_area);
        field->setParentItem(key_area);
        const auto typing = [&] { return field->property("typing").toBool(); };
        const auto typed = [&] { return field->property("text").toString(); };
        // The field takes the keys, and a letter typed on it starts typing with it.
        const auto type_into = [&](const char* letters, const char* shown) {
            ASSERT_TRUE(QMetaObject::invokeMethod(field.get(), "focusField"));
            ASSERT_TRUE(type_text(letters));
            ASSERT_TRUE(lands([&] { return typing() && typed() == QString::fromUtf8(shown); }, "typed"));
        };

        type_into("abc", "abc");
        ASSERT_TRUE(tap(kBack));
        ASSERT_TRUE(lands([&] { return !typing() && typed() == "abc" && scene.text("pageId") == "for-you"; },
                          "Back ends the typing and keeps the text"));

        scene.place(0, 1, 0);
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 1, 0}; }, "a card of the second row"));
        type_into("d", "abcd");
        ASSERT_TRUE(tap(kUp));
        ASSERT_TRUE(lands([&] { return scene.position() == Position{"content", 0, 0, 0} && !typing() && typed() == "abcd"; },
                          "Up moves on from there"));

        type_into("e", "abcde");
        ASSERT_TRUE(tap(kNext));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "discover" && !scene.loading() && typed() == "abcde"; },
                          "the next page"));

        type_into("f", "abcdef");
        ASSERT_TRUE(tap(kSearch));
        ASSERT_TRUE(lands([&] { return scene.text("pageId") == "search" && typed() == "abcdef"; }, "Search"));
    });
}

} // namespace nortavine::desktop::remote_x11
