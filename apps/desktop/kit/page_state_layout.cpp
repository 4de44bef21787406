/*
 * Answers QML's questions about page state sizes by handing each one to a free function in
 * page_states, where the rules and numbers live. QML and C++ share one instance, made on first
 * use. It holds no data of its own, so the calls can come in any order and repeat freely.
 */
#include "kit/page_state_layout.hpp"

#include "kit/core/page_states.hpp"

#include <QQmlEngine>

#include <algorithm>
#include <cstddef>

namespace nortavine::desktop {

// The instance is made at the first call and never deleted, so nothing can reach it after its
// destruction while the program shuts down.
PageStateLayout* PageStateLayout::instance() {
    static PageStateLayout* global = new PageStateLayout();
    return global;
}

// The QML engine calls this to get the singleton. Without the CppOwnership mark it would count the
// object as its own and delete it on teardown, and instance() would then hand out a dangling
// pointer.
PageStateLayout* PageStateLayout::create(QQmlEngine*, QJSEngine*) {
    PageStateLayout* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

int PageStateLayout::loadMoreRow(int cards, int columns) const {
    // A negative count is raised to 0 before the cast, as -1 would otherwise become the largest
    // std::size_t value.
    return page_states::load_more_row(static_cast<std::size_t>(std::max(cards, 0)), columns);
}

double PageStateLayout::centredX(double sectionWidth, double buttonWidth) const {
    return page_states::centred_x(sectionWidth, buttonWidth);
}

double PageStateLayout::skeletonHeroHeight(double pageHeight) const { return page_states::skeleton_hero_height(pageHeight); }

double PageStateLayout::skeletonRowHeight(double cardScale) const { return page_states::skeleton_row_height(cardScale); }

double PageStateLayout::skeletonStripWidth(double cardScale) const { return page_states::skeleton_strip_width(cardScale); }

double PageStateLayout::noticeWidth(double available) const { return page_states::notice_width(available); }

double PageStateLayout::noticeHeight(double headingHeight, double messageHeight) const {
    return page_states::notice_height(headingHeight, messageHeight);
}

double PageStateLayout::filterColumnWidth(double pageWidth) const { return page_states::filter_column_width(pageWidth); }

double PageStateLayout::filterChipWidth(double columnWidth, double contentWidth) const {
    return page_states::filter_chip_width(columnWidth, contentWidth);
}

double PageStateLayout::pageNoticeWidth(double contentWidth) const { return page_states::page_notice_width(contentWidth); }

int PageStateLayout::settingsGridColumns(double pageWidth) const { return page_states::settings_grid_columns(pageWidth); }

int PageStateLayout::settingsGridRows(int items, int columns) const { return page_states::settings_grid_rows(items, columns); }

int PageStateLayout::settingsGridItem(int row, int column, int columns) const {
    return page_states::settings_grid_item(row, column, columns);
}

double PageStateLayout::settingsGroupWidth(double contentWidth) const { return page_states::settings_group_width(contentWidth); }

} // namespace nortavine::desktop
