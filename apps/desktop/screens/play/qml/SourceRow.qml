import QtQuick
import QtQuick.Layouts
import Nortavine

// One source of the picker's list: the quality box (the resolution, or a play icon), the name
// with "BEST MATCH" before it for the source Play would choose, the detail line, the meta line
// (features chip, size chip, where the file comes from) and, while downloads are offered, a
// Download button at the right end (none on a finished download's row). A click, Return or
// Space plays the source.
//
// The row follows the picker's cursor: while it is the cell that takes the focus (column 0) it
// takes the keyboard focus, also when it is made later by the list; its Download button does
// the same for column 1. Keys other than Return and Space go on to the picker.
Item {
    id: row

    property Item picker: null
    property int rowIndex: 0
    // The SourceRowData record: name, summary, gearText, resolution, size, features, bestMatch.
    property var entry: null

    readonly property string name: entry && entry.name !== undefined ? String(entry.name) : ""
    readonly property string summary: entry && entry.summary !== undefined ? String(entry.summary) : ""
    readonly property string gearText: entry && entry.gearText !== undefined ? String(entry.gearText) : ""
    readonly property string resolution: entry && entry.resolution !== undefined ? String(entry.resolution) : ""
    readonly property string size: entry && entry.size !== undefined ? String(entry.size) : ""
    readonly property string features: entry && entry.features !== undefined ? String(entry.features) : ""
    readonly property bool bestMatch: !!entry && entry.bestMatch === true

    readonly property bool isCurrent: !!picker && picker.focusTarget.cell === "source" && picker.focusTarget.row === rowIndex
    readonly property bool downloadCurrent: !!picker && picker.focusTarget.cell === "download"
                                            && picker.focusTarget.row === rowIndex
    readonly property bool focused: focusScope.activeFocus
    // A pointer resting over a row while keys are in use does not light it: only the focused row
    // stands out then.
    readonly property bool highlighted: (touch.containsMouse && !FocusState.keyboardActive) || focused
    readonly property bool ringShown: focused && FocusState.keyboardActive
    readonly property alias downloadButton: downloadSlot.item

    implicitHeight: 28 + Math.max(48, info.implicitHeight, downloadSlot.active ? 34 : 0)
    height: implicitHeight

    // The row or its Download button takes the keyboard focus.
    function takeFocus(cell) {
        if (cell === "download") {
            if (downloadSlot.item) downloadSlot.item.takeFocus()
        } else {
            focusScope.forceActiveFocus()
        }
    }
    onIsCurrentChanged: if (isCurrent) takeFocus("source")
    onDownloadCurrentChanged: if (downloadCurrent) takeFocus("download")
    Component.onCompleted: {
        if (isCurrent) takeFocus("source")
        else if (downloadCurrent) takeFocus("download")
    }

    function play() {
        if (picker) picker.playRow(rowIndex)
    }

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        radius: 18
        color: row.highlighted ? "#1CFFFFFF" : "#0AFFFFFF"
        border.width: row.focused ? 2 : 1
        border.color: row.focused ? Theme.accent : "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: row.name + (row.resolution !== "" ? ", " + row.resolution : "")
                         + (row.size !== "" ? ", " + row.size : "")
        Accessible.onPressAction: row.play()
    }

    // The focus ring, 3 outside the row.
    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: row.width + 6
        height: row.height + 6
        radius: 21
        color: "#00000000"
        border.width: row.ringShown ? 2 : 0
        border.color: Theme.text
        visible: row.ringShown
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (row.picker) row.picker.pointerUsed()
            row.play()
        }
    }

    FocusScope {
        id: focusScope
        objectName: "rowFocus"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                row.play()
                return
            }
            event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && row.picker) row.picker.noteFocus(row, row.width, row.height)
    }

    RowLayout {
        x: 16
        y: 14
        width: row.width - 30
        height: row.height - 28
        spacing: 16

        // The quality box: gold for 4K, the accent for 1080p, neutral otherwise.
        Item {
            Layout.preferredWidth: 66
            Layout.minimumWidth: 66
            Layout.maximumWidth: 66
            Layout.fillHeight: true
            Layout.minimumHeight: 48

            BrushFill {
                id: qualityBox
                objectName: "qualityBox"
                y: Math.max(parent.height - 48, 0) / 2
                width: 66
                height: 48
                radius: 12
                brush: row.resolution === "1080p" ? Brushes.accentBadge(Theme.accent)
                                                  : Brushes.pickerBadge(row.resolution === "4K")

                Text {
                    objectName: "qualityLabel"
                    visible: row.resolution !== ""
                    x: (66 - width) / 2
                    y: (48 - height) / 2
                    text: row.resolution
                    textFormat: Text.PlainText
                    font.pixelSize: row.resolution === "4K" ? 20 : 15
                    font.weight: 900
                    color: row.resolution === "4K" ? "#FF1A1405" : "#FFFFFFFF"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.resolution
                }
                IconGlyph {
                    objectName: "playIcon"
                    visible: row.resolution === ""
                    x: 24
                    y: 15
                    name: "play"
                    size: 18
                    color: "#FFFFFFFF"
                }
            }
        }

        ColumnLayout {
            id: info
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 5

            RowLayout {
                objectName: "nameLine"
                Layout.fillWidth: true
                spacing: 10

                Rectangle {
                    objectName: "bestMatch"
                    visible: row.bestMatch
                    Layout.preferredWidth: badgeLabel.implicitWidth + 14
                    Layout.minimumWidth: badgeLabel.implicitWidth + 14
                    Layout.preferredHeight: 20
                    Layout.alignment: Qt.AlignVCenter
                    radius: 10
                    color: "#FF48D597"
                    Text {
                        id: badgeLabel
                        x: (parent.width - width) / 2
                        y: (20 - height) / 2
                        text: "BEST MATCH"
                        font.pixelSize: 11
                        font.weight: 900
                        font.letterSpacing: 0.8
                        color: "#FF06140D"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Text {
                    objectName: "name"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 20
                    text: row.name
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    font.weight: 700
                    color: Theme.text
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.name
                }
            }

            Text {
                objectName: "detail"
                visible: row.summary !== ""
                Layout.fillWidth: true
                text: row.summary
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: row.summary
            }

            RowLayout {
                id: metaLine
                objectName: "metaLine"
                visible: row.features !== "" || row.size !== "" || row.gearText !== ""
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 8

                SourceRowChip {
                    objectName: "featuresChip"
                    visible: row.features !== ""
                    label: row.features
                    tinted: true
                    room: metaLine.width
                }
                SourceRowChip {
                    objectName: "sizeChip"
                    visible: row.size !== ""
                    label: row.size
                    room: metaLine.width
                }
                Text {
                    objectName: "origin"
                    visible: row.gearText !== ""
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: row.gearText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textMuted
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.gearText
                }
                // Keeps the cells packed at the start when there is no origin.
                Item {
                    visible: row.gearText === ""
                    Layout.fillWidth: true
                }
            }
        }

        Loader {
            id: downloadSlot
            objectName: "downloadSlot"
            active: !!row.picker && row.picker.rowCanDownload(row.rowIndex)
            visible: active
            Layout.fillHeight: true
            Layout.preferredWidth: item ? item.implicitWidth : 0
            sourceComponent: SourceRowDownload {
                sourceRow: row
            }
            onLoaded: if (row.downloadCurrent) item.takeFocus()
        }
    }
}
