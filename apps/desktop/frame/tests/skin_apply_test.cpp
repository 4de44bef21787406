#include "frame/core/skins.hpp"
#include "frame/globals.hpp"
#include "frame/nav_entry_model.hpp"
#include "frame/skin_apply.hpp"

#include "nortavine/log/log.hpp"

#include <QColor>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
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
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "desktop_skin_apply_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        nortavine::log::set_sink([this](std::string_view tag, nortavine::log::Level, std::string_view text) {
            log_.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override { nortavine::log::set_sink({}); }

    std::unique_ptr<QObject> create(const char* qml) {
        QQmlComponent component(&engine_);
        component.setData(qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.status() << " " << component.errorString().toStdString();
        return object;
    }

    static AppliedSkin builtin(std::size_t index, const PageAvailability& pages) {
        auto skins = load_builtin_skins().valid;
        EXPECT_EQ(skins.size(), 2U);
        return applied_skin(skins.at(index), pages);
    }

    QQmlEngine engine_;
    std::vector<std::string> log_;
};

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
    const PageAvailability pages{[](std::uint8_t index) { return index != 2; },
                                 [](std::string_view id) { return id == "live-tv"; }};
    ASSERT_TRUE(apply_skin(root.get(), builtin(1, pages)));

    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("top-bar"));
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
    for (std::size_t i = 0; i < kThemeColourMembers.size(); ++i) {
        const std::string member(kThemeColourMembers[i]);
        EXPECT_EQ(Theme::instance()->property(member.c_str()).value<QColor>(), QColor::fromRgba(colours[i])) << member;
    }
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SkinApplyTest, ApplyingAgainReplacesTheRowsOfTheSameModel) {
    auto root = create(kRoot);
    ASSERT_TRUE(root);
    const PageAvailability every{[](std::uint8_t) { return true; }, [](std::string_view) { return true; }};
    ASSERT_TRUE(apply_skin(root.get(), builtin(0, every)));
    QObject* first = root->property("navItems").value<QObject*>();
    EXPECT_EQ(root->property("shownCount").toInt(), 8);
    EXPECT_EQ(root->property("lastLabel").toString(), QStringLiteral("Live TV"));

    ASSERT_TRUE(apply_skin(root.get(), builtin(1, PageAvailability{})));
    EXPECT_EQ(root->property("navItems").value<QObject*>(), first);
    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("top-bar"));
    EXPECT_EQ(root->property("shownCount").toInt(), 4);
    EXPECT_EQ(root->property("lastLabel").toString(), QStringLiteral("Library"));
    EXPECT_EQ(qobject_cast<NavEntryModel*>(first)->get(1).value(QStringLiteral("id")).toString(),
              QStringLiteral("discover"));
    EXPECT_TRUE(qobject_cast<NavEntryModel*>(first)->get(4).isEmpty());
}

TEST_F(SkinApplyTest, MissingThemeMembersAndRootPropertiesAreLoggedAndSkipped) {
    auto theme = create(kPartialTheme);
    ASSERT_TRUE(theme);
    const AppliedSkin skin = builtin(1, PageAvailability{});
    EXPECT_EQ(write_theme_colours(theme.get(), skin), 7);
    EXPECT_EQ(theme->property("accent").value<QColor>(), QColor(229, 9, 20));
    EXPECT_EQ(theme->property("surfaceRaised").value<QColor>(), QColor::fromRgba(0xFF232323));
    EXPECT_EQ(log_, (std::vector<std::string>{"skins|unknown token accentText"}));

    log_.clear();
    QObject bare;
    EXPECT_TRUE(apply_skin(&bare, skin));
    EXPECT_FALSE(bare.property("navLayout").isValid());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "skins|root window has no property navLayout"), log_.end());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "skins|root window has no property navItems"), log_.end());
}

TEST_F(SkinApplyTest, NothingIsWrittenFromAnotherThreadOrWithoutAWindow) {
    EXPECT_FALSE(apply_skin(nullptr, builtin(0, PageAvailability{})));

    auto root = create(kRoot);
    ASSERT_TRUE(root);
    QThread elsewhere;
    root->moveToThread(&elsewhere);
    EXPECT_FALSE(apply_skin(root.get(), builtin(1, PageAvailability{})));
    EXPECT_EQ(root->property("navLayout").toString(), QStringLiteral("sidebar"));
    EXPECT_EQ(root->property("shownCount").toInt(), -1);
}
