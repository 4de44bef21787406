import QtQuick
import Nortavine

// The audio or subtitle track menu: a full-height panel on the right with a heading, a hint that
// doubles as the empty-list message, and a list of 56-high rows whose highlighted row stays in the
// middle wherever the list allows. It has no keys of its own: the player's keys move the highlight
// and choose; a click on a row chooses it at once. Presses on the panel stay in it.
Rectangle {
    id: menu
    objectName: "trackMenu"

    property Item overlay: null

    readonly property real panelWidth: Math.min(overlay.width * 0.5, 380)
    readonly property int rows: overlay.trackRows
    readonly property bool audio: overlay.menuIsAudio
    // The subtitle list always starts with "Off": one row is an empty list.
    readonly property bool empty: audio ? rows === 0 : rows <= 1
    readonly property string hint: !empty ? "Up / Down choose, OK select, Back close"
                                 : audio ? "No audio tracks listed for this video" : "No subtitles for this video"
    readonly property alias list: list

    x: overlay.width - panelWidth
    width: panelWidth
    color: "#E807080C"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = false }
    }

    Text {
        id: heading
        objectName: "menuHeading"
        x: 24
        y: 24
        width: menu.width - 48
        text: menu.audio ? "Audio" : "Subtitles"
        font.pixelSize: 20
        font.weight: 800
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: hintText
        objectName: "menuHint"
        x: 24
        y: heading.y + heading.height + 14
        width: menu.width - 48
        text: menu.hint
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "menuList"
        x: 24
        y: hintText.y + hintText.height + 14
        width: menu.width - 48
        height: Math.max(menu.height - 130, 0)
        clip: true
        interactive: true
        boundsBehavior: Flickable.StopAtBounds
        model: menu.overlay.tracks
        // Where the highlight puts the list; a drag moves it until the highlight moves again.
        readonly property real offset: PlayerKeys.listOffset(height, menu.rows, menu.overlay.menuHighlight)
        function place() { contentY = originY - offset }
        onOffsetChanged: place()
        Connections {
            target: menu.overlay
            function onMenuHighlightChanged() { list.place() }
        }
        Component.onCompleted: place()

        delegate: Rectangle {
            id: row
            objectName: "trackRow" + index
            required property int index
            required property var model
            readonly property string label: row.model.label !== undefined ? String(row.model.label)
                                          : row.model.modelData ? String(row.model.modelData.label) : ""
            readonly property bool current: row.model.selected !== undefined ? !!row.model.selected
                                          : row.model.modelData ? !!row.model.modelData.selected : false
            readonly property bool highlighted: index === menu.overlay.menuHighlight

            width: ListView.view.width
            height: 56
            radius: 10
            border.color: Theme.accent
            border.width: highlighted ? 2 : 0
            color: highlighted ? Brushes.withAlpha(Theme.accent, 0.28)
                 : rowTouch.containsMouse ? "#14FFFFFF" : "#00000000"
            Accessible.role: Accessible.Button
            Accessible.name: label
            Accessible.onPressAction: menu.overlay.selectTrack(index)

            MouseArea {
                id: rowTouch
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    FocusState.keyboardActive = false
                    menu.overlay.selectTrack(row.index)
                }
            }

            Text {
                objectName: "check"
                x: 12
                width: 24
                height: 56
                verticalAlignment: Text.AlignVCenter
                text: row.current ? "✓" : ""
                font.weight: 800
                font.pixelSize: 16
                color: Brushes.brighten(Theme.accent, 0.45)
            }
            Text {
                objectName: "label"
                x: 48
                width: row.width - 60
                height: 56
                verticalAlignment: Text.AlignVCenter
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: row.current ? 750 : 550
                color: Theme.text
            }
        }
    }
}
