#include "screens/guide/guide_layout_global.hpp"

#include "screens/guide/core/guide_records.hpp"

#include <QQmlEngine>

#include <algorithm>

namespace nortavine::desktop {

GuideLayout* GuideLayout::instance() {
    static GuideLayout* global = new GuideLayout();
    return global;
}

GuideLayout* GuideLayout::create(QQmlEngine*, QJSEngine*) {
    GuideLayout* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double GuideLayout::window_minutes() const { return kGuideWindowMinutes; }
double GuideLayout::channel_tile_width() const { return kGuideChannelTileWidth; }
double GuideLayout::row_spacing() const { return kGuideRowSpacing; }

double GuideLayout::minuteScale(double gridWidth) const { return guide_minute_scale(gridWidth); }
double GuideLayout::cellX(double offsetMinutes, double gridWidth) const { return guide_cell_x(offsetMinutes, gridWidth); }
double GuideLayout::cellWidth(double lengthMinutes, double gridWidth) const {
    return guide_cell_width(lengthMinutes, gridWidth);
}
double GuideLayout::tickX(int index, double gridWidth) const { return guide_tick_x(index, gridWidth); }
QVariant GuideLayout::nowLineX(double nowOffsetMinutes, double gridWidth) const {
    const auto x = guide_now_line_x(nowOffsetMinutes, gridWidth);
    return x ? QVariant(static_cast<double>(*x)) : QVariant();
}

// Placeholder until the page's own scrolling rule lands: the list stays where it is.
QVariant GuideLayout::listScroll(double, double, double, double, double, double, double, double, double) const {
    return {};
}

} // namespace nortavine::desktop
