#include "frame/core/skins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace nortavine::desktop;

namespace {

// A valid skin text whose parts a test replaces one at a time.
struct SkinText {
    std::string meta = "id = \"dark\"\nname = \"Dark\"\nversion = \"1.0.0\"\napi = 1\nlayout = \"sidebar\"\n";
    std::string order = "order = [\"for-you\", \"search\", \"discover\", \"library\"]\n";
    std::string tokens = "bg = \"#000000\"\nsurface = \"#111111\"\nsurface-raised = \"#222222\"\nborder = \"#333333\"\n"
                         "text = \"#444444\"\ntext-muted = \"#555555\"\naccent = \"#666666\"\naccent-text = \"#777777\"\n";
    std::string extra;

    std::string str() const {
        return "[skin]\n" + meta + "\n[navigation]\n" + order + "\n[tokens]\n" + tokens + extra;
    }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> problems_of(std::string_view folder, const std::string& text) {
    auto result = parse_skin(folder, text);
    if (result) return {};
    return result.error();
}

} // namespace

TEST(SkinBuiltins, BothTextsValidateIntoTheDocumentedSkins) {
    auto loaded = load_builtin_skins();
    EXPECT_TRUE(loaded.rejected.empty()) << (loaded.rejected.empty() ? "" : rejected_skin_log_text(loaded.rejected[0]));
    ASSERT_EQ(loaded.valid.size(), 2U);

    const Skin& base = loaded.valid[0];
    EXPECT_EQ(base.id, "default");
    EXPECT_EQ(base.name, "Nortavine");
    EXPECT_EQ(base.layout, SkinLayout::Sidebar);
    EXPECT_EQ(base.navigation, (std::vector<std::string>{"for-you", "search", "discover", "library"}));
    EXPECT_EQ(base.colours,
              (std::array<std::uint32_t, 8>{0x0b0c10, 0x121419, 0x1b1e26, 0x262a33, 0xf5f7f8, 0x9aa1ad, 0x7c6cff, 0xffffff}));

    const Skin& starter = loaded.valid[1];
    EXPECT_EQ(starter.id, "starter");
    EXPECT_EQ(starter.name, "Starter (streaming)");
    EXPECT_EQ(starter.layout, SkinLayout::TopBar);
    EXPECT_EQ(starter.navigation, (std::vector<std::string>{"for-you", "discover", "search", "library"}));
    EXPECT_EQ(starter.colours,
              (std::array<std::uint32_t, 8>{0x141414, 0x181818, 0x232323, 0x2f2f2f, 0xffffff, 0xb3b3b3, 0xe50914, 0xffffff}));
}

TEST(SkinBuiltins, TextsCarryTheirAuthorComments) {
    auto sources = builtin_skin_sources();
    ASSERT_EQ(sources.size(), 2U);
    EXPECT_EQ(sources[0].folder, "default");
    EXPECT_TRUE(sources[0].text.starts_with(
        "# Default built-in skin. Sidebar navigation, near-black with a violet accent."));
    EXPECT_NE(sources[0].text.find("# Must list each primary destination exactly once; order is the display order."),
              std::string_view::npos);
    EXPECT_EQ(sources[1].folder, "starter");
    EXPECT_TRUE(sources[1].text.starts_with(
        "# Starter skin for skin authors: copy this folder, change id/name, layout and tokens.\n"
        "# Same navigation and action bindings as the default skin; only layout and appearance differ."));
    EXPECT_NE(sources[1].text.find("[tokens]\n# Streaming-service look: near-black, red accent, white type."),
              std::string_view::npos);
}

TEST(SkinParse, ProblemsComeInTheirFixedOrderWithTheirFixedTexts) {
    struct Case {
        const char* what;
        std::string folder;
        std::string text;
        std::vector<std::string> problems;
    };
    SkinText base;
    std::vector<Case> cases;

    SkinText meta;
    meta.meta = "id = \"dark\"\nname = \"\"\nversion = \"1.0\"\napi = 2\nlayout = \"grid\"\n";
    cases.push_back({"every [skin] problem", "dark2", meta.str(),
                     {"skin id \"dark\" must equal its folder \"dark2\"", "skin name is empty",
                      "version \"1.0\" is not x.y.z", "needs presentation API 2, this build has 1",
                      "unknown layout \"grid\""}});
    cases.push_back({"id compared case-sensitively", "Dark", base.str(),
                     {"skin id \"dark\" must equal its folder \"Dark\""}});
    cases.push_back({"white-space name", "dark", replaced(base.str(), "\"Dark\"", "\" \\t\\u00A0\\u3000\""),
                     {"skin name is empty"}});
    cases.push_back({"four-part version", "dark", replaced(base.str(), "1.0.0", "1.0.0.0"),
                     {"version \"1.0.0.0\" is not x.y.z"}});
    cases.push_back({"api 0", "dark", replaced(base.str(), "api = 1", "api = 0"),
                     {"needs presentation API 0, this build has 1"}});
    cases.push_back({"layout compared exactly", "dark", replaced(base.str(), "\"sidebar\"", "\"Sidebar\""),
                     {"unknown layout \"Sidebar\""}});
    cases.push_back({"quotes and controls are escaped", "dark",
                     replaced(base.str(), "\"sidebar\"", R"("a\"b\\c\nd\u0001\u200E")"),
                     {R"(unknown layout "a\"b\\c\nd\u{1}\u{200e}")"}});

    SkinText order;
    order.order = "order = [\"for-you\", \"search\", \"search\", \"home\"]\n";
    cases.push_back({"duplicate, unknown, then missing entries", "dark", order.str(),
                     {"duplicate navigation entry \"search\"", "unknown navigation entry \"home\"",
                      "missing required navigation entry \"discover\"", "missing required navigation entry \"library\""}});
    order.order = "order = []\n";
    cases.push_back({"empty order", "dark", order.str(),
                     {"missing required navigation entry \"for-you\"", "missing required navigation entry \"search\"",
                      "missing required navigation entry \"discover\"", "missing required navigation entry \"library\""}});
    order.order = "order = [\"For-You\", \"search\", \"discover\", \"library\"]\n";
    cases.push_back({"entries compared exactly", "dark", order.str(),
                     {"unknown navigation entry \"For-You\"", "missing required navigation entry \"for-you\""}});

    SkinText tokens;
    tokens.tokens = "zz = \"#000000\"\nsurface = \"#abcde\"\nglow = \"#ffffff\"\nborder = \"abcdef1\"\n"
                    "text = \"#abcdeg\"\ntext-muted = \"#ABCDEF\"\naccent = \"#ABCDEF \"\naccent-text = \"#ffffff\"\n";
    cases.push_back({"tokens in token order, then unknown ones by key", "dark", tokens.str(),
                     {"missing token bg", "token surface is not #rrggbb", "missing token surface-raised",
                      "token border is not #rrggbb", "token text is not #rrggbb", "token accent is not #rrggbb",
                      "unknown token \"glow\"", "unknown token \"zz\""}});

    SkinText all;
    all.meta = "id = \"x\"\nname = \"n\"\nversion = \"a.b.c\"\napi = 3\nlayout = \"top-bar\"\n";
    all.order = "order = [\"library\", \"library\"]\n";
    all.extra = "\"Accent\" = \"#000000\"\n";
    cases.push_back({"problems of every kind together", "dark", replaced(all.str(), "bg = ", "bgx = "),
                     {"skin id \"x\" must equal its folder \"dark\"", "needs presentation API 3, this build has 1",
                      "duplicate navigation entry \"library\"", "missing required navigation entry \"for-you\"",
                      "missing required navigation entry \"search\"", "missing required navigation entry \"discover\"",
                      "missing token bg", "unknown token \"Accent\"", "unknown token \"bgx\""}});

    for (const Case& c : cases) EXPECT_EQ(problems_of(c.folder, c.text), c.problems) << c.what;
}

TEST(SkinParse, AcceptsWhatOnlyLooksOdd) {
    SkinText text;
    text.meta = replaced(text.meta, "1.0.0", "a.b.c");
    text.tokens = replaced(text.tokens, "#000000", "#ABCDEF");
    text.order = "order = [\"library\", \"discover\", \"search\", \"for-you\"]\n";
    auto skin = parse_skin("dark", text.str());
    ASSERT_TRUE(skin) << skin.error().front();
    EXPECT_EQ(skin->colours[0], 0xABCDEFU);
    EXPECT_EQ(skin->navigation, (std::vector<std::string>{"library", "discover", "search", "for-you"}));
    EXPECT_EQ(skin->layout, SkinLayout::Sidebar);
}

TEST(SkinParse, TextsOutsideTheFormatGiveOneInvalidProblem) {
    SkinText base;
    const std::vector<std::pair<const char*, std::string>> cases{
        {"extra key in [skin]", replaced(base.str(), "api = 1\n", "api = 1\nauthor = \"me\"\n")},
        {"extra key in [navigation]", replaced(base.str(), "[tokens]", "home = \"x\"\n[tokens]")},
        {"unknown top-level table", base.str() + "[bindings]\nx = \"y\"\n"},
        {"unknown top-level key", "theme = 1\n" + base.str()},
        {"missing key", replaced(base.str(), "version = \"1.0.0\"\n", "")},
        {"missing table", replaced(base.str(), "[navigation]\n" + base.order, "")},
        {"api as text", replaced(base.str(), "api = 1", "api = \"1\"")},
        {"negative api", replaced(base.str(), "api = 1", "api = -1")},
        {"api past 32 bits", replaced(base.str(), "api = 1", "api = 4294967296")},
        {"layout as a number", replaced(base.str(), "layout = \"sidebar\"", "layout = 2")},
        {"order of numbers", replaced(base.str(), "\"library\"]", "4]")},
        {"order as text", replaced(base.str(), base.order, "order = \"for-you\"\n")},
        {"token as a number", replaced(base.str(), "bg = \"#000000\"", "bg = 0")},
        {"token as a table", base.str() + "glow.inner = \"#000000\"\n"},
        {"[skin] not a table", replaced(base.str(), "[skin]\n" + base.meta, "skin = 1\n")},
        {"duplicate key", replaced(base.str(), "api = 1", "api = 1\napi = 1")},
        {"not TOML", "[skin\nid = "},
        {"unterminated string", replaced(base.str(), "\"Dark\"", "\"Dark")},
        {"invalid UTF-8", replaced(base.str(), "Dark", "D\xC3\x28rk")},
        {"empty text", ""},
        {"NUL byte", std::string("[skin]\0", 7)},
    };
    for (const auto& [what, text] : cases) {
        auto problems = problems_of("dark", text);
        ASSERT_EQ(problems.size(), 1U) << what;
        EXPECT_TRUE(problems[0].starts_with("invalid skin.toml: ")) << what << ": " << problems[0];
        EXPECT_GT(problems[0].size(), std::string_view("invalid skin.toml: ").size()) << what;
    }
}

TEST(SkinParse, HugeOrDeepTextsAreRefusedBeforeOrWhileReading) {
    SkinText base;
    std::string deep_array = "x = ";
    for (int i = 0; i < 1000; ++i) deep_array += '[';
    std::string deep_header = "[a";
    for (int i = 0; i < 20000; ++i) deep_header += ".a";
    deep_header += "]\n";
    std::string deep_dotted = base.str() + "glow";
    for (int i = 0; i < 20000; ++i) deep_dotted += ".a";
    deep_dotted += " = 1\n";
    std::string deep_inline = "x = ";
    for (int i = 0; i < 20; ++i) deep_inline += "{a = ";
    deep_inline += "1";
    for (int i = 0; i < 20; ++i) deep_inline += "}";
    std::string long_order = "order = [";
    for (std::size_t i = 0; i < kMaxSkinNavigationEntries + 1; ++i) long_order += "\"for-you\",";
    long_order += "]\n";
    std::string many_tokens;
    for (std::size_t i = 0; i < kMaxSkinTokenEntries + 1; ++i) many_tokens += "t" + std::to_string(i) + " = \"#000000\"\n";
    SkinText padded;
    padded.extra = "# " + std::string(kMaxSkinTextBytes, 'x') + "\n";

    const std::vector<std::pair<const char*, std::string>> cases{
        {"over the size cap", padded.str()},
        {"deep arrays", deep_array},
        {"deep table header", deep_header},
        {"deep dotted key", deep_dotted},
        {"deep inline tables", deep_inline},
        {"long order", replaced(base.str(), base.order, long_order)},
        {"many tokens", replaced(base.str(), "bg = ", many_tokens + "bg = ")},
    };
    for (const auto& [what, text] : cases) {
        auto problems = problems_of("dark", text);
        ASSERT_EQ(problems.size(), 1U) << what;
        EXPECT_TRUE(problems[0].starts_with("invalid skin.toml: ")) << what << ": " << problems[0];
    }

    // Brackets, dots and hashes inside strings and comments are not structure.
    SkinText quoted_structure;
    quoted_structure.meta = replaced(quoted_structure.meta, "\"Dark\"",
                                     "'''" + std::string(40, '[') + "''' # " + std::string(40, '.') + "\n");
    quoted_structure.extra = "# [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n";
    quoted_structure.meta = replaced(quoted_structure.meta, "\"1.0.0\"", "\"1.0.0\" # {{{{{{{{{{{{{{{{{{{{{{{{{{{");
    EXPECT_TRUE(parse_skin("dark", quoted_structure.str()));
    // A skin at the size cap is still read.
    SkinText at_cap;
    at_cap.extra = "#";
    at_cap.extra += std::string(kMaxSkinTextBytes - at_cap.str().size(), 'x');
    ASSERT_EQ(at_cap.str().size(), kMaxSkinTextBytes);
    EXPECT_TRUE(parse_skin("dark", at_cap.str()));
}

TEST(SkinLoad, RejectedSkinsAreListedAndLoggedWithAllTheirProblems) {
    SkinText broken;
    broken.meta = replaced(broken.meta, "\"sidebar\"", "\"grid\"");
    broken.tokens = replaced(broken.tokens, "accent = \"#666666\"\n", "");
    const std::string broken_text = broken.str();
    const std::string good_text = SkinText{}.str();
    const SkinSource sources[] = {{"dark", broken_text}, {"dark", good_text}, {"other", "nonsense"}};

    auto loaded = load_skins(sources);
    ASSERT_EQ(loaded.valid.size(), 1U);
    EXPECT_EQ(loaded.valid[0].id, "dark");
    ASSERT_EQ(loaded.rejected.size(), 2U);
    EXPECT_EQ(loaded.rejected[0].folder, "dark");
    EXPECT_EQ(rejected_skin_log_text(loaded.rejected[0]), "rejected dark: unknown layout \"grid\"; missing token accent");
    EXPECT_EQ(loaded.rejected[1].folder, "other");

    testing::internal::CaptureStderr();
    log_rejected_skins(loaded);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string first = "[skins] rejected dark: unknown layout \"grid\"; missing token accent\n";
    EXPECT_TRUE(log.starts_with(first + "[skins] rejected other: invalid skin.toml: ")) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST(SkinSelect, RequestedThenStarterThenDefaultThenFallback) {
    const std::vector<Skin> both = load_builtin_skins().valid;
    ASSERT_EQ(both.size(), 2U);
    Skin default_copy = both[0];
    default_copy.name = "second default";
    const std::vector<Skin> only_default{both[0], default_copy};
    const std::vector<Skin> none;

    struct Case {
        const char* what;
        const std::vector<Skin>* skins;
        std::optional<std::string_view> requested;
        std::string id;
        std::string name;
    };
    const std::vector<Case> cases{
        {"requested default", &both, "default", "default", "Nortavine"},
        {"requested starter", &both, "starter", "starter", "Starter (streaming)"},
        {"nothing requested", &both, std::nullopt, "starter", "Starter (streaming)"},
        {"unknown id", &both, "neon", "starter", "Starter (streaming)"},
        {"ids compare exactly", &both, "Default", "starter", "Starter (streaming)"},
        {"empty id", &both, "", "starter", "Starter (streaming)"},
        {"no starter: first default", &only_default, "starter", "default", "Nortavine"},
    };
    for (const Case& c : cases) {
        Skin chosen = select_skin(*c.skins, c.requested);
        EXPECT_EQ(chosen.id, c.id) << c.what;
        EXPECT_EQ(chosen.name, c.name) << c.what;
    }

    Skin fallback = select_skin(none, "default");
    EXPECT_EQ(fallback, fallback_skin());
    EXPECT_EQ(fallback.id, "default");
    EXPECT_EQ(fallback.name, "Nortavine");
    EXPECT_EQ(fallback.layout, SkinLayout::Sidebar);
    EXPECT_EQ(fallback.navigation, (std::vector<std::string>{"for-you", "search", "discover", "library"}));
    EXPECT_EQ(fallback.colours,
              (std::array<std::uint32_t, 8>{0x0f1115, 0x161920, 0x1f232c, 0x2a2f3a, 0xe8eaf0, 0x9aa1b2, 0x6c8cff, 0x0b0d12}));
    EXPECT_NE(fallback, both[0]);
}

TEST(SkinApply, NavigationListsTheSkinOrderThenServedOptionalPages) {
    const auto skins = load_builtin_skins().valid;
    ASSERT_EQ(skins.size(), 2U);
    const PageAvailability all_started{[](std::uint8_t) { return true; },
                                       [](std::string_view id) { return id != "game-zone"; }};
    const PageAvailability library_failed{[](std::uint8_t index) { return index != 3; },
                                          [](std::string_view id) { return id == "calendar"; }};
    const PageAvailability unknown{};

    using Items = std::vector<NavigationItem>;
    struct Case {
        const char* what;
        const Skin* skin;
        const PageAvailability* pages;
        std::string layout;
        Items items;
    };
    const std::vector<Case> cases{
        {"default, every module started", &skins[0], &all_started, "sidebar",
         Items{{"for-you", "For you", true}, {"search", "Search", true}, {"discover", "Discover", true},
               {"library", "Library", true}, {"anime", "Anime", true}, {"calendar", "Calendar", true},
               {"live-tv", "Live TV", true}}},
        {"starter order", &skins[1], &all_started, "top-bar",
         Items{{"for-you", "For you", true}, {"discover", "Discover", true}, {"search", "Search", true},
               {"library", "Library", true}, {"anime", "Anime", true}, {"calendar", "Calendar", true},
               {"live-tv", "Live TV", true}}},
        {"a failed core page stays, an optional one goes", &skins[1], &library_failed, "top-bar",
         Items{{"for-you", "For you", true}, {"discover", "Discover", true}, {"search", "Search", true},
               {"library", "Library", false}, {"calendar", "Calendar", true}}},
        {"nothing known about the pages", &skins[0], &unknown, "sidebar",
         Items{{"for-you", "For you", false}, {"search", "Search", false}, {"discover", "Discover", false},
               {"library", "Library", false}}},
    };
    for (const Case& c : cases) {
        AppliedSkin applied = applied_skin(*c.skin, *c.pages);
        EXPECT_EQ(applied.nav_layout, c.layout) << c.what;
        EXPECT_EQ(applied.nav_items, c.items) << c.what;
        EXPECT_EQ(applied_skin(*c.skin, *c.pages), applied) << c.what << ": applying twice differs";
    }
}

TEST(SkinApply, ColoursBecomeOpaqueThemeMembersOfTheSameToken) {
    const auto skins = load_builtin_skins().valid;
    ASSERT_EQ(skins.size(), 2U);
    AppliedSkin applied = applied_skin(skins[1], PageAvailability{});
    const std::array<ThemeColour, 8> expected{{{"bg", 0xFF141414}, {"surface", 0xFF181818}, {"surfaceRaised", 0xFF232323},
                                               {"border", 0xFF2F2F2F}, {"text", 0xFFFFFFFF}, {"textMuted", 0xFFB3B3B3},
                                               {"accent", 0xFFE50914}, {"accentText", 0xFFFFFFFF}}};
    EXPECT_EQ(applied.colours, expected);
    EXPECT_EQ(argb_text(applied.colours[6].argb), "#FFE50914");
    EXPECT_EQ(argb_text(applied_skin(fallback_skin(), {}).colours[0].argb), "#FF0F1115");
}

TEST(SkinApply, TitlesOfEveryKnownPage) {
    const std::vector<std::pair<std::string_view, std::string_view>> titles{
        {"for-you", "For you"}, {"search", "Search"},     {"discover", "Discover"},       {"library", "Library"},
        {"anime", "Anime"},     {"game-zone", "Game Zone"}, {"calendar", "Calendar"},     {"live-tv", "Live TV"},
        {"retro-games", "Retro Games"}, {"pc-games", "PC Games"}, {"settings", ""},       {"For-you", ""}};
    for (const auto& [id, title] : titles) EXPECT_EQ(navigation_title(id), title) << id;
}
