// A square-cornered radial brush (a value of Brushes: a glow over a band or a page) painted as a
// mesh of coloured vertices (brushes::radial_brush_mesh): one blended pass the cost of a gradient
// rectangle, made again only when the size or the brush changes. BrushFill uses it for such a
// brush with Qt's OpenGL renderer; the software renderer draws no custom geometry and keeps the
// shape.
#pragma once

#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace nortavine::desktop {

class RadialBrushFill : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // {shape: "radial", stops: [{color, position}]}; anything else paints nothing.
    Q_PROPERTY(QVariantMap brush READ brush WRITE setBrush NOTIFY brushChanged)

public:
    explicit RadialBrushFill(QQuickItem* parent = nullptr);

    QVariantMap brush() const { return brush_; }
    void setBrush(const QVariantMap& brush);

signals:
    void brushChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    QVariantMap brush_;
    bool mesh_stale_ = true;
};

} // namespace nortavine::desktop
