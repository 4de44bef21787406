/*
 * Lets QML call the filter arithmetic by turning its values into the types that code takes and the
 * results back into numbers, maps and lists. Counts pass through one helper that removes
 * negatives, and cells through another that fixes their key names. The rules themselves stay in
 * the functions called, apart from the names of the highlight's moves, which are decoded here.
 */
#include "kit/filter_layout.hpp"

#include "kit/core/filters.hpp"

#include <QQmlEngine>

#include <cstddef>
#include <vector>

namespace nortavine::desktop {

namespace {

// A negative count cast directly would become a huge one, and bar_cells would try to reserve that
// many cells.
std::size_t option_count_of(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

// QML reads these keys by name, so renaming one here gives undefined there rather than a build
// error.
QVariantMap map_of_cell(const filters::Cell& cell) {
    return {{QStringLiteral("x"), cell.x}, {QStringLiteral("width"), cell.width}};
}

} // namespace

FilterLayout* FilterLayout::create(QQmlEngine*, QJSEngine*) {
    // Made on the first call and returned to every later one, so engines in the process share one
    // object.
    static FilterLayout* global = new FilterLayout();
    // Otherwise the engine would own the object and delete it on its way out, leaving the static
    // pointer dangling.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

int FilterLayout::clampOptionIndex(int index, int count) const {
    return filters::clamp_option_index(index, option_count_of(count));
}

double FilterLayout::optionListHeight(int count) const { return filters::option_list_height(option_count_of(count)); }

double FilterLayout::optionListOffset(int count, int highlighted) const {
    return filters::option_list_offset(option_count_of(count), highlighted);
}

double FilterLayout::optionListY(double boxWindowY, double windowHeight, double listHeight) const {
    return filters::option_list_y(boxWindowY, windowHeight, listHeight);
}

int FilterLayout::moveHighlight(int highlighted, int count, const QString& move) const {
    // Set by each known word; the last branch returns before it could be read. That branch also
    // returns the highlight unclamped, even when it lies outside the list.
    filters::ListMove step;
    if (move == QLatin1String("up")) step = filters::ListMove::Up;
    else if (move == QLatin1String("down")) step = filters::ListMove::Down;
    else if (move == QLatin1String("home")) step = filters::ListMove::Home;
    else if (move == QLatin1String("end")) step = filters::ListMove::End;
    else return highlighted;
    return filters::move_highlight(highlighted, option_count_of(count), step);
}

bool FilterLayout::choiceReported(int index, int count, const QString& optionId, const QString& selectedId) const {
    // The temporary strings live until the call returns, which is long enough for the views made
    // of them.
    return filters::choice_reported(index, option_count_of(count), optionId.toStdString(), selectedId.toStdString());
}

QVariantMap FilterLayout::barCell(double width, int count, int index) const {
    return map_of_cell(filters::bar_cell(width, option_count_of(count), index));
}

double FilterLayout::barContentWidth(double width, int count) const {
    return filters::bar_content_width(width, option_count_of(count));
}

QVariantMap FilterLayout::chipStrip(const QVariantList& labelWidths) const {
    std::vector<double> widths;
    widths.reserve(static_cast<std::size_t>(labelWidths.size()));
    // A value that is no number converts to 0, so its chip is just the 28 of padding and the
    // indexes still match the labels.
    for (const QVariant& width : labelWidths) widths.push_back(width.toDouble());
    const filters::ChipStrip strip = filters::chip_strip(widths);
    QVariantList chips;
    for (const filters::Cell& cell : strip.chips) chips.append(map_of_cell(cell));
    return {{QStringLiteral("chips"), chips}, {QStringLiteral("contentWidth"), strip.content_width}};
}

double FilterLayout::scrollToShow(double current, double x, double width, double viewWidth, double contentWidth,
                                  double margin) const {
    return filters::scroll_to_show(current, x, width, viewWidth, contentWidth, margin);
}

} // namespace nortavine::desktop
