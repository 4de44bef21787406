// The Live TV guide's rules for QML (import Nortavine): the singleton `GuideLayout` answers where
// a programme cell, a time mark and the now line sit for a grid width, and where a list of the
// page scrolls to keep the focused element in view. It only wraps core/guide_records.hpp (and the
// page's frame, core/guide_layout.hpp).
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class GuideLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double windowMinutes READ window_minutes CONSTANT)
    Q_PROPERTY(double channelTileWidth READ channel_tile_width CONSTANT)
    Q_PROPERTY(double rowSpacing READ row_spacing CONSTANT)

public:
    static GuideLayout* instance();
    static GuideLayout* create(QQmlEngine*, QJSEngine*);

    double window_minutes() const;
    double channel_tile_width() const;
    double row_spacing() const;

    // Pixels per minute of a grid `gridWidth` wide; a cell's left edge and width in its row's
    // programme area; the i-th time mark's left edge in the timeline; the now line's left edge in
    // row coordinates (undefined while the window does not hold the present).
    // `compact`: the page's compact layout (its narrower tile and two-hour window), as pageFrame
    // tells it.
    Q_INVOKABLE double minuteScale(double gridWidth, bool compact = false) const;
    Q_INVOKABLE double cellX(double offsetMinutes, double gridWidth, bool compact = false) const;
    Q_INVOKABLE double cellWidth(double lengthMinutes, double gridWidth, bool compact = false) const;
    Q_INVOKABLE double tickX(int index, double gridWidth, bool compact = false) const;
    Q_INVOKABLE QVariant nowLineX(double nowOffsetMinutes, double gridWidth, bool compact = false) const;

    // ---- frame
    // A list's new contentY that keeps the focus highlight (window rect `rectX`, `rectY`,
    // `rectHeight`) in view with a 4 px margin, or undefined to stay: the list sits at window
    // (`listX`, `listY`), `listWidth` × `listHeight`, scrolled to `contentY` of `contentHeight`;
    // a highlight outside the list's column leaves it alone. `contentY` counts from the content's
    // top (a list whose originY is not 0 passes contentY − originY and adds originY back).
    Q_INVOKABLE QVariant listScroll(double contentY, double listX, double listY, double listWidth, double listHeight,
                                    double contentHeight, double rectX, double rectY, double rectHeight) const;
    // The channel list's new contentY (counted from the content's top, as above) that brings
    // channel row `row`, not made yet, in whole with its 4 px margin, or undefined to stay: the
    // list is `listHeight` high, scrolled to `contentY` of `contentHeight`. The row's place comes
    // from its index, not from the list's estimate (see guide_list_reveal).
    Q_INVOKABLE QVariant channelRowReveal(double contentY, double listHeight, double contentHeight, int row) const;
    // The page's areas for its size and side inset: `contentWidth`, `previewY`, `infoX`,
    // `infoWidth`, `lowerY`, `lowerHeight`, `gridX`, `gridWidth`, and the measures of the layout
    // picked for that size: `compact`, `inset`, `paneHeight`, `previewWidth`, `previewHeight`,
    // `categoryWidth`, `tileWidth`, `rowSpacing`, `windowMinutes`, `stepGroupWidth`,
    // `stepIconsOnly`, `descriptionShown`, `logoShown`, and with the categories folded into the
    // chooser (`categoriesFolded`) the bar's `barHeight`, `chooserWidth` and `searchWidth`, and
    // the grid's top below it, `gridY` (see core/guide_layout.hpp).
    Q_INVOKABLE QVariantMap pageFrame(double width, double height, double inset) const;
    // The guide grid's width (the minute axis's base) for a page `width` × `height`.
    Q_INVOKABLE double gridWidth(double width, double height, double inset) const;
    // The channel list's top within the grid, with or without the notice line above it.
    Q_INVOKABLE double channelListY(bool noticeShown, double noticeHeight) const;
    // The content height of the channel list (rows and the More channels slot); a list is as
    // tall as its content within the room it has.
    Q_INVOKABLE double channelContentHeight(int rows, bool more) const;
    Q_INVOKABLE double listHeight(double contentHeight, double available) const;
    // ---- frame end

    // ---- grid
    // A programme cell's look: `fill` "accentStrong" (the accent at 32 %), "accent" (22 %),
    // "hovered" (#24FFFFFF), "finished" (the surface) or "coming" (the raised surface); `edge`
    // "ring" (the text colour), "selected" (the accent) or "rest" (#14FFFFFF); `borderWidth`.
    Q_INVOKABLE QVariantMap cellLook(bool onAir, bool finished, bool hovered, bool ring, bool selected) const;
    // The on-now bar's width in a cell `cellWidth` wide, the aired part held to 0 … 1.
    Q_INVOKABLE double progressWidth(double cellWidth, double progress) const;
    // Every how many time marks one shows, for marks `tickSpacing` apart and the widest label.
    Q_INVOKABLE int tickStride(double tickSpacing, double widestLabel) const;
    // Whether a row's tile is marked as the channel playing in the preview.
    Q_INVOKABLE bool tilePreviewing(bool previewPlaying, int previewChannel, int row) const;
    // The channel row the list brings in so the focused cell can be made, or −1.
    Q_INVOKABLE int rowToReveal(const QString& zone, int group, int row, int channelCount) const;
    // The programme the preview pane describes on a channel (`programmes`: its cells, each with
    // `onAir` and `finished`) before a cell was chosen: on air, else the first to come, else 0.
    Q_INVOKABLE int describedProgramme(const QVariant& programmes) const;

private:
    explicit GuideLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
