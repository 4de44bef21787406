import QtQuick
import Nortavine

// The add-on sync block of the add-ons page: "ADD-ON SYNC", a card holding the link form while
// nothing is linked or the linked panel while an account is, and under the card, while nothing is
// linked, the privacy note. Linking or unlinking makes the card's content afresh (a new form
// starts empty); the heading stays. When the focused control goes with it, the block gives the
// keys to the first control of what replaced it (`recoverFocus`).
FocusScope {
    id: block

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    readonly property bool linked: !!(settingsState && settingsState.addonSyncLinked)
    readonly property string serviceName: settingsState && settingsState.addonSyncName !== undefined
                                          && settingsState.addonSyncName !== null
                                          ? String(settingsState.addonSyncName) : ""
    readonly property string privacyNote: AddonsPageRules.privacyNote(linked, serviceName)
    readonly property alias heading: heading
    readonly property alias card: card
    readonly property alias note: note
    // The card's content: the link form or the linked panel.
    readonly property Item linkForm: content.item && !linked ? content.item : null
    readonly property Item linkedPanel: content.item && linked ? content.item : null

    implicitHeight: column.implicitHeight

    function focusFirst() { return content.item ? content.item.focusFirst() : false }
    // From the block above (or below): the e-mail field, or "Sync add-ons now", never "Unlink".
    function enterFrom(below) { return focusFirst() }
    function recoverFocus() { return focusFirst() }

    Column {
        id: column
        width: block.width
        spacing: 10

        Text {
            id: heading
            objectName: "syncHeading"
            width: parent.width
            text: AddonsPageRules.syncHeading
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            color: Theme.textMuted
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            id: card
            objectName: "syncCard"
            width: parent.width
            height: (content.item ? content.item.implicitHeight : 0) + 12
            radius: 18
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"

            Loader {
                id: content
                objectName: "syncContent"
                y: 6
                width: card.width
                height: item ? item.implicitHeight : 0
                sourceComponent: block.linked ? linkedComponent : formComponent
            }
        }

        Text {
            id: note
            objectName: "privacyNote"
            visible: block.privacyNote !== ""
            width: parent.width
            text: block.privacyNote
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Component {
        id: formComponent
        AddonSyncLinkForm { frame: block.frame }
    }
    Component {
        id: linkedComponent
        AddonSyncLinkedPanel { frame: block.frame }
    }
}
