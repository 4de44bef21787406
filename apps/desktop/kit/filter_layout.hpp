// The filters' layout rules for QML (import Nortavine): the singleton `FilterLayout` answers what
// core/filters.hpp decides for the drop-downs and the chip strips, as plain numbers and maps. It
// keeps no state.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class FilterLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static FilterLayout* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE int clampOptionIndex(int index, int count) const;
    Q_INVOKABLE double optionListHeight(int count) const;
    Q_INVOKABLE double optionListOffset(int count, int highlighted) const;
    Q_INVOKABLE double optionListY(double boxWindowY, double windowHeight, double listHeight) const;
    // `move` is "up", "down", "home" or "end"; anything else keeps the highlight.
    Q_INVOKABLE int moveHighlight(int highlighted, int count, const QString& move) const;
    Q_INVOKABLE bool choiceReported(int index, int count, const QString& optionId, const QString& selectedId) const;
    // {x, width} of drop-down `index` of `count` in a bar `width` wide; an empty cell for an
    // index outside them (a delegate on its way out while the filters change).
    Q_INVOKABLE QVariantMap barCell(double width, int count, int index) const;
    // Where the last of `count` drop-downs ends; 0 without any.
    Q_INVOKABLE double barContentWidth(double width, int count) const;
    // {chips: [{x, width}], contentWidth} of chips with these label widths.
    Q_INVOKABLE QVariantMap chipStrip(const QVariantList& labelWidths) const;
    Q_INVOKABLE double scrollToShow(double current, double x, double width, double viewWidth, double contentWidth,
                                    double margin) const;

private:
    explicit FilterLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
