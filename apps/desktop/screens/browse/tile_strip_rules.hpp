// The navigation row's tile strip for QML (import Nortavine): the singleton `TileStripRules`
// answers the tiles' width in a strip, where the group starts, the title's size, the icon's place
// and the icon of the page a tile leads to. It only wraps core/tile_strip.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class TileStripRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double stripHeight READ strip_height CONSTANT)
    Q_PROPERTY(double tileHeight READ tile_height CONSTANT)
    Q_PROPERTY(double tileSpacing READ tile_spacing CONSTANT)
    Q_PROPERTY(double inset READ inset CONSTANT)
    Q_PROPERTY(double iconSize READ icon_size CONSTANT)
    Q_PROPERTY(double gap READ gap CONSTANT)
    Q_PROPERTY(double pictureHeight READ picture_height CONSTANT)

public:
    static TileStripRules* instance();
    static TileStripRules* create(QQmlEngine*, QJSEngine*);

    double strip_height() const;
    double tile_height() const;
    double tile_spacing() const;
    double inset() const;
    double icon_size() const;
    double gap() const;
    double picture_height() const;

    Q_INVOKABLE double tileWidth(double stripWidth, int tiles) const;
    Q_INVOKABLE double stripLeft(double stripWidth, int tiles) const;
    Q_INVOKABLE double titleSize(double tileWidth) const;
    Q_INVOKABLE double textWidth(double tileWidth) const;
    Q_INVOKABLE double iconLeft(double tileWidth) const;
    Q_INVOKABLE QString tileIcon(const QString& target) const;

private:
    explicit TileStripRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
