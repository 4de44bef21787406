// A square-cornered radial brush (a value of Brushes: a glow over a band or a page) painted as a
// mesh of coloured vertices (brushes::radial_brush_mesh): one blended pass the cost of a gradient
// rectangle, made again only when the size or the brush changes. BrushFill uses it for such a
// brush with Qt's OpenGL renderer; the software renderer draws no custom geometry and keeps the
// shape.
//
// Brushes painted over the glow with nothing between them (the hero's scrims while no backdrop
// shows) can come along as `overLayers`: the glow and they are then one mesh, one pass. When what
// lies under the item is one opaque colour (the window's background), `underColour` says so: the
// brushes are painted over it and the mesh is drawn opaque, without blending.
#pragma once

#include "app/thread_marks.hpp"

#include <QColor>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace nortavine::desktop {

class RadialBrushFill : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // {shape: "radial", stops: [{color, position}]}; anything else paints nothing.
    Q_PROPERTY(QVariantMap brush READ brush WRITE setBrush NOTIFY brushChanged)
    // [{brush, x, y, width, height}]: brushes (Brushes values) painted over it, in order, each over
    // its rectangle of the item.
    Q_PROPERTY(QVariantList overLayers READ overLayers WRITE setOverLayers NOTIFY overLayersChanged)
    // The opaque colour under the item, if it is one; transparent (the default) blends the fill
    // over whatever is under it.
    Q_PROPERTY(QColor underColour READ underColour WRITE setUnderColour NOTIFY underColourChanged)

public:
    explicit RadialBrushFill(QQuickItem* parent = nullptr);
    ~RadialBrushFill() override;

    QVariantMap brush() const { return brush_; }
    void setBrush(const QVariantMap& brush);
    QVariantList overLayers() const { return over_layers_; }
    void setOverLayers(const QVariantList& layers);
    QColor underColour() const { return under_colour_; }
    void setUnderColour(const QColor& colour);

signals:
    void brushChanged();
    void overLayersChanged();
    void underColourChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    // Takes a new value for what the mesh is made of: true when it changed (the mesh is then made
    // again at the next frame). What the mesh is made of is written here, on the UI thread, and
    // read by updatePaintNode on the render thread while the UI thread waits (marked turns).
    template <typename T>
    bool replace(T& member, const T& value) {
        const thread_marks::Turn turn(this);
        if (member == value) return false;
        member = value;
        mesh_stale_ = true;
        update();
        return true;
    }

    QVariantMap brush_;
    QVariantList over_layers_;
    QColor under_colour_{Qt::transparent};
    bool mesh_stale_ = true;
};

} // namespace nortavine::desktop
