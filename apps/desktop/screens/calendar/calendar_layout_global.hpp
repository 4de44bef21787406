// The calendar page's rules for QML (import Nortavine): the singleton `CalendarLayout` answers the
// room of the month view, the notices shown around it, where the page scrolls, the month grid's sizes, where a day sits with its focus position, the
// poster marks' sizes, and the texts of a day and of the day panel. It only wraps
// core/calendar_view.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class CalendarLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "MON" ... "SUN": the week starts on Monday.
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)
    Q_PROPERTY(double panelWidth READ panel_width CONSTANT)
    Q_PROPERTY(double panelGap READ panel_gap CONSTANT)
    Q_PROPERTY(double cellGap READ cell_gap CONSTANT)

public:
    static CalendarLayout* instance();
    static CalendarLayout* create(QQmlEngine*, QJSEngine*);

    QStringList weekdays() const;
    double panel_width() const;
    double panel_gap() const;
    double cell_gap() const;

    // `noticesBefore`/`noticesAfter`: the heights of the blocks of notices above and below the month.
    Q_INVOKABLE double areaHeight(double pageHeight, bool hasTitle, int calendarIndex, double noticesBefore = 0,
                                  double noticesAfter = 0) const;
    // The notice regions shown around the month, from the page's region kinds: {before, after},
    // lists of region indices.
    Q_INVOKABLE QVariantMap notices(const QStringList& kinds, int calendarIndex) const;
    // Whether the focus on the calendar's row `row` scrolls the slot on to its end.
    Q_INVOKABLE bool revealsEnd(int row, int days, int leadingBlanks, int entries, bool panelBelow, bool noticesAfter) const;
    // The slot's new content offset, or undefined to stay.
    Q_INVOKABLE QVariant scrollTarget(bool atTop, bool toEnd, double offset, double minOffset, double maxOffset,
                                      double viewTop, double viewHeight, double rectY, double rectHeight) const;
    // {rows, cellWidth, cellHeight, cellsHeight, panelBelow, panelWidth}
    Q_INVOKABLE QVariantMap grid(double viewWidth, double gridHeight, int days, int leadingBlanks) const;
    // {column, weekRow, x, y, focusRow, focusColumn}
    Q_INVOKABLE QVariantMap cellPlace(int index, int leadingBlanks, double cellWidth, double cellHeight) const;
    Q_INVOKABLE int entryFocusRow(int days, int leadingBlanks, int index) const;
    // {width, height}
    Q_INVOKABLE QVariantMap markSize(double cellHeight) const;
    // {x: the left edge of each mark shown, more: "+N" or "", moreX, moreWidth}, from the marks'
    // counts in order.
    Q_INVOKABLE QVariantMap markRow(double cellWidth, double markWidth, const QVariantList& counts) const;
    Q_INVOKABLE int stackLayers(int count) const;
    Q_INVOKABLE QString markBadge(int count) const;
    // Whether a picture of that size is shown whole (a logo) instead of cropped to its box.
    Q_INVOKABLE bool pictureWhole(double width, double height) const;
    Q_INVOKABLE QString dayLabel(int day, int entries, int games) const;
    Q_INVOKABLE QString countLine(int entries) const;
    Q_INVOKABLE QString entryDescription(const QString& description) const;
    Q_INVOKABLE QString entryLabel(const QString& title, const QString& meta) const;
    // The day panel list's new content offset, or undefined to stay.
    Q_INVOKABLE QVariant listScroll(double offset, double listX, double listY, double listWidth, double listHeight,
                                    double contentHeight, double rectX, double rectY, double rectHeight) const;

private:
    explicit CalendarLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
