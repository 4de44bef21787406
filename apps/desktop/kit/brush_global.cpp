/*
 * Gives QML its gradient brushes, button colours and gradient geometry, converting between Qt
 * types and the plain types of the brushes namespace, where the calculation happens. Brushes that
 * depend on the theme are computed from its current colours at each call and nothing is cached; a
 * colour change in Theme is passed on as brushesChanged. A brush crosses into QML as a map with
 * the keys shape, angle and stops: map_of_brush writes that form and brush_of_map reads it back.
 * Colours from QML go through stop_of_map or rgba_of_color before any calculation.
 */
#include "kit/brush_global.hpp"

#include "frame/globals.hpp"
#include "kit/core/brushes.hpp"
#include "kit/core/button_looks.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {

namespace {

// QColor::rgba packs the channels into eight bits each, so any finer precision in the QColor is
// lost on the way in.
brushes::Rgba rgba_of_color(const QColor& color) { return brushes::from_argb(color.rgba()); }
// QColor::fromRgba keeps the alpha. The QColor constructor taking a QRgb ignores it, which would
// turn translucent scrim stops opaque.
QColor color_of_rgba(brushes::Rgba colour) { return QColor::fromRgba(brushes::to_argb(colour)); }

// The keys written here are the ones brush_of_map and axisGradient look up, so a renamed key has
// to change in all three. The angle is written for radial brushes too, and the stops keep their
// order.
QVariantMap map_of_brush(const brushes::Brush& brush) {
    QVariantList stops;
    stops.reserve(static_cast<qsizetype>(brush.stops.size()));
    for (const auto& s : brush.stops)
        stops.append(QVariantMap{{QStringLiteral("color"), color_of_rgba(s.colour)},
                                 {QStringLiteral("position"), s.position}});
    return {{QStringLiteral("shape"),
             brush.shape == brushes::BrushShape::Radial ? QStringLiteral("radial") : QStringLiteral("linear")},
            {QStringLiteral("angle"), brush.angle},
            {QStringLiteral("stops"), stops}};
}

// A stop from QML: {color, position}; a missing colour is transparent, a missing position 0.
brushes::ColourStop stop_of_map(const QVariantMap& map) {
    const QColor color = map.value(QStringLiteral("color")).value<QColor>();
    // The validity test is needed because an invalid QColor still yields opaque black from rgba(),
    // which would paint a missing colour instead of leaving it clear.
    return {color.isValid() ? rgba_of_color(color) : brushes::Rgba{0, 0, 0, 0},
            map.value(QStringLiteral("position")).toDouble()};
}

} // namespace

// Reads leniently: any shape other than "radial", even a missing one, counts as linear, and a
// missing or unreadable angle becomes 0. An empty map therefore gives a linear brush at angle 0
// with no stops added.
brushes::Brush brush_of_map(const QVariantMap& map) {
    brushes::Brush brush;
    brush.shape = map.value(QStringLiteral("shape")).toString() == QStringLiteral("radial") ? brushes::BrushShape::Radial
                                                                                            : brushes::BrushShape::Linear;
    brush.angle = map.value(QStringLiteral("angle")).toDouble();
    for (const QVariant& stop : map.value(QStringLiteral("stops")).toList()) brush.stops.push_back(stop_of_map(stop.toMap()));
    return brush;
}

namespace {

// The colours are matched by position and all have the same type, so a swapped pair would compile
// and simply paint wrongly. Keep the order background, surface, raised surface, accent.
brushes::SkinColours skin_of(const Theme& theme) {
    return {rgba_of_color(theme.bg()), rgba_of_color(theme.surface()), rgba_of_color(theme.surface_raised()),
            rgba_of_color(theme.accent())};
}

} // namespace

// The theme is held as a plain pointer and read by the brush getters, so it must outlive this
// object. Connecting signal to signal re-emits each colour change without a slot between.
Brushes::Brushes(Theme* theme, QObject* parent) : QObject(parent), theme_(theme) {
    connect(theme_, &Theme::coloursChanged, this, &Brushes::brushesChanged);
}

// Created at the first call and shared from then on. Nothing here deletes it, so it does not take
// part in the destruction of statics at exit.
Brushes* Brushes::instance() {
    static Brushes* global = new Brushes(Theme::instance());
    return global;
}

