import QtQuick
import Nortavine

// The live channel switcher: a full-height panel on the left listing the channels (number, name
// and, when known, what is on), the highlighted row kept in the middle wherever the list allows,
// the channel now playing lightly tinted. The player's keys move the highlight, watch and close; a
// click on a row watches that channel. Presses on the heading or the padding go to the picture.
Rectangle {
    id: switcher
    objectName: "channelSwitcher"

    property Item overlay: null

    readonly property real panelWidth: Math.min(overlay.width * 0.5, 420)
    readonly property int rows: overlay.channelRows
    readonly property alias list: list

    width: panelWidth
    color: "#E807080C"

    Text {
        id: heading
        objectName: "switcherHeading"
        x: 24
        y: 24
        width: switcher.width - 48
        text: "Channels"
        font.pixelSize: 20
        font.weight: 800
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: hintText
        objectName: "switcherHint"
        x: 24
        y: heading.y + heading.height + 14
        width: switcher.width - 48
        text: "↑ ↓ choose · Enter watch · Esc close"
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "switcherList"
        x: 24
        y: hintText.y + hintText.height + 14
        width: switcher.width - 48
        // What is left under the texts, but no more than the rows need.
        height: Math.max(Math.min(switcher.height - 24 - y, PlayerKeys.listRowHeight * switcher.rows), 0)
        clip: true
        interactive: true
        boundsBehavior: Flickable.StopAtBounds
        model: switcher.overlay.channels
        readonly property real offset: PlayerKeys.listOffset(height, switcher.rows, switcher.overlay.channelHighlight)
        function place() { contentY = originY - offset }
        onOffsetChanged: place()
        Connections {
            target: switcher.overlay
            function onChannelHighlightChanged() { list.place() }
        }
        Component.onCompleted: place()

        delegate: Rectangle {
            id: row
            objectName: "channelRow" + index
            required property int index
            required property var model
            function text(name) {
                const v = row.model[name] !== undefined ? row.model[name]
                        : row.model.modelData ? row.model.modelData[name] : ""
                return v === undefined || v === null ? "" : String(v)
            }
            readonly property string number: text("number")
            readonly property string name: text("name")
            readonly property string programme: text("programmeTitle")
            readonly property bool highlighted: index === switcher.overlay.channelHighlight
            readonly property bool playing: index === switcher.overlay.channelIndex

            width: ListView.view.width
            height: 56
            radius: 10
            border.color: Theme.accent
            border.width: highlighted ? 2 : 0
            color: highlighted ? Brushes.withAlpha(Theme.accent, 0.28) : playing ? "#14FFFFFF" : "#00000000"

            MouseArea {
                anchors.fill: parent
                onClicked: switcher.overlay.chooseChannel(row.index)
            }

            Text {
                objectName: "number"
                x: 12
                width: 40
                height: 56
                verticalAlignment: Text.AlignVCenter
                text: row.number
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Column {
                x: 64
                width: row.width - 76
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "name"
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 15
                    font.weight: 650
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "programme"
                    width: parent.width
                    visible: row.programme !== ""
                    text: row.programme
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    color: Theme.textMuted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
