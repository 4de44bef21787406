/*
 * Makes the calendar's layout rules callable from QML through one shared object. The rules
 * themselves are plain C++ functions; the methods here convert Qt arguments to standard types,
 * call one of those functions and pack the result into a QVariantMap, QVariant or QString. The
 * methods read no state of the object, so they can be called in any order, and QML passes in every
 * measure they need. Results of one call can feed another, as the cell size from the grid does
 * when a cell is placed.
 */
#include "screens/calendar/calendar_layout_global.hpp"

#include "screens/calendar/core/calendar_view.hpp"

#include <QQmlEngine>
#include <QVariantList>

#include <algorithm>
#include <string>
#include <vector>

namespace nortavine::desktop {

namespace {
// Reads the text as UTF-8, which is what toStdString writes on the way in, so titles beyond ASCII
// survive the round trip.
QString calendar_text(const std::string& text) { return QString::fromStdString(text); }
} // namespace

// Built on the first call and never deleted, so the pointer stays valid until the process ends,
// even while other static objects are being destroyed.
CalendarLayout* CalendarLayout::instance() {
    static CalendarLayout* global = new CalendarLayout();
    return global;
}

CalendarLayout* CalendarLayout::create(QQmlEngine*, QJSEngine*) {
    CalendarLayout* global = instance();
    // Without this the QML engine would take ownership of the object and delete it on shutdown,
    // leaving instance() with a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QStringList CalendarLayout::weekdays() const {
    return {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
            QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN")};
}
double CalendarLayout::panel_width() const { return kCalendarPanelWidth; }
double CalendarLayout::panel_gap() const { return kCalendarPanelGap; }
double CalendarLayout::cell_gap() const { return kCalendarCellGap; }

double CalendarLayout::areaHeight(double pageHeight, bool hasTitle, int calendarIndex, double noticesBefore,
                                  double noticesAfter) const {
    return calendar_area_height(pageHeight, hasTitle, calendarIndex, noticesBefore, noticesAfter);
}

// Returns positions in the given list, not the kinds themselves, split into those before and those
// after the calendar.
QVariantMap CalendarLayout::notices(const QStringList& kinds, int calendarIndex) const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(kinds.size()));
    for (const QString& kind : kinds) names.push_back(kind.toStdString());
    const CalendarNotices found = calendar_notices(names, calendarIndex);
    // QML gets a QVariantList as a JavaScript array, so the indices are wrapped one by one.
    const auto list = [](const std::vector<int>& indices) {
        QVariantList out;
        for (const int index : indices) out.push_back(index);
        return out;
    };
    return {{QStringLiteral("before"), list(found.before)}, {QStringLiteral("after"), list(found.after)}};
}

bool CalendarLayout::revealsEnd(int row, int days, int leadingBlanks, int entries, bool panelBelow, bool noticesAfter) const {
    // Counts arrive as int but are passed on as std::size_t, where -1 would become a huge number,
    // so negative ones are raised to 0 first. The row and the leading blanks go through as they
    // are.
    return calendar_reveals_end(row, static_cast<std::size_t>(std::max(days, 0)), leadingBlanks,
                                static_cast<std::size_t>(std::max(entries, 0)), panelBelow, noticesAfter);
}

// An empty QVariant reaches QML as undefined and means there is no target. Callers must test for
// that and not for truth, since 0 is a possible offset.
QVariant CalendarLayout::scrollTarget(bool atTop, bool toEnd, double offset, double minOffset, double maxOffset,
                                      double viewTop, double viewHeight, double rectY, double rectHeight) const {
    const auto target = calendar_scroll_target(
        ScrollInput{atTop, false, offset, minOffset, maxOffset, viewTop, viewHeight, rectY, rectHeight}, toEnd);
    return target ? QVariant(*target) : QVariant();
}

