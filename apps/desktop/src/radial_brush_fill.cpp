/*
 * Paints a radial brush, given as a QML map, as a triangle mesh with vertex colours in the Qt
 * Quick scene graph. A new brush or size only marks the mesh stale and asks for a repaint;
 * updatePaintNode then builds the mesh and fills the node's geometry. While nothing is stale the
 * existing node is returned untouched.
 */
#include "radial_brush_fill.hpp"

#include "brushes.hpp"

#include <QColor>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cstring>

namespace nortavine::desktop {

namespace {

brushes::Brush radial_brush_of(const QVariantMap& map) {
    brushes::Brush brush;
    brush.shape = brushes::BrushShape::Radial;
    // Another shape gives a brush without stops.
    if (map.value(QStringLiteral("shape")).toString() != QStringLiteral("radial")) return brush;
    for (const QVariant& value : map.value(QStringLiteral("stops")).toList()) {
        const QVariantMap stop = value.toMap();
        const QColor color = stop.value(QStringLiteral("color")).value<QColor>();
        // An unreadable colour becomes fully transparent, and a missing position reads as 0.
        brush.stops.push_back({color.isValid() ? brushes::from_argb(color.rgba()) : brushes::Rgba{0, 0, 0, 0},
                               stop.value(QStringLiteral("position")).toDouble()});
    }
    return brush;
}

} // namespace

RadialBrushFill::RadialBrushFill(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void RadialBrushFill::setBrush(const QVariantMap& brush) {
    if (brush == brush_) return;
    brush_ = brush;
    mesh_stale_ = true;
    update();
    emit brushChanged();
}

void RadialBrushFill::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    // The mesh depends on width and height only, so a mere move needs no rebuild.
    if (now.size() != before.size()) {
        mesh_stale_ = true;
        update();
    }
}

QSGNode* RadialBrushFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (!mesh_stale_ && node) return node;
    mesh_stale_ = false;
    const brushes::BrushMesh mesh = radial_brush_mesh(radial_brush_of(brush_), width(), height());
    // Returning null after the delete tells the scene graph that the item has no node; a later
    // mesh starts with a new one.
    if (mesh.indices.empty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                         QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(static_cast<int>(mesh.vertices.size()), static_cast<int>(mesh.indices.size()));
    // Fetched after allocate, which may replace the buffers.
    QSGGeometry::ColoredPoint2D* points = geometry->vertexDataAsColoredPoint2D();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const brushes::MeshVertex& v = mesh.vertices[i];
        points[i].set(v.x, v.y, v.r, v.g, v.b, v.a);
    }
    std::memcpy(geometry->indexDataAsUShort(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint16_t));
    // Without this mark the renderer would not notice the rewritten vertices.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace nortavine::desktop
