// The screens' gradients for QML (import Nortavine): the singleton `Brushes` hands out every brush
// the screens paint, built from the Theme's colours (core/brushes.hpp decides what each is made
// of), the builders for others, and the geometry BrushFill (ui/BrushFill.qml) needs to paint one
// with Qt's gradients.
//
// A brush reaches QML as a map {shape: "linear" | "radial", angle, stops: [{color, position}]}.
// The brush properties notify when a skin colour they are made of changes.
#pragma once

#include "kit/core/brushes.hpp"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class Theme;

// A brush from its QML map: a shape other than "radial" is linear, a stop without a colour is
// transparent, one without a position at 0.
brushes::Brush brush_of_map(const QVariantMap& map);

class Brushes final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap heroGlow READ hero_glow NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap heroSideScrim READ hero_side_scrim NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap heroBottomScrim READ hero_bottom_scrim NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap heroOverviewScrim READ hero_overview_scrim NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap detailsTopScrim READ details_top_scrim CONSTANT)
    Q_PROPERTY(QVariantMap detailsGlow READ details_glow NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap detailsSideScrim READ details_side_scrim NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap detailsBottomScrim READ details_bottom_scrim NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap cardFill READ card_fill NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap pageBackground READ page_background NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap chromeShade READ chrome_shade NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap chromePanel READ chrome_panel NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap playerTopScrim READ player_top_scrim CONSTANT)
    Q_PROPERTY(QVariantMap playerBottomScrim READ player_bottom_scrim CONSTANT)
    Q_PROPERTY(QVariantMap pickerPanel READ picker_panel NOTIFY brushesChanged)
    Q_PROPERTY(QVariantMap pickerGlow READ picker_glow NOTIFY brushesChanged)
    Q_PROPERTY(QColor rootAccent READ root_accent CONSTANT)
    // The colours of each button kind (core/button_looks.hpp): {kind: {ground, underlay, fill,
    // caption, border, ring, ringHalo}}.
    Q_PROPERTY(QVariantMap buttonLooks READ button_looks NOTIFY brushesChanged)

public:
    static Brushes* instance();
    static Brushes* create(QQmlEngine*, QJSEngine*);

    QVariantMap hero_glow() const;
    QVariantMap hero_side_scrim() const;
    QVariantMap hero_bottom_scrim() const;
    QVariantMap hero_overview_scrim() const;
    QVariantMap details_top_scrim() const;
    QVariantMap details_glow() const;
    QVariantMap details_side_scrim() const;
    QVariantMap details_bottom_scrim() const;
    QVariantMap card_fill() const;
    QVariantMap page_background() const;
    QVariantMap chrome_shade() const;
    QVariantMap chrome_panel() const;
    QVariantMap player_top_scrim() const;
    QVariantMap player_bottom_scrim() const;
    QVariantMap picker_panel() const;
    QVariantMap picker_glow() const;
    QColor root_accent() const;
    QVariantMap button_looks() const;

    // The brushes that depend on a value of the screen showing them (fixed colours only).
    Q_INVOKABLE QVariantMap playerControlFill(int mode) const;
    Q_INVOKABLE QVariantMap pickerBadge(bool gold) const;
    Q_INVOKABLE QVariantMap accentBadge(const QColor& color) const;

    // The builders: a stop is {color, position}; the stops keep the order given.
    Q_INVOKABLE QVariantMap stop(const QColor& color, double position) const;
    Q_INVOKABLE QVariantMap linearGradient2(double angle, const QVariantMap& s0, const QVariantMap& s1) const;
    Q_INVOKABLE QVariantMap linearGradient3(double angle, const QVariantMap& s0, const QVariantMap& s1,
                                            const QVariantMap& s2) const;
    Q_INVOKABLE QVariantMap linearGradient4(double angle, const QVariantMap& s0, const QVariantMap& s1,
                                            const QVariantMap& s2, const QVariantMap& s3) const;
    Q_INVOKABLE QVariantMap radialGradient2(const QVariantMap& s0, const QVariantMap& s1) const;

    // Painting: {x1, y1, x2, y2} of a linear gradient at `angle` in an item width × height; the
    // circle {centerX, centerY, radius} of a radial one.
    Q_INVOKABLE QVariantMap linearLine(double angle, double width, double height) const;
    // How a brush paints as a plain rectangle's gradient: {axis: "vertical", "horizontal" or ""
    // (it cannot: radial, slanted, a stop beyond the ends, no brush), reversed, and the stretch
    // start..end (fractions down or across the item) outside which it paints nothing}.
    Q_INVOKABLE QVariantMap axisGradient(const QVariant& brush) const;
    Q_INVOKABLE QVariantMap radialCircle(double width, double height) const;

    // Colour operations: alpha replaced by a fraction; HSV value × or ÷ (1 + factor).
    Q_INVOKABLE QColor withAlpha(const QColor& color, double fraction) const;
    Q_INVOKABLE QColor brighten(const QColor& color, double factor) const;
    Q_INVOKABLE QColor darken(const QColor& color, double factor) const;

signals:
    // A skin colour a brush is made of has changed.
    void brushesChanged();

private:
    explicit Brushes(Theme* theme, QObject* parent = nullptr);

    Theme* theme_;
};

} // namespace nortavine::desktop
