import QtQuick
import Nortavine

// The installed modules of the About page: "INSTALLED MODULES", a card with one row per line the
// application composed (name, version and whether it runs, or why it failed: shown as given, as
// plain text, wrapping), and the note under it, 10 apart. It takes no focus and sends nothing.
Column {
    id: list

    property var lines: []

    readonly property alias headingText: headingText
    readonly property alias moduleCard: moduleCard
    readonly property alias noteText: noteText
    readonly property alias rowRepeater: rowRepeater
    function rowAt(i) { return rowRepeater.itemAt(i) }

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

        Column {
            id: rows
            width: moduleCard.width
            topPadding: 6
            bottomPadding: 6

            Repeater {
                id: rowRepeater
                model: list.lines
                delegate: SettingsListRow {
                    required property int index
                    required property var modelData
                    width: moduleCard.width
                    detail: String(modelData)
                    showDivider: AppearancePageRules.moduleRowDivider(index)
                    minHeight: 48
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
