import QtQuick
import Nortavine

// One channel of the guide: the 250 px tile naming it (number, logo frame, name, a star for a
// favourite; marked in the accent while the channel plays in the preview) and, 8 px on, the
// clipped programme area with one cell per programme on the minute axis. The row itself takes no
// keys and raises nothing: its cells do.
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
    readonly property bool previewing: !!page && GuideLayout.tilePreviewing(page.previewPlaying, page.previewChannel, channelIndex)

    implicitWidth: 258
    implicitHeight: 60
    height: 60

    GuideChannelTile {
        id: tile
        objectName: "tile"
        number: row.number
        name: row.name
        logo: row.logo
        hasLogo: row.hasLogo
        favourite: row.favourite
        previewing: row.previewing
    }

    Item {
        id: programmeArea
        objectName: "programmeArea"
        x: 258
        width: Math.max(row.width - 258, 0)
        height: 60
        clip: true

        Repeater {
            model: row.programmes
            delegate: GuideProgrammeCell {
                required property int index
                // A list model (it has `count`) gives its row as `model`; a list of maps (the app's), each entry as modelData
                required property var model
                objectName: "cell" + index
                page: row.page
                programme: row.programmes && row.programmes.count !== undefined ? model : model.modelData
                channelIndex: row.channelIndex
                programmeIndex: index
            }
        }
    }
}