// The QML engine calls this factory for its singleton. Without the explicit C++ ownership the
// engine could delete the shared object when it goes, leaving instance() with a dangling pointer.
Brushes* Brushes::create(QQmlEngine*, QJSEngine*) {
    Brushes* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

// Like the other getters that use skin_of, this takes the theme's colours at the moment of the
// call. A map QML already holds does not change with the theme; it has to be read again after
// brushesChanged.
QVariantMap Brushes::hero_glow() const { return map_of_brush(brushes::hero_glow(skin_of(*theme_))); }
QVariantMap Brushes::hero_side_scrim() const { return map_of_brush(brushes::hero_side_scrim(skin_of(*theme_))); }
QVariantMap Brushes::hero_bottom_scrim() const { return map_of_brush(brushes::hero_bottom_scrim(skin_of(*theme_))); }
QVariantMap Brushes::hero_overview_scrim() const {
    return map_of_brush(brushes::hero_overview_scrim(skin_of(*theme_)));
}
// Takes no skin colours, so this scrim does not vary with the theme. The same holds for the two
// player scrims below.
QVariantMap Brushes::details_top_scrim() const { return map_of_brush(brushes::details_top_scrim()); }
QVariantMap Brushes::details_glow() const { return map_of_brush(brushes::details_glow(skin_of(*theme_))); }
QVariantMap Brushes::details_side_scrim() const { return map_of_brush(brushes::details_side_scrim(skin_of(*theme_))); }
QVariantMap Brushes::details_bottom_scrim() const {
    return map_of_brush(brushes::details_bottom_scrim(skin_of(*theme_)));
}
QVariantMap Brushes::card_fill() const { return map_of_brush(brushes::card_fill(skin_of(*theme_))); }
QVariantMap Brushes::page_background() const { return map_of_brush(brushes::page_background(skin_of(*theme_))); }
QVariantMap Brushes::chrome_shade() const { return map_of_brush(brushes::chrome_shade(skin_of(*theme_))); }
QVariantMap Brushes::chrome_panel() const { return map_of_brush(brushes::chrome_panel(skin_of(*theme_))); }
QVariantMap Brushes::player_top_scrim() const { return map_of_brush(brushes::player_top_scrim()); }
QVariantMap Brushes::player_bottom_scrim() const { return map_of_brush(brushes::player_bottom_scrim()); }
QVariantMap Brushes::picker_panel() const { return map_of_brush(brushes::picker_panel(skin_of(*theme_))); }
QVariantMap Brushes::picker_glow() const { return map_of_brush(brushes::picker_glow(skin_of(*theme_))); }
// A constant of the brushes namespace, independent of the accent that the theme currently has.
QColor Brushes::root_accent() const { return color_of_rgba(brushes::kRootAccent); }

QVariantMap Brushes::button_looks() const {
    // Matched by position like the skin colours: background, surface, text, accent, text on
    // accent, danger.
    const brushes::ButtonColours colours{rgba_of_color(theme_->bg()),     rgba_of_color(theme_->surface()),
                                         rgba_of_color(theme_->text()),   rgba_of_color(theme_->accent()),
                                         rgba_of_color(theme_->accent_text()), rgba_of_color(theme_->danger())};
    QVariantMap looks;
    // Each look is stored under its kind, so two looks of the same kind would leave only the later
    // one. The length is passed along with the data, so the kind needs no terminating null.
    for (const auto& look : brushes::button_looks(colours))
        looks.insert(QString::fromUtf8(look.kind.data(), static_cast<qsizetype>(look.kind.size())),
                     QVariantMap{{QStringLiteral("ground"), color_of_rgba(look.ground)},
                                 {QStringLiteral("underlay"), color_of_rgba(look.underlay)},
                                 {QStringLiteral("fill"), color_of_rgba(look.fill)},
                                 {QStringLiteral("caption"), color_of_rgba(look.caption)},
                                 {QStringLiteral("border"), color_of_rgba(look.border)},
                                 {QStringLiteral("ring"), color_of_rgba(look.ring)},
                                 {QStringLiteral("ringHalo"), color_of_rgba(look.ring_halo)}});
    return looks;
}

QVariantMap Brushes::playerControlFill(int mode) const { return map_of_brush(brushes::player_control_fill(mode)); }
QVariantMap Brushes::pickerBadge(bool gold) const { return map_of_brush(brushes::picker_badge(gold)); }
QVariantMap Brushes::accentBadge(const QColor& color) const {
    return map_of_brush(brushes::accent_badge(rgba_of_color(color)));
}

// Builds the map that stop_of_map reads. The QColor is stored as it is and the position is not
// clamped; the reduction to eight bits per channel comes only when a gradient function converts
// the stop.
QVariantMap Brushes::stop(const QColor& color, double position) const {
    return {{QStringLiteral("color"), color}, {QStringLiteral("position"), position}};
}

// The stops are decoded to plain values, assembled into a brush and encoded again, so the result
// has the same form as the named brushes. A stop given as an empty map counts as transparent at
// position 0. The variants with three and four stops work the same way.
QVariantMap Brushes::linearGradient2(double angle, const QVariantMap& s0, const QVariantMap& s1) const {
    return map_of_brush(brushes::linear_gradient_2(angle, stop_of_map(s0), stop_of_map(s1)));
}

QVariantMap Brushes::linearGradient3(double angle, const QVariantMap& s0, const QVariantMap& s1,
                                     const QVariantMap& s2) const {
    return map_of_brush(brushes::linear_gradient_3(angle, stop_of_map(s0), stop_of_map(s1), stop_of_map(s2)));
}

QVariantMap Brushes::linearGradient4(double angle, const QVariantMap& s0, const QVariantMap& s1,
                                     const QVariantMap& s2, const QVariantMap& s3) const {
    return map_of_brush(
        brushes::linear_gradient_4(angle, stop_of_map(s0), stop_of_map(s1), stop_of_map(s2), stop_of_map(s3)));
}

QVariantMap Brushes::radialGradient2(const QVariantMap& s0, const QVariantMap& s1) const {
    return map_of_brush(brushes::radial_gradient_2(stop_of_map(s0), stop_of_map(s1)));
}

// Flattens the two end points into four plain numbers, so QML can bind each one directly.
QVariantMap Brushes::linearLine(double angle, double width, double height) const {
    const auto line = brushes::linear_gradient_line(angle, width, height);
    return {{QStringLiteral("x1"), line.start.x}, {QStringLiteral("y1"), line.start.y},
            {QStringLiteral("x2"), line.end.x}, {QStringLiteral("y2"), line.end.y}};
}

// Finds out whether a brush runs straight along one axis. Stricter than brush_of_map: a value that
// is not a map, a shape not spelled "linear", an angle or position that is not a number, or an
// empty stop list skips the calculation and leaves the default result.
QVariantMap Brushes::axisGradient(const QVariant& brush) const {
    brushes::AxisGradient found;
    brushes::PaintedSpan span;
    const QVariantMap map = brush.toMap();
    if (!map.isEmpty() && map.value(QStringLiteral("shape")).toString() == QStringLiteral("linear")) {
        std::vector<double> positions;
        bool readable = true;
        for (const QVariant& stop : map.value(QStringLiteral("stops")).toList()) {
            bool number = false;
            positions.push_back(stop.toMap().value(QStringLiteral("position")).toDouble(&number));
            readable = readable && number;
        }
        bool angle_number = false;
        const double angle = map.value(QStringLiteral("angle")).toDouble(&angle_number);
        if (readable && angle_number && !positions.empty()) found = brushes::axis_gradient(angle, positions);
        if (found.axis != brushes::GradientAxis::None) {
            // Computed only once an axis is found, so the lenient brush_of_map sees nothing but a
            // map whose numbers have passed the checks above.
            span = brushes::painted_span(brush_of_map(map));
            // A reversed gradient is measured from the other end, so both values are mirrored and
            // swapped to keep start before end: a span of 0.2 to 0.5 becomes 0.5 to 0.8.
            if (found.reversed) span = {1 - span.end, 1 - span.start};
        }
    }
    // The empty string tells QML that there is no single axis to use. The map still carries all
    // four keys, so bindings to them never meet undefined.
    const char* axis = found.axis == brushes::GradientAxis::Vertical     ? "vertical"
                       : found.axis == brushes::GradientAxis::Horizontal ? "horizontal"
                                                                          : "";
    return {{QStringLiteral("axis"), QString::fromLatin1(axis)},
            {QStringLiteral("reversed"), found.reversed},
            {QStringLiteral("start"), span.start},
            {QStringLiteral("end"), span.end}};
}

// The centre is split into two numbers, as linearLine does with its points.
QVariantMap Brushes::radialCircle(double width, double height) const {
    const auto circle = brushes::radial_gradient_circle(width, height);
    return {{QStringLiteral("centerX"), circle.centre.x}, {QStringLiteral("centerY"), circle.centre.y},
            {QStringLiteral("radius"), circle.radius}};
}

// The colour passes through Rgba, so the result is limited to eight bits per channel. The two
// functions below hand over the QColor itself and skip that conversion.
QColor Brushes::withAlpha(const QColor& color, double fraction) const {
    return color_of_rgba(brushes::with_alpha(rgba_of_color(color), fraction));
}

QColor Brushes::brighten(const QColor& color, double factor) const { return brightened(color, factor); }

QColor Brushes::darken(const QColor& color, double factor) const { return darkened(color, factor); }

} // namespace nortavine::desktop
