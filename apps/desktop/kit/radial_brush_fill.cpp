/*
 * Paints a radial brush, with any layers over it, as one scene graph node of coloured triangles. A
 * setter or a change of size marks the mesh stale and asks for a frame; updatePaintNode then
 * gathers the layers, takes their mesh from a small per-thread store or has it made, and copies it
 * into the node. Until something is marked stale again, the same node is handed back untouched.
 */
#include "kit/radial_brush_fill.hpp"

#include "kit/brush_global.hpp"
#include "kit/core/brushes.hpp"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cstring>
#include <deque>
#include <memory>

namespace nortavine::desktop {

namespace {

// The last few meshes made on this render thread, by what they were made of: a page shown again
// (Back to For you) paints the same hero fill at the same size, and finds it made.
std::shared_ptr<const brushes::BrushMesh> mesh_for(const std::vector<brushes::BrushLayer>& layers, double width,
                                                   double height) {
    // Everything the mesh depends on is kept beside it, so a match on layers and size is enough to
    // use it again. The store is thread_local and needs no lock.
    struct Made {
        std::vector<brushes::BrushLayer> layers;
        double width;
        double height;
        std::shared_ptr<const brushes::BrushMesh> mesh;
    };
    constexpr std::size_t kKept = 4;
    thread_local std::deque<Made> made;
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (it->width != width || it->height != height || it->layers != layers) continue;
        // The entry is moved out before the erase destroys it, then put in front, so the list
        // stays ordered by last use.
        Made found = std::move(*it);
        made.erase(it);
        made.push_front(std::move(found));
        return made.front().mesh;
    }
    auto mesh = std::make_shared<const brushes::BrushMesh>(
        layers.size() == 1 ? brushes::radial_brush_mesh(layers.front().brush, width, height)
                           : brushes::layered_brush_mesh(layers, width, height));
    made.push_front({layers, width, height, mesh});
    // The fifth mesh pushes out the one unused for longest. A caller still holding that mesh keeps
    // it alive through its shared_ptr.
    if (made.size() > kKept) made.pop_back();
    return mesh;
}

} // namespace

RadialBrushFill::RadialBrushFill(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents, true);
    thread_marks::release(this);
}

RadialBrushFill::~RadialBrushFill() { thread_marks::acquire(this); }

void RadialBrushFill::setBrush(const QVariantMap& brush) {
    if (replace(brush_, brush)) emit brushChanged();
}

void RadialBrushFill::setOverLayers(const QVariantList& layers) {
    if (replace(over_layers_, layers)) emit overLayersChanged();
}

void RadialBrushFill::setUnderColour(const QColor& colour) {
    if (replace(under_colour_, colour)) emit underColourChanged();
}

void RadialBrushFill::geometryChange(const QRectF& now, const QRectF& before) {
    const thread_marks::Turn turn(this);
    QQuickItem::geometryChange(now, before);
    // Vertices are in the item's own coordinates, so a plain move keeps the mesh valid.
    if (now.size() != before.size()) {
        mesh_stale_ = true;
        update();
    }
}

QSGNode* RadialBrushFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const thread_marks::Turn turn(this);
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (!mesh_stale_ && node) return node;
    mesh_stale_ = false;
    std::vector<brushes::BrushLayer> layers{{brush_of_map(brush_), 0, 0, width(), height()}};
    // A brush of another shape loses its stops but keeps its place as the first layer, so the
    // layers over it are still painted. With no stops here the opaque path below is not taken
    // either.
    if (layers.front().brush.shape != brushes::BrushShape::Radial) layers.front().brush.stops.clear();
    for (const QVariant& entry : over_layers_) {
        const QVariantMap layer = entry.toMap();
        layers.push_back({brush_of_map(layer.value(QStringLiteral("brush")).toMap()),
                          layer.value(QStringLiteral("x")).toDouble(), layer.value(QStringLiteral("y")).toDouble(),
                          layer.value(QStringLiteral("width")).toDouble(),
                          layer.value(QStringLiteral("height")).toDouble()});
    }
    // Over an opaque colour the brushes' blend is worked out here, once per vertex, and the mesh
    // drawn without blending.
    const bool opaque = under_colour_.isValid() && under_colour_.alpha() == 255 && !layers.front().brush.stops.empty();
    if (opaque) {
        // The colour goes in first as a gradient with equal ends over the whole item, so the other
        // layers blend onto it.
        const brushes::Rgba under = brushes::from_argb(under_colour_.rgba());
        layers.insert(layers.begin(), {brushes::linear_gradient_2(180, {under, 0}, {under, 1}), 0, 0, width(), height()});
    }
    const std::shared_ptr<const brushes::BrushMesh> made = mesh_for(layers, width(), height());
    const brushes::BrushMesh& mesh = *made;
    if (mesh.indices.empty()) {
        // The scene graph leaves deleting the old node to the item, which must then return null so
        // that the freed node is not used.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGGeometryNode;
        // The counts start at 0 because allocate() below sets the real ones for each mesh. The
        // index type must stay 16 bits wide to match the memcpy of the mesh's indices.
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                         QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    // The flag is wrong exactly when it equals `opaque`. The node outlives changes of the colour
    // underneath, so this is checked for each new mesh.
    if (node->material()->flags().testFlag(QSGMaterial::Blending) == opaque) {
        node->material()->setFlag(QSGMaterial::Blending, !opaque);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    // allocate() can replace the buffers, so pointers to vertices and indices are taken only after
    // it.
    geometry->allocate(static_cast<int>(mesh.vertices.size()), static_cast<int>(mesh.indices.size()));
    QSGGeometry::ColoredPoint2D* points = geometry->vertexDataAsColoredPoint2D();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const brushes::MeshVertex& v = mesh.vertices[i];
        // QSGVertexColorMaterial expects premultiplied colours, and the mesh's vertices already
        // hold them that way.
        points[i].set(v.x, v.y, v.r, v.g, v.b, v.a);
    }
    std::memcpy(geometry->indexDataAsUShort(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint16_t));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace nortavine::desktop
