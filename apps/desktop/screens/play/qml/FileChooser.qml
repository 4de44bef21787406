import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nortavine

// "Open file…": the full-window chooser over the source picker, where the household walks its own
// folders to a video file with the remote, the keyboard or the game controller.
//
// A panel in the middle of a dimmed window, in the picker's look: the header ("OPEN A VIDEO
// FILE", the folder's path, Close), the list of the folder's sub-folders and video files (or the
// loading strip, or the line that says the folder is empty or can't be read), the line about
// entries left out, a divider and the hint line.
//
// One row is highlighted at all times, in the skin's accent, keys in use or not. Up and Down move
// it (held, they repeat), Page Up and Page Down a page; Return raises `choose(row)`; Escape, Back
// and Backspace raise `back()`; the keys it has no use for go on to the window. When a listing
// lands (`listed` moves) the highlight goes to `startIndex`. The rules are FileChooserKeys'.
//
// The pointer: a click on a row chooses it; on the backdrop or Close raises `close()`; anywhere
// else in the panel does nothing.
Item {
    id: fileChooser
    property string path: ""
    property var rows: null
    property int startIndex: 0
    property int listed: 0
    property bool loading: false
    property string message: ""
    property string note: ""

    signal choose(int row)
    signal back()
    signal close()

    property int highlight: 0

    // Read from the model itself: the list learns of new rows only when it lays itself out.
    readonly property int rowCount: {
        if (!rows) return 0
        if (typeof rows.count === "number") return rows.count
        return typeof rows.length === "number" ? rows.length : 0
    }
    readonly property real rowHeight: 56
    readonly property real rowSpacing: 6
    // The rows Page Up and Page Down move over.
    readonly property int pageRows: Math.max(1, Math.floor(list.height / (rowHeight + rowSpacing)))

    // ---- geometry: a panel of at most 820 × 720 with at least 24 of backdrop around it
    readonly property real panelWidth: Math.min(width - 48, 820)
    readonly property real panelHeight: Math.min(height - 48, 720)
    readonly property real innerWidth: Math.max(panelWidth - 64, 50)
    // Room above the first row and below the last for the highlight's border.
    readonly property real ringRoom: 4

    readonly property alias panel: panel
    readonly property alias keyScope: keyScope
    readonly property alias list: list

    // Run by the root right after the slot made the chooser: the keys go into it.
    function start() {
        keyScope.forceActiveFocus()
        placeHighlight()
    }

    // A listing landed: its row to start from, within the rows.
    function placeHighlight() {
        highlight = Math.max(0, Math.min(startIndex, rowCount - 1))
        showHighlight()
    }
    onListedChanged: placeHighlight()

    // The list scrolls only as far as needed to show the highlighted row.
    function showHighlight() {
        if (highlight >= 0 && highlight < rowCount) list.positionViewAtIndex(highlight, ListView.Contain)
    }
    onHighlightChanged: showHighlight()

    function chooseRow(row) {
        if (row < 0 || row >= rowCount) return
        highlight = row
        choose(row)
    }

    // A pointer click: focus highlights off everywhere (the chooser's own stays).
    function pointerUsed() { FocusState.keyboardActive = false }

    // Modal for the keys: an element beneath that takes the keyboard focus while the chooser is up
    // gives it back on the next turn of the event loop. What is drawn above it keeps it: the
    // on-screen keyboard, the phone panel, a dialog in the window's overlay.
    function takeKeysBack() {
        if (keyScope.activeFocus || TextEntry.open || PhoneInput.shown) return
        if (!Window.window || !Window.window.active) return
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === Overlay.overlay) return
        keyScope.forceActiveFocus()
    }
    Timer {
        id: keepKeys
        interval: 0
        onTriggered: fileChooser.takeKeysBack()
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#CC000000"
    }

    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: (mouse) => { if (mouse.button === Qt.LeftButton) fileChooser.close() }
    }

    FocusScope {
        id: keyScope
        objectName: "chooserKeyScope"
        anchors.fill: parent
        focus: true
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()

        Keys.onPressed: (event) => {
            const result = FileChooserKeys.pressed(event.key, event.modifiers, event.isAutoRepeat, fileChooser.highlight,
                                                   fileChooser.rowCount, fileChooser.pageRows)
            event.accepted = result.accepted
            if (!result.accepted) return
            FocusState.keyboardActive = true
            fileChooser.highlight = result.highlight
            if (result.action === "choose") fileChooser.choose(fileChooser.highlight)
            else if (result.action === "back") fileChooser.back()
        }

        SoftShadow {
            x: panel.x
            y: panel.y + 30
            width: panel.width
            height: panel.height
            radius: 26
            blur: 80
            color: "#E6000000"
        }

        Item {
            id: panel
            objectName: "panel"
            x: (fileChooser.width - fileChooser.panelWidth) / 2
            y: (fileChooser.height - fileChooser.panelHeight) / 2
            width: fileChooser.panelWidth
            height: fileChooser.panelHeight

            // Clicks on the panel stay in it.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            BrushFill {
                anchors.fill: parent
                radius: 26
                brush: Brushes.pickerPanel
            }
            Rectangle {
                anchors.fill: parent
                radius: 26
                color: "#00000000"
                border.width: 1
                border.color: "#1FFFFFFF"
            }

            ColumnLayout {
                id: column
                x: 32
                y: 32
                width: fileChooser.innerWidth
                height: panel.height - 32 - 26
                spacing: 18

                RowLayout {
                    id: header
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(titleColumn.implicitHeight, 40)
                    spacing: 12

                    ColumnLayout {
                        id: titleColumn
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 6

                        Text {
                            objectName: "kicker"
                            Layout.fillWidth: true
                            text: "OPEN A VIDEO FILE"
                            font.pixelSize: 12
                            font.weight: 800
                            font.letterSpacing: 2
                            color: Theme.brighten(Theme.accent, 0.45)
                            clip: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        // The folder's path: its end is the part that tells folders apart.
                        Text {
                            objectName: "pathLine"
                            Layout.fillWidth: true
                            text: fileChooser.path
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            font.weight: 800
                            color: Theme.text
                            elide: Text.ElideLeft
                            maximumLineCount: 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: fileChooser.path
                        }
                    }

                    Rectangle {
                        id: closeButton
                        objectName: "closeButton"
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        Layout.alignment: Qt.AlignTop
                        radius: 20
                        color: closeArea.containsMouse ? "#33FFFFFF" : "#1AFFFFFF"
                        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
                        Accessible.role: Accessible.Button
                        Accessible.name: "Close"
                        Accessible.onPressAction: fileChooser.close()

                        IconGlyph {
                            x: 10.8
                            y: 10.8
                            name: "close"
                            size: 18.4
                            color: "#FFFFFFFF"
                        }
                        MouseArea {
                            id: closeArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                fileChooser.pointerUsed()
                                fileChooser.close()
                            }
                        }
                    }
                }

                Item {
                    id: listArea
                    objectName: "listArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 50

                    ListView {
                        id: list
                        objectName: "chooserList"
                        anchors.fill: parent
                        clip: true
                        model: fileChooser.rows
                        spacing: fileChooser.rowSpacing
                        topMargin: fileChooser.ringRoom
                        bottomMargin: fileChooser.ringRoom
                        keyNavigationEnabled: false
                        boundsBehavior: Flickable.StopAtBounds
                        cacheBuffer: 200
                        visible: !fileChooser.loading
                        delegate: FileChooserRow {
                            required property int index
                            required property var model
                            chooser: fileChooser
                            rowIndex: index
                            entry: model.modelData !== undefined && model.modelData !== null
                                   && typeof model.modelData === "object" ? model.modelData : model
                            width: ListView.view.width
                        }
                    }

                    Loader {
                        objectName: "loadingSlot"
                        active: fileChooser.loading
                        visible: active
                        width: listArea.width
                        y: fileChooser.ringRoom
                        sourceComponent: SourcePickerSpinner {}
                    }

                    Text {
                        objectName: "messageLine"
                        visible: !fileChooser.loading && fileChooser.message !== ""
                        y: fileChooser.ringRoom
                        width: listArea.width
                        text: fileChooser.message
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        color: Theme.textMuted
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Text {
                    objectName: "noteLine"
                    visible: fileChooser.note !== ""
                    Layout.fillWidth: true
                    text: fileChooser.note
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.textMuted
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Rectangle {
                    objectName: "divider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: "#14FFFFFF"
                }

                Text {
                    objectName: "hintLine"
                    Layout.fillWidth: true
                    text: "Up / Down choose · OK opens a folder or plays a file · Back goes up a folder"
                    font.pixelSize: 14
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        ScrollBar {
            id: scrollBar
            objectName: "scrollBar"
            // Beside the list, in the panel's margin, so it never covers a row.
            parent: keyScope
            x: panel.x + 32 + fileChooser.innerWidth + 8
            y: panel.y + listArea.y + column.y
            width: 8
            height: listArea.height
            orientation: Qt.Vertical
            policy: list.visible && list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            size: list.visibleArea.heightRatio
            position: list.visibleArea.yPosition
            active: true
            onPositionChanged: if (pressed) list.contentY = position * list.contentHeight + list.originY
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: "#40FFFFFF"
            }
        }
    }
}
