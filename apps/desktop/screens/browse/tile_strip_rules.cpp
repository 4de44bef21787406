/*
 * Hands QML's questions about the tile strip to the core's constants and functions, converting
 * Qt's types on the way in and out. The object holds no state of its own, and C++ and the QML
 * engine share the one made by instance().
 */
#include "screens/browse/tile_strip_rules.hpp"

#include "screens/browse/core/tile_strip.hpp"

#include <QQmlEngine>

#include <algorithm>

namespace nortavine::desktop {

namespace {

// A negative count becomes 0 before the cast; -1 cast directly would wrap to the largest
// std::size_t.
std::size_t tile_count(int tiles) { return static_cast<std::size_t>(std::max(tiles, 0)); }

} // namespace

TileStripRules* TileStripRules::instance() {
    static TileStripRules* global = new TileStripRules();
    return global;
}

TileStripRules* TileStripRules::create(QQmlEngine*, QJSEngine*) {
    TileStripRules* global = instance();
    // Without this the engine could delete the object as its own, leaving the static pointer in
    // instance() dangling.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double TileStripRules::strip_height() const { return kTileStripHeight; }
double TileStripRules::tile_height() const { return kBrowseTileHeight; }
double TileStripRules::tile_spacing() const { return kBrowseTileSpacing; }
double TileStripRules::inset() const { return kBrowseTileInset; }
double TileStripRules::icon_size() const { return kBrowseTileIconSize; }
double TileStripRules::gap() const { return kBrowseTileGap; }
double TileStripRules::picture_height() const { return kBrowseTilePictureHeight; }

double TileStripRules::tileWidth(double stripWidth, int tiles) const { return browse_tile_width(stripWidth, tile_count(tiles)); }
double TileStripRules::stripLeft(double stripWidth, int tiles) const { return tile_strip_left(stripWidth, tile_count(tiles)); }
double TileStripRules::titleSize(double tileWidth) const { return browse_tile_title_size(tileWidth); }
double TileStripRules::textWidth(double tileWidth) const { return browse_tile_text_width(tileWidth); }
double TileStripRules::iconLeft(double tileWidth) const { return browse_tile_icon_left(tileWidth); }

QString TileStripRules::tileIcon(const QString& target) const {
    // The text has a name so that it outlives the view, which may point into it. The icon is then
    // copied by length, since a view need not end in a null character.
    const std::string text = target.toStdString();
    const std::string_view icon = browse_tile_icon(text);
    return QString::fromLatin1(icon.data(), static_cast<qsizetype>(icon.size()));
}

} // namespace nortavine::desktop
