// The hero banner's and the filters' layout rules for QML (import Nortavine): the singletons
// `HeroLayout` and `FilterLayout` answer what core/hero_banner.hpp and core/filters.hpp decide,
// as plain numbers, texts and maps. They keep no state.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class HeroLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static HeroLayout* create(QQmlEngine*, QJSEngine*);

    // {compact, veryCompact, kindBadge, contentHeight, paddingTop, paddingBottom, spacing,
    //  textWidth, titleFontSize, titleWidth, logoHeight, logoMaxWidth, overviewWidth,
    //  overviewMaxHeight} of a banner `width` wide, `fullHeight` high, laid out in `bandHeight`
    // (0: the whole banner).
    Q_INVOKABLE QVariantMap banner(double width, double fullHeight, double bandHeight) const;
    Q_INVOKABLE double compactOverviewHeight(bool overviewEmpty) const;
    // The overview's height in that banner: its text's own height within its limit and the room
    // the column's `othersShown` other children (`othersHeight` together) leave.
    Q_INVOKABLE double overviewHeight(double width, double fullHeight, double bandHeight, double naturalHeight,
                                      bool overviewEmpty, double othersHeight, int othersShown) const;
    Q_INVOKABLE QString kindBadgeText(bool noBackdrop, const QString& meta) const;
    // {band, y, height}: the darkening over the backdrop's lower part.
    Q_INVOKABLE QVariantMap fade(double fullHeight, double bandHeight) const;
    Q_INVOKABLE double logoWidth(double naturalWidth, double maxWidth, double available) const;
    // {x, y, width, height}: what a see-through banner at (x, y) hands to the video behind it.
    Q_INVOKABLE QVariantMap livePreviewRect(double x, double y, double width, double fullHeight) const;

private:
    explicit HeroLayout(QObject* parent = nullptr) : QObject(parent) {}
};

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
    // [{x, width}] of `count` drop-downs in a bar `width` wide.
    Q_INVOKABLE QVariantList barCells(double width, int count) const;
    // {chips: [{x, width}], contentWidth} of chips with these label widths.
    Q_INVOKABLE QVariantMap chipStrip(const QVariantList& labelWidths) const;
    Q_INVOKABLE double scrollToShow(double current, double x, double width, double viewWidth, double contentWidth,
                                    double margin) const;

private:
    explicit FilterLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
