import QtQuick
import QtQuick.Layouts
import Nortavine

// A pill on a source row's meta line: the features (tinted with the accent) or the size (a white
// film). As wide as its label + 16; only when the line has not even that much room does the label
// end in "…" rather than run past the row.
Rectangle {
    id: chip

    property string label: ""
    property bool tinted: false
    // The width of the line the chip sits on.
    property real room: 0

    readonly property real naturalWidth: text.implicitWidth + 16
    readonly property real chipWidth: room > 0 ? Math.min(naturalWidth, room) : naturalWidth

    Layout.preferredWidth: chipWidth
    Layout.minimumWidth: chipWidth
    Layout.maximumWidth: chipWidth
    Layout.preferredHeight: 24
    Layout.alignment: Qt.AlignVCenter
    implicitWidth: chipWidth
    implicitHeight: 24
    radius: 12
    color: tinted ? Brushes.withAlpha(Theme.accent, 0.18) : "#14FFFFFF"
    border.width: tinted ? 1 : 0
    border.color: Brushes.withAlpha(Theme.accent, 0.4)

    Text {
        id: text
        objectName: "chipLabel"
        x: 8
        width: chip.width - 16
        height: chip.height
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 700
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: chip.label
    }
}
