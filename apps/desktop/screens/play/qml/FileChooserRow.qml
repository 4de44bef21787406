import QtQuick
import Nortavine

// One row of the file chooser: an icon (a chevron for a folder, a play sign for a video file) and
// the entry's name, cut in the middle when it is too long so the extension stays in view. The
// highlighted row wears the skin's accent whether or not keys are in use, so the highlight is
// always visible. A click chooses the row. The keys belong to the chooser.
Item {
    id: row

    property Item chooser: null
    property int rowIndex: 0
    // The row's record: name, folder.
    property var entry: null

    readonly property string name: entry && entry.name !== undefined ? String(entry.name) : ""
    readonly property bool folder: !!entry && entry.folder === true
    readonly property bool highlighted: !!chooser && chooser.highlight === rowIndex

    height: chooser ? chooser.rowHeight : 56

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        radius: 14
        color: row.highlighted ? Brushes.withAlpha(Theme.accent, 0.28)
             : touch.containsMouse ? "#14FFFFFF" : "#0AFFFFFF"
        border.width: row.highlighted ? 2 : 1
        border.color: row.highlighted ? Theme.accent : "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: row.name + (row.folder ? ", folder" : "")
        Accessible.onPressAction: if (row.chooser) row.chooser.chooseRow(row.rowIndex)
    }

    Rectangle {
        objectName: "iconBox"
        x: 12
        y: (row.height - 34) / 2
        width: 34
        height: 34
        radius: 10
        color: row.folder ? "#1AFFFFFF" : Brushes.withAlpha(Theme.accent, 0.22)

        IconGlyph {
            objectName: "icon"
            x: 8
            y: 8
            size: 18
            name: row.folder ? "forward" : "play"
            color: row.folder ? Theme.text : Theme.brighten(Theme.accent, 0.45)
        }
    }

    Text {
        objectName: "name"
        x: 60
        width: Math.max(row.width - 60 - 16, 0)
        height: row.height
        verticalAlignment: Text.AlignVCenter
        text: row.name
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        font.pixelSize: 16
        font.weight: row.folder ? 700 : 550
        color: Theme.text
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (row.chooser) {
            row.chooser.pointerUsed()
            row.chooser.chooseRow(row.rowIndex)
        }
    }
}
