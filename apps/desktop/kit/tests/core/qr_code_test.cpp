/*
 * Tests qr_code_image, which turns a text and a scale into a square RGBA picture, or into nothing
 * when it can't. The checks cover the size, then the colours, then where the modules land. For the
 * last, a picture at scale 1 serves as the map for one at scale 6, so no stored image is needed.
 */
#include "kit/core/qr_code.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine::desktop {
namespace {

// A text of 22 bytes needs version 2 (25 modules) at level M: version 1 holds 14.
constexpr const char* kVersionTwo = "http://127.0.0.1:8080/";

TEST(QrCodeImage, SideIsScaleTimesModulesWithTheQuietZone) {
    // The side is (modules + 2 × 4) × scale, with four light modules on each edge: (25 + 8) × 6 =
    // 198. Version v has 17 + 4v modules a side, so 41 is version 6.
    const struct {
        const char* what;
        std::string text;
        int scale;
        int modules;
        int side;
    } cases[] = {
        {"version 2 at the panel's 6", kVersionTwo, 6, 25, 198},
        {"version 2 at the card's 4", kVersionTwo, 4, 25, 132},
        {"version 2 at 1", kVersionTwo, 1, 25, 33},
        {"a short word fits version 1", "hello", 6, 21, 174},
        {"a page address with its 64-character token", "http://192.168.1.20:40123/?t=" + std::string(64, 'a'), 6, 41, 294},
    };
    for (const auto& c : cases) {
        const auto image = qr_code_image(c.text, c.scale);
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->modules, c.modules) << c.what;
        EXPECT_EQ(image->side, c.side) << c.what;
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(c.side) * c.side * 4) << c.what;
    }
}

TEST(QrCodeImage, EveryPixelIsOpaqueBlackOrWhiteAndTheQuietZoneIsWhite) {
    const int scale = 6;
    const auto image = qr_code_image(kVersionTwo, scale);
    ASSERT_TRUE(image);
    const int quiet = 4 * scale;
    int dark = 0;
    for (int y = 0; y < image->side; ++y) {
        for (int x = 0; x < image->side; ++x) {
            // Rows follow one another without padding, four bytes a pixel in the order red, green,
            // blue, alpha.
            const std::size_t at = (static_cast<std::size_t>(y) * image->side + x) * 4;
            const auto r = image->rgba[at], g = image->rgba[at + 1], b = image->rgba[at + 2], a = image->rgba[at + 3];
            ASSERT_EQ(a, 255) << x << "," << y;
            ASSERT_TRUE((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255)) << x << "," << y;
            const bool in_quiet_zone = x < quiet || y < quiet || x >= image->side - quiet || y >= image->side - quiet;
            if (in_quiet_zone) {
                ASSERT_FALSE(image->dark(x, y)) << "quiet zone at " << x << "," << y;
            }
            dark += image->dark(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 0);
    // A dark module covers 6 × 6 = 36 pixels. A remainder means that some module was cut off or
    // drawn at the wrong size.
    EXPECT_EQ(dark % (scale * scale), 0) << "whole modules only";
}

TEST(QrCodeImage, EachModuleIsABlockOfScaleByScalePixelsWhereTheSymbolPutsIt) {
    const auto one = qr_code_image(kVersionTwo, 1);
    const auto six = qr_code_image(kVersionTwo, 6);
    ASSERT_TRUE(one && six);
    // Integer division takes pixels 0 to 5 to module 0, 6 to 11 to module 1, and so on.
    for (int y = 0; y < six->side; ++y)
        for (int x = 0; x < six->side; ++x) ASSERT_EQ(six->dark(x, y), one->dark(x / 6, y / 6)) << x << "," << y;
    // The finder pattern in the top-left corner, just inside the quiet zone: a dark ring of 7
    // modules, a light ring inside it, a dark 3 x 3 centre, and a light separator outside.
    const int q = 4;
    EXPECT_TRUE(one->dark(q, q));
    EXPECT_TRUE(one->dark(q + 6, q));
    EXPECT_TRUE(one->dark(q, q + 6));
    EXPECT_FALSE(one->dark(q + 1, q + 1));
    EXPECT_TRUE(one->dark(q + 3, q + 3));
    EXPECT_FALSE(one->dark(q + 7, q));
    EXPECT_FALSE(one->dark(q - 1, q));
    // The top-right finder ends at the last module column.
    EXPECT_TRUE(one->dark(q + 24, q));
    // Column 4 + 25 = 29 is the first of the right-hand quiet zone.
    EXPECT_FALSE(one->dark(q + 25, q));
}

TEST(QrCodeImage, NoPictureForWhatCannotBeEncodedOrDrawn) {
    // For the last case, 300 × 33 = 9900 pixels. The largest scale within 8192 for this text is
    // 248, which gives 8184.
    const struct {
        const char* what;
        std::string text;
        int scale;
    } cases[] = {
        {"an empty text", "", 6},
        {"a scale of 0", kVersionTwo, 0},
        {"a negative scale", kVersionTwo, -4},
        {"more bytes than version 40 holds at level M", std::string(2400, 'a'), 1},
        {"a picture past 8192 pixels a side", kVersionTwo, 300},
    };
    for (const auto& c : cases) EXPECT_FALSE(qr_code_image(c.text, c.scale)) << c.what;
    // Bytes the string encoder cannot take (a NUL) are still encoded, as bytes.
    EXPECT_TRUE(qr_code_image(std::string("a\0b", 3), 2));
}

} // namespace
} // namespace nortavine::desktop