QVariantMap CalendarLayout::grid(double viewWidth, double gridHeight, int days, int leadingBlanks) const {
    const CalendarGrid g = calendar_grid(viewWidth, gridHeight, static_cast<std::size_t>(std::max(days, 0)), leadingBlanks);
    // The keys are the contract with QML: a renamed one raises no error here and simply reads as
    // undefined there.
    return {{QStringLiteral("rows"), g.rows},
            {QStringLiteral("cellWidth"), g.cell_width},
            {QStringLiteral("cellHeight"), g.cell_height},
            {QStringLiteral("cellsHeight"), g.cells_height},
            {QStringLiteral("panelBelow"), g.panel_below},
            {QStringLiteral("panelWidth"), g.panel_width}};
}

QVariantMap CalendarLayout::cellPlace(int index, int leadingBlanks, double cellWidth, double cellHeight) const {
    // The first argument is fixed to 0, and the nested focus position is flattened into focusRow
    // and focusColumn.
    const CalendarCellPlace p = calendar_cell_place(0, index, leadingBlanks, cellWidth, cellHeight);
    return {{QStringLiteral("column"), p.column},     {QStringLiteral("weekRow"), p.week_row},
            {QStringLiteral("x"), p.x},               {QStringLiteral("y"), p.y},
            {QStringLiteral("focusRow"), p.focus.row}, {QStringLiteral("focusColumn"), p.focus.column}};
}

int CalendarLayout::entryFocusRow(int days, int leadingBlanks, int index) const {
    return calendar_entry_focus_row(static_cast<std::size_t>(std::max(days, 0)), leadingBlanks, index);
}

QVariantMap CalendarLayout::markSize(double cellHeight) const {
    const CalendarMarkSize s = calendar_mark_size(cellHeight);
    return {{QStringLiteral("width"), s.width}, {QStringLiteral("height"), s.height}};
}

QVariantMap CalendarLayout::markRow(double cellWidth, double markWidth, const QVariantList& counts) const {
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(counts.size()));
    // A value that can't be read as a number becomes 0 rather than being dropped, so each count
    // keeps its position.
    for (const QVariant& count : counts) numbers.push_back(count.toInt());
    const CalendarMarkRow row = calendar_mark_row(cellWidth, markWidth, numbers);
    QVariantList xs;
    for (const double x : row.x) xs.push_back(x);
    return {{QStringLiteral("x"), xs},
            {QStringLiteral("more"), calendar_text(row.more)},
            {QStringLiteral("moreX"), row.more_x},
            {QStringLiteral("moreWidth"), row.more_width}};
}
int CalendarLayout::stackLayers(int count) const { return calendar_stack_layers(count); }
QString CalendarLayout::markBadge(int count) const { return calendar_text(calendar_mark_badge(count)); }
bool CalendarLayout::pictureWhole(double width, double height) const { return calendar_picture_whole(width, height); }
QString CalendarLayout::dayLabel(int day, int entries, int games) const {
    return calendar_text(calendar_day_label(day, entries, games));
}
QString CalendarLayout::countLine(int entries) const { return calendar_text(calendar_count_line(entries)); }
QString CalendarLayout::entryDescription(const QString& description) const {
    return calendar_text(calendar_entry_description(description.toStdString()));
}
QString CalendarLayout::entryLabel(const QString& title, const QString& meta) const {
    return calendar_text(calendar_entry_label(title.toStdString(), meta.toStdString()));
}

// Follows the same convention as scrollTarget: undefined when there is no target, otherwise the
// offset.
QVariant CalendarLayout::listScroll(double offset, double listX, double listY, double listWidth, double listHeight,
                                    double contentHeight, double rectX, double rectY, double rectHeight) const {
    const auto target = calendar_list_scroll(
        CalendarListScroll{offset, listX, listY, listWidth, listHeight, contentHeight, rectX, rectY, rectHeight});
    return target ? QVariant(*target) : QVariant();
}

} // namespace nortavine::desktop
