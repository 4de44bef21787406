/*
 * Applies the two built-in skins to small QML objects and checks what lands in their properties,
 * in the navigation model and in the Theme singleton. The fixture builds objects from QML text,
 * turns a built-in skin and a page filter into an AppliedSkin, and collects log lines. Later tests
 * connect to the Theme's and the model's signals and count or spell out what arrives, because
 * bindings and delegates react to those signals. Theme::instance() is shared by the whole process,
 * so the tests that count its signals start from a known state and put the old one back.
 */
#include "frame/core/skins.hpp"
#include "frame/globals.hpp"
#include "frame/nav_entry_model.hpp"
#include "frame/skin_apply.hpp"

#include "nortavine/log/log.hpp"

#include <QColor>
#include <QCoreApplication>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace nortavine::desktop;

namespace {

// A stand-in for the root window: the two properties a skin writes, and bindings that read the
// entries the way the navigation chrome does.
constexpr const char* kRoot = R"qml(
import QtQml
QtObject {
    property string navLayout: "sidebar"
    property var navItems: []
    readonly property int shownCount: navItems.count === undefined ? -1 : navItems.count
    readonly property string lastLabel: shownCount > 0 ? navItems.get(shownCount - 1).label : ""
}
)qml";

// A theme with seven of the eight colour members: `accentText` is missing. (`color` needs the
// Qt Quick types; a `var` member holds the written QColor just as well.)
constexpr const char* kPartialTheme = R"qml(
import QtQml
QtObject {
    property var bg; property var surface; property var surfaceRaised; property var border
    property var text; property var textMuted; property var accent
}
)qml";

class SkinApplyTest : public testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv for as long as it lives, hence the
    // statics. The application is left alive after the suite, and the instance check avoids making
    // a second one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "desktop_skin_apply_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        // The sink captures this, so TearDown has to replace it before the fixture is destroyed.
        // The level is dropped: a line is kept as "tag|text".
        nortavine::log::set_sink([this](std::string_view tag, nortavine::log::Level, std::string_view text) {
            log_.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override { nortavine::log::set_sink({}); }

    // Returns null after recording the QML error, since EXPECT does not leave the function;
    // callers therefore ASSERT on the result before they use it. The caller owns the object, which
    // outlives the component that made it.
    std::unique_ptr<QObject> create(const char* qml) {
        QQmlComponent component(&engine_);
        component.setData(qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.status() << " " << component.errorString().toStdString();
        return object;
    }

    // A wrong number of skins is recorded but does not stop the helper, so at() is there to throw
    // instead of reading past the end.
    static AppliedSkin builtin(std::size_t index, const PageAvailability& pages) {
        auto skins = load_builtin_skins().valid;
        EXPECT_EQ(skins.size(), 2U);
        return applied_skin(skins.at(index), pages);
    }

    // A fixture member outlives the locals of a test body, so objects from create() are destroyed
    // before the engine they came from.
    QQmlEngine engine_;
    std::vector<std::string> log_;
};

// Flattens each row to "id/label/on" or "id/label/off" by asking for the roles through data(), so
// a mismatch prints as readable text.
std::vector<std::string> rows_of(const NavEntryModel& model) {
    std::vector<std::string> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        rows.push_back(model.data(index, NavEntryModel::IdRole).toString().toStdString() + "/" +
                       model.data(index, NavEntryModel::LabelRole).toString().toStdString() + "/" +
                       (model.data(index, NavEntryModel::AvailableRole).toBool() ? "on" : "off"));
    }
    return rows;
}

} // namespace

