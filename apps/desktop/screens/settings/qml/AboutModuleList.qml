import QtQuick
import Nortavine

// The installed modules of the About page: "INSTALLED MODULES", a card with one row per line the
// application composed (name, version and whether it runs, or why it failed: shown as given, as
// plain text, wrapping), and the note under it, 10 apart. It sends nothing, yet each row is a
// focus stop (ringed under keys, its rectangle reported), so that keys reach every row and the
// page scrolls to it; the last row's rectangle takes in the note, so that it shows whole too.
Column {
    id: list

    property var lines: []

    readonly property alias headingText: headingText
    readonly property alias moduleCard: moduleCard
    readonly property alias noteText: noteText
    readonly property alias rowRepeater: rowRepeater
    function rowAt(i) { return rowRepeater.itemAt(i) }
    // The row with the keys; null when none has them.
    property Item focusedRow: null

    spacing: 10

    Text {
        id: headingText
        objectName: "modulesHeading"
        width: list.width
        text: AppearancePageRules.modulesHeading
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: moduleCard
        objectName: "moduleCard"
        width: list.width
        height: rows.implicitHeight
        radius: 18
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"

        // The ring of the row with the keys, while keys are in use.
        Rectangle {
            objectName: "moduleRing"
            readonly property Item row: list.focusedRow
            visible: !!row && FocusState.keyboardActive
            x: 4
            y: row ? rows.y + row.y + 2 : 0
            width: moduleCard.width - 8
            height: row ? row.height - 4 : 0
            radius: 12
            color: "transparent"
            border.color: Theme.text
            border.width: 2
        }

        Column {
            id: rows
            width: moduleCard.width
            topPadding: 6
            bottomPadding: 6

            Repeater {
                id: rowRepeater
                model: list.lines
                delegate: SettingsListRow {
                    id: moduleRow
                    required property int index
                    required property var modelData
                    width: moduleCard.width
                    detail: String(modelData)
                    showDivider: AppearancePageRules.moduleRowDivider(index)
                    minHeight: 48
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: detail
                    onActiveFocusChanged: {
                        if (!activeFocus) {
                            if (list.focusedRow === moduleRow) list.focusedRow = null
                            return
                        }
                        list.focusedRow = moduleRow
                        const shown = height + (index === rowRepeater.count - 1
                                                ? rows.bottomPadding + list.spacing + noteText.height : 0)
                        Shared.writeFocusRect(moduleRow, width, shown)
                        if (FocusState.keyboardActive) {
                            const p = moduleRow.mapToItem(null, 0, 0)
                            FocusState.reportFocusRect(p.x, p.y, width, shown)
                        }
                    }
                }
            }
        }
    }

    Text {
        id: noteText
        objectName: "modulesNote"
        width: list.width
        text: AppearancePageRules.modulesNote
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
