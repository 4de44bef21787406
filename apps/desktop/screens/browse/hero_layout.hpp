// The hero banner's layout rules for QML (import Nortavine): the singleton `HeroLayout` answers
// what core/hero_banner.hpp decides, as plain numbers, texts and maps. It keeps no state.
#pragma once

#include <QObject>
#include <QString>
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

} // namespace nortavine::desktop
