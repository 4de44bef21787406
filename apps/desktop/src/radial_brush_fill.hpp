// A square-cornered radial brush (a value of Brushes: a glow over a band or a page) painted as a
// mesh of coloured vertices (brushes::radial_brush_mesh): one blended pass the cost of a gradient
// rectangle, made again only when the size or the brush changes. BrushFill uses it for such a
// brush with Qt's OpenGL renderer; the software renderer draws no custom geometry and keeps the
// shape.
//
// Brushes painted over the glow with nothing between them (the hero's scrims while no backdrop
// shows) can come along as `overLayers`: the glow and they are then one mesh, one pass.
#pragma once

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

public:
    explicit RadialBrushFill(QQuickItem* parent = nullptr);

    QVariantMap brush() const { return brush_; }
    void setBrush(const QVariantMap& brush);
    QVariantList overLayers() const { return over_layers_; }
    void setOverLayers(const QVariantList& layers);

signals:
    void brushChanged();
    void overLayersChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    QVariantMap brush_;
    QVariantList over_layers_;
    bool mesh_stale_ = true;
};

} // namespace nortavine::desktop
