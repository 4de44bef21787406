import QtQuick
import Nortavine

// The navigation row of a browse page: one large tile per entry of `tiles`, 24 apart, the group
// centred between 48 px margins, each min((W - 96 - 24 (n - 1)) / max(n, 2), 420) wide and 280
// high at the top of a strip that is always 300 high. An entry shows its `label` as the title
// (a `title` role wins when the model has one), its `description` when it has one, and its
// picture (`image` with `hasImage`) in the icon's place, else the icon of the page its `target`
// leads to (an `icon` role wins). Tile i is focused at ("content", `focusGroup`, 0, i);
// `tileActivated(i)` is raised when it is clicked or pressed. Every text is plain text.
Item {
    id: strip

    property var tiles: null
    property int focusGroup: 0
    signal tileActivated(int index)

    readonly property int tileCount: tileRepeater.count
    readonly property real tileWidth: TileStripRules.tileWidth(width, tileCount)

    implicitHeight: TileStripRules.stripHeight
    height: TileStripRules.stripHeight

    function textOf(value) { return value === undefined || value === null ? "" : String(value) }

    Row {
        objectName: "tileRow"
        x: TileStripRules.stripLeft(strip.width, strip.tileCount)
        spacing: TileStripRules.tileSpacing

        Repeater {
            id: tileRepeater
            model: strip.tiles
            BrowseTile {
                required property var model
                required property int index
                // The entry's roles: an item model's by name, an array's entry as it is.
                readonly property var entry: model.modelData !== undefined && model.modelData !== null
                                             && typeof model.modelData === "object" ? model.modelData : model
                objectName: "tile" + index
                itemIndex: index
                focusGroup: strip.focusGroup
                tileWidth: strip.tileWidth
                title: strip.textOf(entry.title !== undefined ? entry.title : entry.label)
                description: strip.textOf(entry.description)
                iconName: entry.icon !== undefined && String(entry.icon) !== "" ? String(entry.icon)
                                                                                : TileStripRules.tileIcon(strip.textOf(entry.target))
                image: entry.image !== undefined && entry.image !== null ? entry.image : ""
                hasImage: !!entry.hasImage
                onActivated: (i) => strip.tileActivated(i)
            }
        }
    }
}
