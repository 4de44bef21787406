#include "screens/guide/guide_layout_global.hpp"

#include "screens/guide/core/guide_grid.hpp"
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

// ---- grid

QVariantMap GuideLayout::cellLook(bool onAir, bool finished, bool hovered, bool ring, bool selected) const {
    const GuideCellLook look = guide_cell_look(
        {.on_air = onAir, .finished = finished, .hovered = hovered, .ring = ring, .selected = selected});
    const auto fill = [&] {
        switch (look.fill) {
        case GuideCellFill::AccentStrong: return QStringLiteral("accentStrong");
        case GuideCellFill::Accent: return QStringLiteral("accent");
        case GuideCellFill::Hovered: return QStringLiteral("hovered");
        case GuideCellFill::Finished: return QStringLiteral("finished");
        case GuideCellFill::Coming: break;
        }
        return QStringLiteral("coming");
    }();
    const auto edge = [&] {
        switch (look.edge) {
        case GuideCellEdge::Ring: return QStringLiteral("ring");
        case GuideCellEdge::Selected: return QStringLiteral("selected");
        case GuideCellEdge::Rest: break;
        }
        return QStringLiteral("rest");
    }();
    return {{QStringLiteral("fill"), fill}, {QStringLiteral("edge"), edge}, {QStringLiteral("borderWidth"), look.border_width}};
}

double GuideLayout::progressWidth(double cellWidth, double progress) const { return guide_progress_width(cellWidth, progress); }

bool GuideLayout::tilePreviewing(bool previewPlaying, int previewChannel, int row) const {
    return guide_tile_previewing(previewPlaying, previewChannel, row);
}

int GuideLayout::rowToReveal(const QString& zone, int group, int row, int channelCount) const {
    return guide_row_to_reveal(zone == QStringLiteral("content"), group, row, channelCount);
}

} // namespace nortavine::desktop
