#include "kit/core/qr_code.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

namespace nortavine::desktop {

namespace {

constexpr int kMostPixelsPerSide = 8192;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrSymbol = std::unique_ptr<QRcode, QrFree>;

// Version 0 asks for the smallest version that holds the text. A text without NUL gets the most
// compact mix of modes the encoder finds (digits, upper-case letters and bytes, case kept); one
// with NUL can only be encoded as bytes.
QrSymbol encode(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return QrSymbol(QRcode_encodeData(static_cast<int>(text.size()),
                                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    const std::string copy(text);
    return QrSymbol(QRcode_encodeString(copy.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

} // namespace

bool QrImage::dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= side || y >= side) return false;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4;
    return rgba[at] == 0;
}

std::optional<QrImage> qr_code_image(std::string_view text, int pixels_per_module) {
    if (text.empty() || pixels_per_module < 1 || text.size() > 8192) return std::nullopt;
    const QrSymbol symbol = encode(text);
    if (!symbol || symbol->width <= 0) return std::nullopt;
    const int modules = symbol->width;
    const int span = modules + 2 * kQrQuietModules;
    if (span > kMostPixelsPerSide / pixels_per_module) return std::nullopt;

    QrImage image;
    image.modules = modules;
    image.side = span * pixels_per_module;
    const auto side = static_cast<std::size_t>(image.side);
    image.rgba.assign(side * side * 4, 255);
    for (int y = 0; y < image.side; ++y) {
        const int row = y / pixels_per_module - kQrQuietModules;
        if (row < 0 || row >= modules) continue;
        for (int x = 0; x < image.side; ++x) {
            const int column = x / pixels_per_module - kQrQuietModules;
            if (column < 0 || column >= modules) continue;
            // The lowest bit of a module's byte tells dark (1) from light.
            if ((symbol->data[row * modules + column] & 1) == 0) continue;
            const std::size_t at = (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4;
            image.rgba[at] = 0;
            image.rgba[at + 1] = 0;
            image.rgba[at + 2] = 0;
        }
    }
    return image;
}

} // namespace nortavine::desktop
