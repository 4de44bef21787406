// QR codes as pictures: a text encoded at error-correction level M in the smallest version that
// holds it, drawn as an opaque RGBA picture with a quiet zone of four light modules on every side.
// The phone panel draws the page address at 6 pixels per module; a connection card its sign-in
// address at 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr int kQrQuietModules = 4;
inline constexpr int kPhonePanelQrScale = 6;
inline constexpr int kServiceCardQrScale = 4;

// A square picture, 8 bits per channel in the order red, green, blue, alpha, row after row.
// `side` 0 (no pixels) is the empty picture.
struct QrImage {
    int side = 0;
    int modules = 0; // the symbol's modules per side, the quiet zone not counted
    std::vector<std::uint8_t> rgba;

    bool empty() const { return side == 0; }
    // Whether the pixel at (x, y) is dark; false outside the picture.
    bool dark(int x, int y) const;
    friend bool operator==(const QrImage&, const QrImage&) = default;
};

// `text` as a QR code of side scale x (modules + 8) pixels, each pixel black over a dark module
// and white over a light one and over the quiet zone, every one opaque. None for an empty text, a
// text no version holds, or a scale below 1 (or one whose picture would pass 8192 pixels a side).
std::optional<QrImage> qr_code_image(std::string_view text, int pixels_per_module);

} // namespace nortavine::desktop
