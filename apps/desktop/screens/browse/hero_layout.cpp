/*
 * Exposes the hero banner calculations to QML through one shared object. Each call passes its
 * arguments to the hero_banner functions and repacks the result as a number, a text or a map whose
 * keys QML reads by name. Nothing is remembered between calls, so they may come in any order.
 */
#include "screens/browse/hero_layout.hpp"

#include "screens/browse/core/hero_banner.hpp"

#include <QQmlEngine>


namespace nortavine::desktop {

namespace {

HeroLayout* hero_layout_owned_by_cpp(HeroLayout* global) {
    // An engine takes ownership of a singleton it gets from a create function unless told
    // otherwise. Without this it would delete the shared object when it shuts down, and the static
    // pointer in create() would dangle.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

} // namespace

HeroLayout* HeroLayout::create(QQmlEngine*, QJSEngine*) {
    // Built on the first call only; later calls, also from another engine, get the same object.
    static HeroLayout* global = new HeroLayout();
    return hero_layout_owned_by_cpp(global);
}

QVariantMap HeroLayout::banner(double width, double fullHeight, double bandHeight) const {
    const hero_banner::BannerLayout l = hero_banner::banner_layout(width, fullHeight, bandHeight);
    // A renamed key still compiles, but QML then reads undefined for the old name, so keys and
    // their readers change together.
    return {{QStringLiteral("compact"), l.compact},
            {QStringLiteral("veryCompact"), l.very_compact},
            {QStringLiteral("kindBadge"), l.kind_badge},
            {QStringLiteral("contentHeight"), l.content_height},
            {QStringLiteral("paddingTop"), l.padding_top},
            {QStringLiteral("paddingBottom"), l.padding_bottom},
            {QStringLiteral("spacing"), l.spacing},
            {QStringLiteral("textWidth"), l.text_width},
            {QStringLiteral("titleFontSize"), l.title_font_size},
            {QStringLiteral("titleWidth"), l.title_width},
            {QStringLiteral("logoHeight"), l.logo_height},
            {QStringLiteral("logoMaxWidth"), l.logo_max_width},
            {QStringLiteral("overviewWidth"), l.overview_width},
            {QStringLiteral("overviewMaxHeight"), l.overview_max_height}};
}

double HeroLayout::compactOverviewHeight(bool overviewEmpty) const {
    return hero_banner::compact_overview_height(overviewEmpty);
}

double HeroLayout::overviewHeight(double width, double fullHeight, double bandHeight, double naturalHeight,
                                  bool overviewEmpty, double othersHeight, int othersShown) const {
    // The layout is worked out again from the same three sizes that banner() takes. Pass the same
    // values to both, or the overview is measured against a different banner than the one drawn.
    return hero_banner::overview_height(hero_banner::banner_layout(width, fullHeight, bandHeight), naturalHeight,
                                        overviewEmpty, othersHeight, othersShown);
}

QString HeroLayout::kindBadgeText(bool noBackdrop, const QString& meta) const {
    // Both conversions use UTF-8, so accented or non-Latin text in meta reaches the core function
    // and comes back intact.
    return QString::fromStdString(hero_banner::kind_badge_text(noBackdrop, meta.toStdString()));
}

QVariantMap HeroLayout::fade(double fullHeight, double bandHeight) const {
    const hero_banner::Fade f = hero_banner::fade_geometry(fullHeight, bandHeight);
    return {{QStringLiteral("band"), f.band}, {QStringLiteral("y"), f.y}, {QStringLiteral("height"), f.height}};
}

double HeroLayout::logoWidth(double naturalWidth, double maxWidth, double available) const {
    return hero_banner::logo_width(naturalWidth, maxWidth, available);
}

QVariantMap HeroLayout::livePreviewRect(double x, double y, double width, double fullHeight) const {
    const hero_banner::Rect r = hero_banner::live_preview_rect(x, y, width, fullHeight);
    return {{QStringLiteral("x"), r.x},
            {QStringLiteral("y"), r.y},
            {QStringLiteral("width"), r.width},
            {QStringLiteral("height"), r.height}};
}

} // namespace nortavine::desktop
