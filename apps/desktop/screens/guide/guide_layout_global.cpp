/*
 * Offers the guide's geometry and cell looks to QML through one shared object; the arithmetic is
 * done by the core functions, and the methods here convert what goes in and comes out. An absent
 * result becomes an invalid QVariant, which QML sees as undefined, and enums become words. The
 * axis methods take the grid width and the compact flag on each call, so QML has to pass the same
 * pair for cells, ticks and the now line to line up.
 */
#include "screens/guide/guide_layout_global.hpp"

#include "screens/guide/core/guide_grid.hpp"
#include "screens/guide/core/guide_layout.hpp"
#include "screens/guide/core/guide_records.hpp"

#include <QJSValue>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <vector>

namespace nortavine::desktop {

GuideLayout* GuideLayout::instance() {
    // Made on first use, which C++ guarantees happens once even with several threads, and not
    // destroyed at exit, so the pointer stays valid while other statics are torn down.
    static GuideLayout* global = new GuideLayout();
    return global;
}

GuideLayout* GuideLayout::create(QQmlEngine*, QJSEngine*) {
    GuideLayout* global = instance();
    // Without this the QML engine would take ownership of what the factory returns and delete it
    // along with itself, leaving instance() with a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

// These three return fixed constants. pageFrame gives the window minutes, tile width and row
// spacing that the layout chose for a particular page size, and those can differ.
double GuideLayout::window_minutes() const { return kGuideWindowMinutes; }
double GuideLayout::channel_tile_width() const { return kGuideChannelTileWidth; }
double GuideLayout::row_spacing() const { return kGuideRowSpacing; }

namespace {
// The zeros serve only to reach the compact axis; the rest of that layout is thrown away. This
// relies on guide_page_layout treating a page of size 0 as compact.
GuideAxis axis_of(bool compact) {
    // The compact layout's axis does not hang on the page's size, only on its being compact.
    return compact ? guide_page_layout(0, 0, 0).axis : GuideAxis{};
}
} // namespace

double GuideLayout::minuteScale(double gridWidth, bool compact) const {
    return guide_minute_scale(gridWidth, axis_of(compact));
}
double GuideLayout::cellX(double offsetMinutes, double gridWidth, bool compact) const {
    return guide_cell_x(offsetMinutes, gridWidth, axis_of(compact));
}
double GuideLayout::cellWidth(double lengthMinutes, double gridWidth, bool compact) const {
    return guide_cell_width(lengthMinutes, gridWidth, axis_of(compact));
}
double GuideLayout::tickX(int index, double gridWidth, bool compact) const {
    return guide_tick_x(index, gridWidth, axis_of(compact));
}
QVariant GuideLayout::nowLineX(double nowOffsetMinutes, double gridWidth, bool compact) const {
    const auto x = guide_now_line_x(nowOffsetMinutes, gridWidth, axis_of(compact));
    // 0 is a real position, so "no line" has to be told apart from it: QML must test for undefined
    // before using the value as a number.
    return x ? QVariant(static_cast<double>(*x)) : QVariant();
}

// ---- frame

QVariant GuideLayout::listScroll(double contentY, double listX, double listY, double listWidth, double listHeight,
                                 double contentHeight, double rectX, double rectY, double rectHeight) const {
    // Both structs are filled by position from plain doubles, so the compiler would not catch two
    // arguments in the wrong order.
    const GuideScrollList list{contentY, listX, listY, listWidth, listHeight, contentHeight};
    const auto target = guide_list_scroll(list, GuideHighlight{rectX, rectY, rectHeight});
    return target ? QVariant(*target) : QVariant();
}

QVariant GuideLayout::channelRowReveal(double contentY, double listHeight, double contentHeight, int row) const {
    // The row's top is worked out from its index and not read from an item, so a row the list has
    // not created yet can be brought into view too.
    const auto target = guide_list_reveal(contentY, listHeight, contentHeight, guide_channel_row_top(row),
                                          kGuideChannelRowHeight);
    return target ? QVariant(*target) : QVariant();
}

// ---- grid

QVariantMap GuideLayout::cellLook(bool onAir, bool finished, bool hovered, bool ring, bool selected) const {
    // The fields are named because all five are bools and a swap would go unnoticed.
    const GuideCellLook look = guide_cell_look(
        {.on_air = onAir, .finished = finished, .hovered = hovered, .ring = ring, .selected = selected});
    const auto fill = [&] {
        // There is no default case, so compilers that check switches over enums can warn when a
        // new fill is added without a word for it. Coming leaves the switch and takes the return
        // below.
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
    // These keys and words are the interface to QML, where no compiler checks them: a word changed
    // here has to be changed wherever it is read.
    return {{QStringLiteral("fill"), fill}, {QStringLiteral("edge"), edge}, {QStringLiteral("borderWidth"), look.border_width}};
}

double GuideLayout::progressWidth(double cellWidth, double progress) const { return guide_progress_width(cellWidth, progress); }

int GuideLayout::tickStride(double tickSpacing, double widestLabel) const {
    return guide_tick_stride(tickSpacing, widestLabel);
}

bool GuideLayout::tilePreviewing(bool previewPlaying, int previewChannel, int row) const {
    return guide_tile_previewing(previewPlaying, previewChannel, row);
}

int GuideLayout::rowToReveal(const QString& zone, int group, int row, int channelCount) const {
    // Only the exact, case-sensitive zone name "content" counts; the core function is told just
    // whether it matched.
    return guide_row_to_reveal(zone == QStringLiteral("content"), group, row, channelCount);
}

int GuideLayout::describedProgramme(const QVariant& programmes) const {
    QVariant list = programmes;
    // An array made in JavaScript can arrive wrapped in a QJSValue. toVariant() turns it into an
    // ordinary list whose elements can be read as maps; a list that comes from C++ skips this
    // step.
    if (list.metaType() == QMetaType::fromType<QJSValue>()) list = list.value<QJSValue>().toVariant();
    std::vector<GuideCellTime> cells;
    for (const QVariant& cell : list.toList()) {
        const QVariantMap fields = cell.toMap();
        // A missing field reads as false. Each cell is pushed even then, so positions in `cells`
        // stay the same as in the list passed in.
        cells.push_back({fields.value(QStringLiteral("onAir")).toBool(), fields.value(QStringLiteral("finished")).toBool()});
    }
    return guide_described_programme(cells);
}
QVariantMap GuideLayout::pageFrame(double width, double height, double inset) const {
    // Frame and layout are computed from the same three numbers, so all entries of the map
    // describe one page.
    const GuidePageFrame frame = guide_page_frame(width, height, inset);
    const GuidePageLayout layout = guide_page_layout(width, height, inset);
    // The map is a snapshot, so QML has to ask again when the page's size or inset changes. A
    // misspelt key raises no error there and just reads as undefined. paneHeight and previewHeight
    // carry the same value, as the preview is as tall as its pane.
    return {
        {QStringLiteral("contentWidth"), frame.content_width},
        {QStringLiteral("previewY"), frame.preview_y},
        {QStringLiteral("infoX"), frame.info_x},
        {QStringLiteral("infoWidth"), frame.info_width},
        {QStringLiteral("lowerY"), frame.lower_y},
        {QStringLiteral("lowerHeight"), frame.lower_height},
        {QStringLiteral("gridX"), frame.grid_x},
        {QStringLiteral("gridWidth"), frame.grid_width},
        {QStringLiteral("compact"), layout.compact},
        {QStringLiteral("inset"), layout.inset},
        {QStringLiteral("paneHeight"), layout.pane_height},
        {QStringLiteral("previewWidth"), layout.preview_width},
        {QStringLiteral("previewHeight"), layout.pane_height},
        {QStringLiteral("categoryWidth"), layout.category_width},
        {QStringLiteral("tileWidth"), layout.axis.tile_width},
        {QStringLiteral("rowSpacing"), layout.axis.row_spacing},
        {QStringLiteral("windowMinutes"), layout.axis.window_minutes},
        {QStringLiteral("stepGroupWidth"), layout.step_group_width},
        {QStringLiteral("stepIconsOnly"), layout.step_icons_only},
        {QStringLiteral("descriptionShown"), layout.description_shown},
        {QStringLiteral("logoShown"), layout.logo_shown},
        {QStringLiteral("categoriesFolded"), layout.categories_folded},
        {QStringLiteral("barHeight"), layout.bar_height},
        {QStringLiteral("chooserWidth"), layout.chooser_width},
        {QStringLiteral("gridY"), frame.grid_y},
        {QStringLiteral("searchWidth"), frame.search_width},
    };
}

double GuideLayout::gridWidth(double width, double height, double inset) const {
    // Gives this one number without building the whole map of pageFrame.
    return guide_grid_width(width, height, inset);
}
double GuideLayout::channelListY(bool noticeShown, double noticeHeight) const {
    return guide_channel_list_y(noticeShown, noticeHeight);
}
double GuideLayout::channelContentHeight(int rows, bool more) const { return guide_channel_content_height(rows, more); }
double GuideLayout::listHeight(double contentHeight, double available) const {
    return guide_list_height(contentHeight, available);
}

// ---- frame end

} // namespace nortavine::desktop
