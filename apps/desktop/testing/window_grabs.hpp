// Reading the real root window in the end-to-end tests: whether a root signal is connected, the
// mean colour of a patch of a window grab, and the test clips' colours told apart.
#pragma once

#include <QColor>
#include <QImage>
#include <QMetaMethod>
#include <QObject>
#include <QPoint>

#include <cstdlib>
#include <ostream>

namespace nortavine::desktop::e2e {

class SignalListeners : public QObject {
public:
    using QObject::isSignalConnected;
};
// Whether anything is connected to the root window's signal `signature`.
inline bool signal_bound(const QObject* root, const char* signature) {
    const int index = root->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0) return false;
    const auto connected = &SignalListeners::isSignalConnected;
    return (root->*connected)(root->metaObject()->method(index));
}

// The mean colour of a 16 × 16 square around `at` of a window grab.
inline QColor patch_colour(const QImage& image, QPoint at) {
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = at.y() - 8; y < at.y() + 8; ++y)
        for (int x = at.x() - 8; x < at.x() + 8; ++x) {
            if (!image.rect().contains(x, y)) continue;
            const QColor colour = image.pixelColor(x, y);
            red += colour.red();
            green += colour.green();
            blue += colour.blue();
            ++count;
        }
    if (count == 0) return {};
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count));
}

// The clips' colours, recognised through YUV, scaling and the overlay's scrims: the colour's own
// channels clearly above the others.
enum class Hue { Red, Green, Blue, Yellow, Other };
inline Hue hue_of(const QColor& c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    auto above = [](int high, int low) { return high >= 60 && high > 2 * low + 20; };
    if (above(r, g) && above(r, b)) return Hue::Red;
    if (above(g, r) && above(g, b)) return Hue::Green;
    if (above(b, r) && above(b, g)) return Hue::Blue;
    if (above(r, b) && above(g, b) && std::abs(r - g) < 60) return Hue::Yellow;
    return Hue::Other;
}
inline const char* hue_name(Hue hue) {
    switch (hue) {
    case Hue::Red: return "red";
    case Hue::Green: return "green";
    case Hue::Blue: return "blue";
    case Hue::Yellow: return "yellow";
    case Hue::Other: break;
    }
    return "something else";
}
inline void PrintTo(Hue hue, std::ostream* out) { *out << hue_name(hue); }

} // namespace nortavine::desktop::e2e
