import QtQuick
import Nortavine

// The Edit User section while nobody is signed in: one card, the kit's list row saying where to
// sign in (no divider, nothing trailing), 12 taller than the row. Nothing on it takes the focus
// or acts; its two texts are read out by assistive technology.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property real sectionWidth: Math.min(width, 900)

    implicitHeight: card.height

    Rectangle {
        id: card
        objectName: "card"
        width: page.sectionWidth
        height: row.height + 12
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18

        SettingsListRow {
            id: row
            objectName: "row"
            y: 6
            width: card.width
            title: EditUserRules.signedOutTitle
            detail: EditUserRules.signedOutDescription
            showDivider: false
        }
    }
}
