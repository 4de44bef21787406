/*
 * Bridges QML to the banner and filter layout rules, which do the arithmetic. Arguments are
 * converted on the way in: counts become unsigned, texts become standard strings and a move's name
 * becomes an enum value. Results go back as numbers, texts, or maps whose keys are the property
 * names QML reads, so renaming a key here breaks its readers without a compile error.
 */
#include "hero_layout.hpp"

#include "filters.hpp"
#include "hero_banner.hpp"

#include <QQmlEngine>

#include <cstddef>
#include <vector>

namespace nortavine::desktop {

namespace {

// Turns a negative count into 0 before the cast. A plain cast of -1 would give the largest
// std::size_t, and the rules would take an empty list for an enormous one.
std::size_t count_of(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

QVariantMap map_of_cell(const filters::Cell& cell) {
    return {{QStringLiteral("x"), cell.x}, {QStringLiteral("width"), cell.width}};
}

// Keeps the QML engine from deleting a singleton that a function-local static still points to; a
// later create() would otherwise return a dangling pointer.
template <class Global> Global* owned_by_cpp(Global* global) {
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

} // namespace

HeroLayout* HeroLayout::create(QQmlEngine*, QJSEngine*) {
    static HeroLayout* global = new HeroLayout();
    return owned_by_cpp(global);
}

QVariantMap HeroLayout::banner(double width, double fullHeight, double bandHeight) const {
    const hero_banner::BannerLayout l = hero_banner::banner_layout(width, fullHeight, bandHeight);
    return {{QStringLiteral("compact"), l.compact},
            {QStringLiteral("veryCompact"), l.very_compact},
            {QStringLiteral("kindBadge"), l.kind_badge},
            {QStringLiteral("contentHeight"), l.content_height},
            {QStringLiteral("paddingTop"), l.padding_top},
            {QStringLiteral("paddingBottom"), l.padding_bottom},
            {QStringLiteral("spacing"), l.spacing},
            {QStringLiteral("textWidth"), l.text_width},
            {QStringLiteral("titleFontSize"), l.title_font_size},
            {QStringLiteral("titleWidth"), l.title_width},
            {QStringLiteral("logoHeight"), l.logo_height},
            {QStringLiteral("logoMaxWidth"), l.logo_max_width},
            {QStringLiteral("overviewWidth"), l.overview_width},
            {QStringLiteral("overviewMaxHeight"), l.overview_max_height}};
}

double HeroLayout::compactOverviewHeight(bool overviewEmpty) const {
    return hero_banner::compact_overview_height(overviewEmpty);
}

double HeroLayout::overviewHeight(double width, double fullHeight, double bandHeight, double naturalHeight,
                                  bool overviewEmpty, double othersHeight, int othersShown) const {
    // The banner is laid out again from the three sizes, so the height fits the map from banner()
    // only when both calls get the same width, fullHeight and bandHeight.
    return hero_banner::overview_height(hero_banner::banner_layout(width, fullHeight, bandHeight), naturalHeight,
                                        overviewEmpty, othersHeight, othersShown);
}

QString HeroLayout::kindBadgeText(bool noBackdrop, const QString& meta) const {
    // The text passes through UTF-8 in both directions, so accented and non-Latin letters survive.
    return QString::fromStdString(hero_banner::kind_badge_text(noBackdrop, meta.toStdString()));
}

QVariantMap HeroLayout::fade(double fullHeight, double bandHeight) const {
    const hero_banner::Fade f = hero_banner::fade_geometry(fullHeight, bandHeight);
    return {{QStringLiteral("band"), f.band}, {QStringLiteral("y"), f.y}, {QStringLiteral("height"), f.height}};
}

double HeroLayout::logoWidth(double naturalWidth, double maxWidth, double available) const {
    return hero_banner::logo_width(naturalWidth, maxWidth, available);
}

QVariantMap HeroLayout::livePreviewRect(double x, double y, double width, double fullHeight) const {
    const hero_banner::Rect r = hero_banner::live_preview_rect(x, y, width, fullHeight);
    return {{QStringLiteral("x"), r.x},
            {QStringLiteral("y"), r.y},
            {QStringLiteral("width"), r.width},
            {QStringLiteral("height"), r.height}};
}

FilterLayout* FilterLayout::create(QQmlEngine*, QJSEngine*) {
    static FilterLayout* global = new FilterLayout();
    return owned_by_cpp(global);
}

int FilterLayout::clampOptionIndex(int index, int count) const {
    // Only the count is made non-negative here. The index stays signed, so a value such as -1
    // reaches the rule unchanged.
    return filters::clamp_option_index(index, count_of(count));
}

double FilterLayout::optionListHeight(int count) const { return filters::option_list_height(count_of(count)); }

double FilterLayout::optionListOffset(int count, int highlighted) const {
    return filters::option_list_offset(count_of(count), highlighted);
}

double FilterLayout::optionListY(double boxWindowY, double windowHeight, double listHeight) const {
    return filters::option_list_y(boxWindowY, windowHeight, listHeight);
}

// An unknown move returns before the count is looked at, so the highlight comes back as it was,
// even out of range: highlighted 7 with count 3 and move "left" gives 7. That early return also
// means step is never read without a value.
int FilterLayout::moveHighlight(int highlighted, int count, const QString& move) const {
    filters::ListMove step;
    if (move == QLatin1String("up")) step = filters::ListMove::Up;
    else if (move == QLatin1String("down")) step = filters::ListMove::Down;
    else if (move == QLatin1String("home")) step = filters::ListMove::Home;
    else if (move == QLatin1String("end")) step = filters::ListMove::End;
    else return highlighted;
    return filters::move_highlight(highlighted, count_of(count), step);
}

bool FilterLayout::choiceReported(int index, int count, const QString& optionId, const QString& selectedId) const {
    // The ids are handed over as UTF-8 text beside the index and count; the decision itself is
    // left to the filter rule.
    return filters::choice_reported(index, count_of(count), optionId.toStdString(), selectedId.toStdString());
}

QVariantList FilterLayout::barCells(double width, int count) const {
    QVariantList cells;
    // The cells are appended in the order the rule returns them, so QML can address them by
    // position.
    for (const filters::Cell& cell : filters::bar_cells(width, count_of(count))) cells.append(map_of_cell(cell));
    return cells;
}

QVariantMap FilterLayout::chipStrip(const QVariantList& labelWidths) const {
    std::vector<double> widths;
    widths.reserve(static_cast<std::size_t>(labelWidths.size()));
    // A value that can't be read as a number becomes 0 instead of being dropped, so the widths
    // after it keep their index: 40, "wide", 60 is passed on as 40, 0, 60.
    for (const QVariant& width : labelWidths) widths.push_back(width.toDouble());
    const filters::ChipStrip strip = filters::chip_strip(widths);
    QVariantList chips;
    for (const filters::Cell& cell : strip.chips) chips.append(map_of_cell(cell));
    return {{QStringLiteral("chips"), chips}, {QStringLiteral("contentWidth"), strip.content_width}};
}

double FilterLayout::scrollToShow(double current, double x, double width, double viewWidth, double contentWidth,
                                  double margin) const {
    // All six arguments are doubles, so the compiler can't catch two that are swapped; keep their
    // order the same here, in the declaration and in the QML calls.
    return filters::scroll_to_show(current, x, width, viewWidth, contentWidth, margin);
}

} // namespace nortavine::desktop