TEST_F(SkinApplyTest, WritesLayoutEntriesAndThemeColours) {
    auto root = create(kRoot);
    ASSERT_TRUE(root);
    // The two predicates act differently. Refusing number 2 leaves Discover listed but off;
    // Discover sits in row 1, so that number is not the row. Accepting the id "live-tv" adds a
    // fifth row after the four that a default PageAvailability gives for this skin.
    const PageAvailability pages{[](std::uint8_t index) { return index != 2; },
                                 [](std::string_view id) { return id == "live-tv"; }};
    ASSERT_TRUE(apply_skin(root.get(), builtin(1, pages)));

    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("top-bar"));
    // The QML property holds the model as a plain QObject pointer. The cast gives null for any
    // other type, and the ASSERT stops the test before it is dereferenced.
    auto* model = qobject_cast<NavEntryModel*>(root->property("navItems").value<QObject*>());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(rows_of(*model), (std::vector<std::string>{"for-you/For you/on", "discover/Discover/off", "search/Search/on",
                                                         "library/Library/on", "live-tv/Live TV/on"}));
    EXPECT_EQ(model->roleNames().values().size(), 3);
    EXPECT_EQ(root->property("shownCount").toInt(), 5);
    EXPECT_EQ(root->property("lastLabel").toString(), QStringLiteral("Live TV"));
    // The Theme singleton receives each opaque token colour under its member name.
    const std::array<QRgb, 8> colours{0xFF141414, 0xFF181818, 0xFF232323, 0xFF2F2F2F,
                                      0xFFFFFFFF, 0xFFB3B3B3, 0xFFE50914, 0xFFFFFFFF};
    // Expected colours are paired with the members by position, so the array above must keep the
    // order of kThemeColourMembers.
    for (std::size_t i = 0; i < kThemeColourMembers.size(); ++i) {
        // property() wants a null-terminated name, which a string_view does not promise, hence the
        // copy.
        const std::string member(kThemeColourMembers[i]);
        EXPECT_EQ(Theme::instance()->property(member.c_str()).value<QColor>(), QColor::fromRgba(colours[i])) << member;
    }
    // front() on an empty log is not reached: the message after << is evaluated just when the
    // expectation fails, and then there is a line to show.
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SkinApplyTest, ApplyingAgainReplacesTheRowsOfTheSameModel) {
    auto root = create(kRoot);
    ASSERT_TRUE(root);
    const PageAvailability every{[](std::uint8_t) { return true; }, [](std::string_view) { return true; }};
    ASSERT_TRUE(apply_skin(root.get(), builtin(0, every)));
    // Kept to prove that the second skin fills the same model object, so views bound to it keep
    // their model.
    QObject* first = root->property("navItems").value<QObject*>();
    EXPECT_EQ(root->property("shownCount").toInt(), 8);
    EXPECT_EQ(root->property("lastLabel").toString(), QStringLiteral("Live TV"));

    // From eight entries to four: shownCount and lastLabel are bindings on the model, so they must
    // follow its rows and not stay at 8 and "Live TV".
    ASSERT_TRUE(apply_skin(root.get(), builtin(1, PageAvailability{})));
    EXPECT_EQ(root->property("navItems").value<QObject*>(), first);
    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("top-bar"));
    EXPECT_EQ(root->property("shownCount").toInt(), 4);
    EXPECT_EQ(root->property("lastLabel").toString(), QStringLiteral("Library"));
    EXPECT_EQ(qobject_cast<NavEntryModel*>(first)->get(1).value(QStringLiteral("id")).toString(),
              QStringLiteral("discover"));
    // Row 4 is one past the last of the four rows; get() answers with an empty map instead of an
    // entry left from the longer list.
    EXPECT_TRUE(qobject_cast<NavEntryModel*>(first)->get(4).isEmpty());
}

TEST_F(SkinApplyTest, MissingThemeMembersAndRootPropertiesAreLoggedAndSkipped) {
    auto theme = create(kPartialTheme);
    ASSERT_TRUE(theme);
    const AppliedSkin skin = builtin(1, PageAvailability{});
    // The result counts the colours that found a member: eight less the missing accentText makes
    // 7.
    EXPECT_EQ(write_theme_colours(theme.get(), skin), 7);
    // 0xFFE50914 split into channels: E5 is 229, 09 is 9 and 14 is 20.
    EXPECT_EQ(theme->property("accent").value<QColor>(), QColor(229, 9, 20));
    EXPECT_EQ(theme->property("surfaceRaised").value<QColor>(), QColor::fromRgba(0xFF232323));
    EXPECT_EQ(log_, (std::vector<std::string>{"skins|unknown token accentText"}));

    log_.clear();
    QObject bare;
    // Missing properties do not make the call fail; it still returns true and reports them through
    // the log.
    EXPECT_TRUE(apply_skin(&bare, skin));
    // setProperty() on an undeclared name would add a dynamic property to the object, so this also
    // checks that none was created.
    EXPECT_FALSE(bare.property("navLayout").isValid());
    // The lines are searched for, not compared as a whole list, so others may stand around them.
    EXPECT_NE(std::find(log_.begin(), log_.end(), "skins|root window has no property navLayout"), log_.end());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "skins|root window has no property navItems"), log_.end());
}

