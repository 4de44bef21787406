// Skins: how the application looks. A skin is a small TOML text (`skin.toml` in a folder named
// after the skin's id) with three tables:
//
//   [skin]        id, name, version ("x.y.z"), api (1), layout ("sidebar" or "top-bar")
//   [navigation]  order: the four primary destinations, each once, in display order
//   [tokens]      the eight colours, each "#rrggbb"
//
// This build carries two skins compiled in, `default` and `starter`. Reading a skin collects
// every problem it has; a skin with any problem is rejected as a whole. Choosing a skin never
// fails: when nothing qualifies, a fallback compiled into the program is used.
//
// Applying a chosen skin is split in two: `applied_skin` works out here, without Qt, what the
// window and the theme receive; the Qt side (src/skin_apply.hpp) only writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

enum class SkinLayout : std::uint8_t { Sidebar = 0, TopBar = 1 };

// "sidebar" or "top-bar": the root window's `navLayout` texts.
std::string_view skin_layout_text(SkinLayout layout);

// The primary destinations in their canonical order; the index is the main page index
// (0 for-you, 1 search, 2 discover, 3 library).
inline constexpr std::array<std::string_view, 4> kPrimaryDestinations{"for-you", "search", "discover", "library"};

// The eight colour tokens in table order, and the Theme member each one sets (same order).
inline constexpr std::size_t kSkinTokenCount = 8;
inline constexpr std::array<std::string_view, kSkinTokenCount> kSkinTokens{
    "bg", "surface", "surface-raised", "border", "text", "text-muted", "accent", "accent-text"};
inline constexpr std::array<std::string_view, kSkinTokenCount> kThemeColourMembers{
    "bg", "surface", "surfaceRaised", "border", "text", "textMuted", "accent", "accentText"};

// Bounds on a skin text, checked before and while it is read. A text past one of them is
// rejected with a single "invalid skin.toml: ..." problem.
inline constexpr std::size_t kMaxSkinTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxSkinNesting = 16;          // tables, arrays and dotted keys
inline constexpr std::size_t kMaxSkinNavigationEntries = 64; // length of [navigation] order
inline constexpr std::size_t kMaxSkinTokenEntries = 256;     // keys of [tokens]

// A validated skin.
struct Skin {
    std::string id;
    std::string name;
    std::vector<std::string> navigation;                  // the four primary destinations, file order
    std::array<std::uint32_t, kSkinTokenCount> colours{}; // 0xRRGGBB, in kSkinTokens order
    SkinLayout layout = SkinLayout::Sidebar;

    friend bool operator==(const Skin&, const Skin&) = default;
};

// Reads and validates one skin. On failure, every problem found, in the order they are checked
// (at least one). The problem texts are fixed, e.g. `unknown layout "grid"`, `missing token accent`.
std::expected<Skin, std::vector<std::string>> parse_skin(std::string_view folder, std::string_view text);

// A skin text compiled into the program, with the folder it stands for.
struct SkinSource {
    std::string_view folder;
    std::string_view text;
};

// The built-in skin texts: `default`, then `starter`.
std::span<const SkinSource> builtin_skin_sources();

struct RejectedSkin {
    std::string folder;
    std::vector<std::string> problems;
    friend bool operator==(const RejectedSkin&, const RejectedSkin&) = default;
};

struct LoadedSkins {
    std::vector<Skin> valid;            // in source order
    std::vector<RejectedSkin> rejected; // in source order
};

// Parses each source in order.
LoadedSkins load_skins(std::span<const SkinSource> sources);
// load_skins over the built-in texts.
LoadedSkins load_builtin_skins();

// "rejected <folder>: <problems joined by "; ">": the log line of a rejected skin, without the
// "[skins] " tag that the log adds.
std::string rejected_skin_log_text(const RejectedSkin& rejected);
// Writes one "[skins] rejected ..." line per rejected skin.
void log_rejected_skins(const LoadedSkins& loaded);

// The skin used when no skin of the list qualifies. Its colours are its own.
const Skin& fallback_skin();

// The requested id when a skin has it, else "starter", else "default", else the fallback.
// Comparisons are exact. Never fails.
Skin select_skin(std::span<const Skin> skins, std::optional<std::string_view> requested_id);

// ---- applying

// "For you", "Live TV", ... for the page ids a navigation item can name (also "retro-games" and
// "pc-games"); "" for any other id.
std::string_view navigation_title(std::string_view page_id);

// One entry of the root window's `navItems` (the NavEntry record).
struct NavigationItem {
    std::string id;
    std::string label;
    bool available = false;
    friend bool operator==(const NavigationItem&, const NavigationItem&) = default;
};

// A Theme colour member and the opaque colour it receives (0xAARRGGBB, alpha FF).
struct ThemeColour {
    std::string_view member;
    std::uint32_t argb = 0;
    friend bool operator==(const ThemeColour&, const ThemeColour&) = default;
};

// Everything applying a skin writes: the root's `navLayout` and `navItems`, and the Theme colours.
struct AppliedSkin {
    std::string nav_layout;
    std::vector<NavigationItem> nav_items;
    std::array<ThemeColour, kSkinTokenCount> colours{};
    friend bool operator==(const AppliedSkin&, const AppliedSkin&) = default;
};

// What the module host says about the pages, at the moment the skin is applied. An empty
// function answers "not ready".
struct PageAvailability {
    // Whether a started module serves the primary destination with this main page index
    // (the host's surface status by index is Ready).
    std::function<bool(std::uint8_t main_page_index)> main_page_ready;
    // Whether a started module serves this page id (the host's surface status is Ready).
    std::function<bool(std::string_view page_id)> page_ready;
};

// The skin's four destinations in its order (always listed; available when ready), then
// "anime", "game-zone", "calendar" and "live-tv", each only when ready.
AppliedSkin applied_skin(const Skin& skin, const PageAvailability& pages);

// "#AARRGGBB" in upper case, as Qt reads colour texts.
std::string argb_text(std::uint32_t argb);

} // namespace nortavine::desktop
