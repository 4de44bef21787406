#include "kit/core/button_looks.hpp"

#include "frame/core/skins.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace nortavine::desktop;
using namespace nortavine::desktop::brushes;

namespace {

Rgba opaque_rgb(std::uint32_t rgb) { return from_argb(0xFF000000u | rgb); }

// The colours a skin gives the buttons (its tokens are in kSkinTokens order).
ButtonColours button_colours_of(const Skin& skin) {
    return {opaque_rgb(skin.colours[0]), opaque_rgb(skin.colours[1]), opaque_rgb(skin.colours[4]),
            opaque_rgb(skin.colours[6]), opaque_rgb(skin.colours[7]), from_argb(0xFFF2706Bu)};
}

} // namespace

TEST(ButtonLooks, ContrastFollowsTheLuminanceOfEachColour) {
    struct Case {
        const char* what;
        std::uint32_t a;
        std::uint32_t b;
        double ratio;
    };
    const Case cases[] = {
        {"white on black", 0xFFFFFFFFu, 0xFF000000u, 21.0},
        {"the same colour", 0xFF7C6CFFu, 0xFF7C6CFFu, 1.0},
        {"order does not matter", 0xFF000000u, 0xFFFFFFFFu, 21.0},
        {"mid grey on black", 0xFF777777u, 0xFF000000u, 4.69},
        {"half-clear white over black is a grey", 0x80FFFFFFu, 0xFF000000u, 5.3},
        {"a clear colour leaves the ground", 0x00FFFFFFu, 0xFF123456u, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(contrast_ratio(from_argb(c.a), from_argb(c.b)), c.ratio, 0.02);
    }
}

// Every button kind, in every built-in skin: the focus ring stands out against what it is drawn
// on and beside (the ground and the button, or the halo that parts it from a light button), and a
// confirmation's choices read clearly on their pills.
TEST(ButtonLooks, FocusAndConfirmationsStandOutInEverySkin) {
    const LoadedSkins skins = load_builtin_skins();
    ASSERT_EQ(skins.valid.size(), 2u);
    for (const Skin& skin : skins.valid) {
        for (const ButtonLook& look : button_looks(button_colours_of(skin))) {
            SCOPED_TRACE(skin.id + " " + std::string(look.kind));
            const Rgba button = seen_fill(look);
            EXPECT_GE(contrast_ratio(look.ring, look.ground), 3.0) << "ring against the ground";
            if (look.ring_halo.a == 0) {
                EXPECT_GE(contrast_ratio(look.ring, button), 3.0) << "ring beside the button";
            } else {
                const Rgba halo = composite(look.ring_halo, look.ground);
                EXPECT_GE(contrast_ratio(look.ring, halo), 3.0) << "ring against its halo";
                EXPECT_GE(contrast_ratio(halo, button), 3.0) << "halo beside the button";
            }
            if (look.confirmation) {
                EXPECT_GE(contrast_ratio(look.caption, button), 4.5) << "caption on its pill";
            }
        }
    }
}