TEST_F(SkinApplyTest, NothingIsWrittenFromAnotherThreadOrWithoutAWindow) {
    EXPECT_FALSE(apply_skin(nullptr, builtin(0, PageAvailability{})));

    auto root = create(kRoot);
    ASSERT_TRUE(root);
    QThread elsewhere;
    // The thread is never started: belonging to another thread is enough for apply_skin to refuse.
    // The properties can still be read here because nothing runs over there.
    root->moveToThread(&elsewhere);
    EXPECT_FALSE(apply_skin(root.get(), builtin(1, PageAvailability{})));
    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("sidebar"));
    // navItems is still the empty array from kRoot, which has no count, so the binding gives -1. A
    // model without rows would give 0.
    EXPECT_EQ(root->property("shownCount").toInt(), -1);
}

// A skin reaches the screens as one announcement of the Theme's colours, made after the last
// colour is written, so every binding on them runs once per skin.
TEST_F(SkinApplyTest, AWholeSkinIsAnnouncedOnceAfterItsLastColour) {
    auto root = create(kRoot);
    ASSERT_TRUE(root);
    Theme* theme = Theme::instance();
    const AppliedSkin first = builtin(0, PageAvailability{});
    const AppliedSkin second = builtin(1, PageAvailability{});
    // Applied before the connection is made, so the second skin is a real change and these writes
    // are not counted.
    ASSERT_TRUE(apply_skin(root.get(), first));

    std::vector<std::vector<QRgb>> announced;
    // The handler reads all the colours at the moment of the signal. An announcement made halfway
    // through a skin would record old values and fail the comparison below.
    const auto connection = QObject::connect(theme, &Theme::coloursChanged, [&] {
        std::vector<QRgb> seen;
        for (const std::string_view member : kThemeColourMembers)
            seen.push_back(theme->property(std::string(member).c_str()).value<QColor>().rgba());
        announced.push_back(seen);
    });
    std::vector<QRgb> expected;
    for (const std::string_view member : kThemeColourMembers) {
        // The skin may list its colours in another order, so each is looked up by member to give
        // the same order as the handler records.
        const auto colour = std::find_if(second.colours.begin(), second.colours.end(),
                                         [&](const ThemeColour& c) { return c.member == member; });
        ASSERT_NE(colour, second.colours.end()) << member;
        expected.push_back(colour->argb);
    }

    ASSERT_TRUE(apply_skin(root.get(), second));
    ASSERT_EQ(announced.size(), 1U);
    EXPECT_EQ(announced.front(), expected);
    // The gradient's first stop is derived from the accent, so it has to follow the new skin as
    // well.
    EXPECT_EQ(theme->accent_gradient().at(0).value<QColor>(), brightened(theme->accent(), 0.15));

    // The same skin again changes nothing and announces nothing.
    announced.clear();
    ASSERT_TRUE(apply_skin(root.get(), second));
    EXPECT_TRUE(announced.empty());

    // A colour written alone (as QML may) is announced at once; held writes once at the outermost
    // release, and only if something changed; a release without a hold does nothing.
    const QColor bg = theme->bg();
    // Outside a hold, so the count goes from 0, after the clear above, to 1.
    theme->set_bg(QColor(1, 2, 3));
    EXPECT_EQ(announced.size(), 1U);
    {
        // Holds nest: ending the inner one announces nothing, and ending the outer one merges the
        // bg and text writes into a single signal, so the count goes from 1 to 2.
        Theme::ColourHold outer(*theme);
        {
            Theme::ColourHold inner(*theme);
            theme->set_bg(bg);
            theme->set_text(QColor(4, 5, 6));
        }
        EXPECT_EQ(announced.size(), 1U);
    }
    EXPECT_EQ(announced.size(), 2U);
    { Theme::ColourHold idle(*theme); }
    theme->release_colours();
    EXPECT_EQ(announced.size(), 2U);
    // Still announced at once, which shows that the unmatched release did not leave the theme in a
    // held state.
    theme->set_bg(QColor(7, 8, 9));
    EXPECT_EQ(announced.size(), 3U);

    // The handler refers to locals of this test while the theme lives on, so it must be
    // disconnected before the test returns.
    QObject::disconnect(connection);
    ASSERT_TRUE(apply_skin(root.get(), first));
}

