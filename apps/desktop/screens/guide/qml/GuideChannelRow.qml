import QtQuick
import Nortavine

// One channel of the guide: the 250 px tile naming it (number, logo frame, name, a star for a
// favourite; marked in the accent while the channel plays in the preview) and, 8 px on, the
// clipped programme area with one cell per programme on the minute axis. The row itself takes no
// keys and raises nothing: its cells do. One mouse area under the cells serves them all: it tells
// the cells which of them lies under the pointer and hands a click to that cell.
//
// The list reuses rows as they scroll out and in: a row handed another channel keeps its cells
// while the channel has as many programmes (each cell reads its programme by its index), and the
// row is drawn once into a layer of its own, so a frame of a scrolling list copies the rows already
// drawn and lays out and draws only those coming in.
Item {
    id: row

    property Item page: null
    // GuideChannelData: {programmes, number, name, logo, rowFlag (a logo is there), favourite, hasCatchUp}
    property var channel: null
    property int channelIndex: -1

    readonly property string number: channel && channel.number !== undefined ? String(channel.number) : ""
    readonly property string name: channel && channel.name !== undefined ? String(channel.name) : ""
    readonly property string logo: channel && channel.logo !== undefined && channel.logo !== null ? String(channel.logo) : ""
    readonly property bool hasLogo: !!(channel && channel.rowFlag) && logo !== ""
    readonly property bool favourite: !!(channel && channel.favourite)
    readonly property var programmes: channel && channel.programmes ? channel.programmes : []
    // A list model (it has `count`, a row by `get`) or a list of maps (the app's).
    readonly property int programmeCount: !programmes ? 0 : programmes.count !== undefined ? programmes.count
                                          : programmes.length !== undefined ? programmes.length : 0
    function programmeAt(i) {
        const list = row.programmes
        if (!list || i < 0 || i >= programmeCount) return null
        return list.get !== undefined ? list.get(i) : list[i]
    }
    // The cells take the keys when the focus position names one of them (a row made or handed
    // another channel).
    function claimFocus() {
        for (let i = 0; i < cells.count; ++i) {
            const item = cells.itemAt(i)
            if (item) item.claimFocus()
        }
    }
    // The cell holding the keys reports its window rectangle again (the row has its place now).
    function reportFocus() {
        for (let i = 0; i < cells.count; ++i) {
            const item = cells.itemAt(i)
            if (item && item.activeFocus) item.reportRect()
        }
    }
    readonly property bool previewing: !!page && GuideLayout.tilePreviewing(page.previewPlaying, page.previewChannel, channelIndex)

    // The tile and its gap: 250 and 8, or the compact page's narrower ones.
    readonly property real tileWidth: page && page.frame ? page.frame.tileWidth : 250
    readonly property real areaX: tileWidth + (page && page.frame ? page.frame.rowSpacing : 8)

    implicitWidth: areaX
    implicitHeight: 60
    height: 60
    // Drawn once into a texture, then copied each frame (see above); drawn again only when
    // something in the row changes: the same picture.
    layer.enabled: true

    GuideChannelTile {
        id: tile
        objectName: "tile"
        number: row.number
        name: row.name
        logo: row.logo
        hasLogo: row.hasLogo
        favourite: row.favourite
        previewing: row.previewing
        width: row.tileWidth
        logoShown: !page || !page.frame || page.frame.logoShown !== false
    }

    // Under the cells (they take no pointer events): hover and clicks for the whole programme area,
    // mapped to the cell under the pointer, the topmost where cells overlap.
    MouseArea {
        id: pointer
        objectName: "programmePointer"
        x: programmeArea.x
        width: programmeArea.width
        height: 60
        hoverEnabled: true
        readonly property Item cellAt: containsMouse ? programmeArea.childAt(mouseX, mouseY) : null
        cursorShape: cellAt ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: (mouse) => {
            const target = programmeArea.childAt(mouse.x, mouse.y)
            if (target && typeof target.click === "function") target.click()
        }
    }

    Item {
        id: programmeArea
        objectName: "programmeArea"
        x: row.areaX
        width: Math.max(row.width - row.areaX, 0)
        height: 60
        clip: true

        Repeater {
            id: cells
            model: row.programmeCount
            delegate: GuideProgrammeCell {
                required property int index
                objectName: "cell" + index
                page: row.page
                // A list model's row follows changes of the row in place.
                programme: row.programmeAt(index)
                channelIndex: row.channelIndex
                programmeIndex: index
                pointerCell: pointer.cellAt
            }
        }
    }
}
