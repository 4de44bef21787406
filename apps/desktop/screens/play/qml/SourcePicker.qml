import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Nortavine

// The source picker: the full-window overlay where the user chooses how to play a title (a
// listed source, a download, a pasted link or a local file).
//
// A panel in the middle of a dimmed window: the header ("CHOOSE A SOURCE", the title, the count
// line, Close), the notice line, the loading strip, the list of sources (or the empty state), a
// divider and the action row (the link field, "Play link", "Open file…").
//
// Keys move a cursor over the cells: rows 0 … n − 1 are the sources (column 1 their Download
// button while downloads are offered, except on a finished download's row, which has none), row n
// the action row. The cell under the cursor takes the
// keyboard focus while keys are in use (FocusState.keyboardActive), but never while the
// on-screen keyboard is open over the picker or the link field is being typed into: a row that
// arrives then leaves the focus where it is. Return and Space belong to the focused cell; the
// keys the picker has no use for go on to the window. The rules are PickerKeys'.
//
// The pointer acts on the elements directly: a row plays, a Download button downloads, the link
// field takes typing, the backdrop closes, the rest of the panel swallows the click.
//
// While the file chooser of "Open file…" covers it (`covered`), no cell takes the focus and the
// picker does not take the keys back; once the chooser is gone, they come back to the cell under
// the cursor.
Item {
    id: sourcePicker
    property string title: ""
    property bool loading: false
    property string message: ""
    property var rows: null
    property bool canDownload: false
    property bool covered: false

    signal close()
    signal playRow(int row)
    signal download(int row)
    signal playLink(string link)
    signal openFile()

    // ---- the cursor and the link field's request (fresh with every picker)
    property int focusRow: 0
    property int focusColumn: 0
    property int linkRequestId: -1

    // Read from the model itself: the list learns of new rows only when it lays itself out.
    readonly property int rowCount: {
        if (!rows) return 0
        if (typeof rows.count === "number") return rows.count
        return typeof rows.length === "number" ? rows.length : 0
    }
    // Which rows have a Download button: one flag per row, from the rows' own `downloadable`.
    readonly property var downloadRows: {
        const flags = []
        if (!canDownload) return flags
        for (let i = 0; i < rowCount; ++i) {
            const entry = typeof rows.get === "function" ? rows.get(i) : rows[i]
            flags.push(!entry || entry.downloadable !== false)
        }
        return flags
    }
    function rowCanDownload(row) { return row >= 0 && row < downloadRows.length && downloadRows[row] }
    readonly property bool linkTyping: linkField.typing
    readonly property string linkText: linkField.text
    // Keys are in use here: not while the file chooser covers the picker.
    readonly property bool keysInUse: FocusState.keyboardActive && !covered
    // The cell that takes the keyboard focus now: {cell, row}; cell "" for none.
    readonly property var focusTarget: PickerKeys.focusCell(focusRow, focusColumn, rowCount, downloadRows,
                                                            keysInUse, TextEntry.open, linkTyping)
    readonly property string focusKey: focusTarget.cell === "" ? "" : focusTarget.cell + ":" + focusTarget.row

    // ---- geometry: a panel of at most 820 × 720 with at least 24 of backdrop around it
    readonly property real panelWidth: Math.min(width - 48, 820)
    readonly property real panelHeight: Math.min(height - 48, 720)
    readonly property real innerWidth: panelWidth - 64
    readonly property real listWidth: Math.max(innerWidth, 50)
    // Room above the first row and below the last for the focus ring.
    readonly property real ringRoom: 4

    readonly property alias panel: panel
    readonly property alias keyScope: keyScope
    readonly property alias list: list
    readonly property alias linkField: linkField
    readonly property alias playLinkButton: playLinkButton
    readonly property alias openFileButton: openFileButton

    // Run by the root right after the slot made the picker: the keys go into the picker, then to
    // the cell under the cursor. Over an open on-screen keyboard the picker takes nothing.
    function start() {
        if (TextEntry.open) return
        keyScope.forceActiveFocus()
        applyFocusTarget()
    }

    // The cell under the cursor takes the keyboard focus (a row the list has not made yet is
    // made first; it takes the focus itself as it is made).
    function applyFocusTarget() {
        const target = focusTarget
        switch (target.cell) {
        case "source":
        case "download": {
            const row = list.itemAtIndex(target.row)
            if (row) {
                row.takeFocus(target.cell)
                break
            }
            list.positionViewAtIndex(target.row, ListView.Contain)
            const made = list.itemAtIndex(target.row)
            if (!made) break
            made.takeFocus(target.cell)
            // A row made just now took the focus before the list had placed it: scroll again
            // from where it stands now.
            bringIntoView(made.mapToItem(null, 0, 0).y, made.height)
            break
        }
        case "link-field": linkField.focusNavigation(); break
        case "play-link": playLinkButton.takeFocus(); break
        case "open-file": openFileButton.takeFocus(); break
        }
    }
    onFocusKeyChanged: if (focusKey !== "") applyFocusTarget()

    // The keyboard focus on the link field (not in typing): the cursor goes there too, so the
    // next arrow moves on from where the focus is.
    function focusLinkField() {
        focusRow = rowCount
        focusColumn = 0
        linkField.focusNavigation()
    }

    // A cell that gained the keyboard focus notes its rectangle; while keys are in use it is
    // shown, and the list scrolls to it.
    function noteFocus(item, w, h) {
        const at = item.mapToItem(null, 0, 0)
        if (FocusState.keyboardActive) {
            FocusState.reportFocusRect(at.x, at.y, w, h)
            return
        }
        FocusState.focusX = at.x
        FocusState.focusY = at.y
        FocusState.focusWidth = w
        FocusState.focusHeight = h
        FocusState.focusSerial = Math.min(FocusState.focusSerial + 1, 2147483647)
    }

    // Modal for the keys: an element beneath that takes the keyboard focus while the picker is up
    // (the page's named element does as keys come into use) gives it back on the next turn of
    // the event loop. What is drawn above the picker keeps it: the on-screen keyboard, the phone
    // panel, a dialog in the window's overlay.
    function takeKeysBack() {
        if (keyScope.activeFocus || TextEntry.open || PhoneInput.shown || covered) return
        if (!Window.window || !Window.window.active) return
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === Overlay.overlay) return
        keyScope.forceActiveFocus()
        applyFocusTarget()
    }
    Timer {
        id: keepKeys
        interval: 0
        onTriggered: sourcePicker.takeKeysBack()
    }

    // A pointer click: focus highlights off everywhere.
    function pointerUsed() { FocusState.keyboardActive = false }

    // The on-screen keyboard opened for the link field.
    function openLinkKeyboard() {
        linkRequestId = TextEntry.openTextEntry(linkField.text, "Video link", false)
    }

    onLoadingChanged: {
        if (!loading && rowCount === 0 && keysInUse && PickerKeys.focusFree(keysInUse, TextEntry.open, linkTyping))
            focusLinkField()
    }
    // The chooser gone, the keys come back to the picker.
    onCoveredChanged: if (!covered) keepKeys.restart()

    Connections {
        target: TextEntry
        // The keyboard gone, the keys come back to the picker unless a cell took them already.
        function onOpenChanged() { if (!TextEntry.open) keepKeys.restart() }
        function onClosedCountChanged() {
            const answer = PickerKeys.linkAnswer(sourcePicker.linkRequestId, TextEntry.requestId, TextEntry.accepted)
            if (answer === "ignore") return
            sourcePicker.linkRequestId = -1
            sourcePicker.focusLinkField()
            if (answer === "play") {
                linkField.text = TextEntry.text
                sourcePicker.playLink(linkField.text)
            }
        }
    }

    // The list scrolls a rectangle (window coordinates) into view, with room for its focus ring.
    function bringIntoView(y, h) {
        const top = list.mapToItem(null, 0, 0).y + ringRoom
        const start = list.originY - ringRoom
        const offset = start - list.contentY
        const next = PickerKeys.scrollOffset(offset, y, h, top, list.height - 2 * ringRoom, list.contentHeight)
        if (next !== offset) list.contentY = start - next
    }

    // The list brings each shown focus rectangle of the picker's cells into view.
    Connections {
        target: FocusState
        function onShownSerialChanged() {
            if (keyScope.activeFocus) sourcePicker.bringIntoView(FocusState.shownY, FocusState.shownHeight)
        }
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
        onClicked: (mouse) => { if (mouse.button === Qt.LeftButton) sourcePicker.close() }
    }

    FocusScope {
        id: keyScope
        objectName: "pickerKeyScope"
        anchors.fill: parent
        focus: true
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()

        Keys.onPressed: (event) => {
            const result = PickerKeys.pressed(event.key, event.modifiers, sourcePicker.focusRow, sourcePicker.focusColumn,
                                              sourcePicker.rowCount, sourcePicker.downloadRows)
            event.accepted = result.accepted
            if (!result.accepted) return
            if (result.close) {
                sourcePicker.close()
                return
            }
            const moved = result.row !== sourcePicker.focusRow || result.column !== sourcePicker.focusColumn
            const arrow = event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Left
                          || event.key === Qt.Key_Right
            // Arrows bring the focus highlight back after the pointer was used.
            if (arrow) FocusState.keyboardActive = true
            sourcePicker.focusRow = result.row
            sourcePicker.focusColumn = result.column
            if (result.focusLinkField) {
                FocusState.keyboardActive = true
                if (PickerKeys.focusFree(true, TextEntry.open, sourcePicker.linkTyping)) linkField.focusNavigation()
            } else if (arrow && !moved) {
                // A move against an edge: the current cell (again) holds the focus.
                sourcePicker.applyFocusTarget()
            }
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
            x: (sourcePicker.width - sourcePicker.panelWidth) / 2
            y: (sourcePicker.height - sourcePicker.panelHeight) / 2
            width: sourcePicker.panelWidth
            height: sourcePicker.panelHeight

            // Clicks on the panel stay in it.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            // The background.
            BrushFill {
                anchors.fill: parent
                radius: 26
                brush: Brushes.pickerPanel
            }
            // The glow: a 520 × 360 radial brush at (−120, −160), drawn only where it overlaps
            // the panel, whose top-left corner stays round.
            Shape {
                id: glow
                objectName: "glow"
                readonly property real glowRight: Math.min(400, panel.width)
                readonly property real glowBottom: Math.min(200, panel.height)
                readonly property var circle: Brushes.radialCircle(520, 360)
                readonly property var stops: Brushes.pickerGlow.stops
                anchors.fill: parent
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.samples: 4
                ShapePath {
                    strokeWidth: -1
                    strokeColor: "#00000000"
                    fillColor: "#FF000000"
                    fillGradient: RadialGradient {
                        centerX: -120 + glow.circle.centerX
                        centerY: -160 + glow.circle.centerY
                        centerRadius: glow.circle.radius
                        focalX: centerX
                        focalY: centerY
                        focalRadius: 0
                        GradientStop { position: glow.stops[0].position; color: glow.stops[0].color }
                        GradientStop { position: glow.stops[1].position; color: glow.stops[1].color }
                    }
                    startX: 26
                    startY: 0
                    PathLine { x: glow.glowRight; y: 0 }
                    PathLine { x: glow.glowRight; y: glow.glowBottom }
                    PathLine { x: 0; y: glow.glowBottom }
                    PathLine { x: 0; y: 26 }
                    PathArc { x: 26; y: 0; radiusX: 26; radiusY: 26 }
                }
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
                width: sourcePicker.innerWidth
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
                            text: "CHOOSE A SOURCE"
                            font.pixelSize: 12
                            font.weight: 800
                            font.letterSpacing: 2
                            color: Theme.brighten(Theme.accent, 0.45)
                            clip: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "titleLine"
                            Layout.fillWidth: true
                            text: sourcePicker.title
                            textFormat: Text.PlainText
                            font.pixelSize: 26
                            font.weight: 800
                            font.letterSpacing: -0.5
                            color: Theme.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: sourcePicker.title
                        }
                        Text {
                            objectName: "countLine"
                            Layout.fillWidth: true
                            text: PickerKeys.countLine(sourcePicker.loading, sourcePicker.rowCount)
                            font.pixelSize: 14
                            color: Theme.textMuted
                            clip: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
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
                        Accessible.onPressAction: sourcePicker.close()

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
                            onClicked: sourcePicker.close()
                        }
                    }
                }

                Loader {
                    objectName: "noticeSlot"
                    active: sourcePicker.message !== ""
                    visible: active
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    sourceComponent: Rectangle {
                        objectName: "notice"
                        implicitHeight: noticeText.implicitHeight + 20
                        radius: 12
                        color: Brushes.withAlpha(Theme.accent, 0.12)
                        border.width: 1
                        border.color: Brushes.withAlpha(Theme.accent, 0.3)
                        Text {
                            id: noticeText
                            objectName: "noticeText"
                            x: 14
                            y: 10
                            width: sourcePicker.innerWidth - 28
                            text: sourcePicker.message
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: Brushes.withAlpha(Theme.text, 0.85)
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: sourcePicker.message
                        }
                    }
                }

                Loader {
                    objectName: "loadingSlot"
                    active: sourcePicker.loading
                    visible: active
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    sourceComponent: SourcePickerSpinner {}
                }

                Item {
                    id: listArea
                    objectName: "listArea"
                    Layout.fillWidth: true
                    Layout.minimumWidth: sourcePicker.listWidth
                    Layout.fillHeight: true
                    Layout.minimumHeight: 50

                    ListView {
                        id: list
                        objectName: "sourceList"
                        anchors.fill: parent
                        clip: true
                        model: sourcePicker.rows
                        spacing: 10
                        topMargin: sourcePicker.ringRoom
                        bottomMargin: sourcePicker.ringRoom
                        keyNavigationEnabled: false
                        // No current item: a list gives the keyboard focus to its current row
                        // as it makes it, which took it from the row's own focus scope (the
                        // cell under the cursor) and left the row without its ring and Return.
                        // The cursor alone decides where the focus is.
                        currentIndex: -1
                        boundsBehavior: Flickable.StopAtBounds
                        cacheBuffer: 200
                        delegate: SourceRow {
                            required property int index
                            required property var model
                            picker: sourcePicker
                            rowIndex: index
                            entry: model.modelData !== undefined && model.modelData !== null
                                   && typeof model.modelData === "object" ? model.modelData : model
                            x: 3
                            width: sourcePicker.listWidth - 6
                        }
                    }

                    Text {
                        objectName: "emptyState"
                        visible: !sourcePicker.loading && sourcePicker.rowCount === 0
                        x: 3
                        y: sourcePicker.ringRoom
                        width: sourcePicker.listWidth - 6
                        text: "No sources found. Paste a link or open a file below."
                        font.pixelSize: 16
                        color: Theme.textMuted
                        horizontalAlignment: Text.AlignHCenter
                        clip: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Rectangle {
                    objectName: "divider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: "#14FFFFFF"
                }

                RowLayout {
                    id: actionRow
                    objectName: "actionRow"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 42
                    spacing: 10

                    SourcePickerLinkField {
                        id: linkField
                        objectName: "linkField"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 160
                        Layout.preferredHeight: 42
                        picker: sourcePicker
                        onSubmitted: sourcePicker.playLink(text)
                    }
                    SourcePickerButton {
                        id: playLinkButton
                        objectName: "playLinkButton"
                        label: "Play link"
                        picker: sourcePicker
                        onActivated: sourcePicker.playLink(linkField.text)
                    }
                    SourcePickerButton {
                        id: openFileButton
                        objectName: "openFileButton"
                        label: "Open file…"
                        picker: sourcePicker
                        onActivated: sourcePicker.openFile()
                    }
                }
            }
        }

        ScrollBar {
            id: scrollBar
            objectName: "scrollBar"
            // Beside the list, in the panel's margin, so it never covers a row.
            parent: keyScope
            x: panel.x + 32 + sourcePicker.listWidth + 8
            y: panel.y + listArea.y + column.y
            width: 8
            height: listArea.height
            orientation: Qt.Vertical
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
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