TEST(ThemeCardScale, AScaleChangeIsOneAnnouncementForEveryCardLength) {
    Theme* theme = Theme::instance();
    const double before = theme->card_scale();
    int announced = 0;
    const auto connection = QObject::connect(theme, &Theme::cardScaleChanged, [&] { ++announced; });
    for (const char* member : {"cardScale", "posterWidth", "posterHeight", "wideWidth", "wideHeight"}) {
        // An unknown name gives an invalid property without a notify signal, so a renamed member
        // fails here with its name.
        const QMetaProperty property = theme->metaObject()->property(theme->metaObject()->indexOfProperty(member));
        EXPECT_EQ(property.notifySignal().name(), QByteArray("cardScaleChanged")) << member;
    }
    theme->set_card_scale(1.15);
    theme->set_card_scale(1.15);
    // The second, equal write must stay silent. If the scale was already 1.15 at the start, the
    // first one is silent too.
    EXPECT_EQ(announced, before == 1.15 ? 0 : 1);
    // 123 × 1.15 = 141.45.
    EXPECT_DOUBLE_EQ(theme->poster_width(), 123.0 * 1.15);
    QObject::disconnect(connection);
    theme->set_card_scale(before);
}

namespace {

// What a model announces, one line per signal.
std::vector<std::string> announcements_of(NavEntryModel& model, const std::vector<NavigationItem>& items) {
    std::vector<std::string> seen;
    // Connected before replace() and disconnected before returning, since the handlers refer to
    // the local list while the model belongs to the caller. Row ranges include both ends, so
    // "removed 4-7" is four rows.
    const QList<QMetaObject::Connection> connections{
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { seen.push_back("reset"); }),
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& from, const QModelIndex& to) {
                             seen.push_back("changed " + std::to_string(from.row()) + "-" + std::to_string(to.row()));
                         }),
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int from, int to) {
                             seen.push_back("inserted " + std::to_string(from) + "-" + std::to_string(to));
                         }),
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int from, int to) {
                             seen.push_back("removed " + std::to_string(from) + "-" + std::to_string(to));
                         }),
        QObject::connect(&model, &NavEntryModel::countChanged, [&] { seen.push_back("count"); })};
    model.replace(items);
    for (const auto& connection : connections) QObject::disconnect(connection);
    return seen;
}

// The id "off" makes an unavailable entry. Swapping it in for another id changes the id, the label
// and the availability of that row together.
std::vector<NavigationItem> items_of(const std::vector<std::string>& ids) {
    std::vector<NavigationItem> items;
    for (const std::string& id : ids) items.push_back(NavigationItem{id, id + " page", id != "off"});
    return items;
}

} // namespace

// Replacing the entries keeps the rows that stay equal (and their delegates) and announces only
// the difference.
TEST(NavEntryModelReplace, AnnouncesOnlyWhatDiffers) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> announced;
    };
    const std::vector<std::string> eight{"for-you", "discover", "search", "library", "anime", "game-zone", "calendar", "live-tv"};
    const std::vector<std::string> four{"for-you", "discover", "search", "library"};
    // Rows are compared by position, not by id: going from four entries to library, for-you
    // reports rows 0-1 as changed, then 2-3 as removed, then the count. The count is announced
    // just when the length differs, and a reset appears in none of the lists because it would
    // rebuild every delegate.
    const std::vector<Case> cases{
        {"equal entries", eight, eight, {}},
        {"a shorter list", eight, four, {"removed 4-7", "count"}},
        {"a longer list", four, eight, {"inserted 4-7", "count"}},
        {"one entry changed", four, {"for-you", "off", "search", "library"}, {"changed 1-1"}},
        {"changes and a removal", four, {"library", "for-you"}, {"changed 0-1", "removed 2-3", "count"}},
        {"from none", {}, four, {"inserted 0-3", "count"}},
        {"to none", four, {}, {"removed 0-3", "count"}},
        {"none to none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        NavEntryModel model;
        // Filled before anyone listens, so the first insertion is not part of what is compared.
        model.replace(items_of(c.before));
        EXPECT_EQ(announcements_of(model, items_of(c.after)), c.announced) << c.name;
        std::vector<std::string> expected;
        for (const std::string& id : c.after) expected.push_back(id + "/" + id + " page/" + (id != "off" ? "on" : "off"));
        // Right signals are not enough: the rows themselves must also match the new list.
        EXPECT_EQ(rows_of(model), expected) << c.name;
    }
}
