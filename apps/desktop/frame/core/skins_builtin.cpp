// The skins compiled into the program, as the skin.toml texts of their folders.
#include "frame/core/skins.hpp"

namespace nortavine::desktop {
namespace {

// The '#' lines inside the literal are TOML comments and part of the data, so they count towards
// kMaxSkinTextBytes like the rest of the text.
constexpr std::string_view kDefaultSkin = R"toml(# Default built-in skin. Sidebar navigation, near-black with a violet accent.

[skin]
id = "default"
name = "Nortavine"
version = "1.0.0"
api = 1
layout = "sidebar"

[navigation]
# Must list each primary destination exactly once; order is the display order.
order = ["for-you", "search", "discover", "library"]

[tokens]
bg = "#0b0c10"
surface = "#121419"
surface-raised = "#1b1e26"
border = "#262a33"
text = "#f5f7f8"
text-muted = "#9aa1ad"
accent = "#7c6cff"
accent-text = "#ffffff"
)toml";

// Here "discover" comes before "search", so the main page indexes run 0, 2, 1, 3: an index follows
// kPrimaryDestinations, not the place in the bar.
constexpr std::string_view kStarterSkin = R"toml(# Starter skin for skin authors: copy this folder, change id/name, layout and tokens.
# Same navigation and action bindings as the default skin; only layout and appearance differ.

[skin]
id = "starter"
name = "Starter (streaming)"
version = "1.0.0"
api = 1
layout = "top-bar"

[navigation]
order = ["for-you", "discover", "search", "library"]

[tokens]
# Streaming-service look: near-black, red accent, white type.
bg = "#141414"
surface = "#181818"
surface-raised = "#232323"
border = "#2f2f2f"
text = "#ffffff"
text-muted = "#b3b3b3"
accent = "#e50914"
accent-text = "#ffffff"
)toml";

// Each folder repeats the id written in its text, so change both together. load_skins keeps this
// order, while select_skin finds its defaults by id.
constexpr SkinSource kBuiltinSkins[] = {
    {"default", kDefaultSkin},
    {"starter", kStarterSkin},
};

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const SkinSource> builtin_skin_sources() { return kBuiltinSkins; }

} // namespace nortavine::desktop
