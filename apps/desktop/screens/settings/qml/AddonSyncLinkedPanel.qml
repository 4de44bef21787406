import QtQuick
import Nortavine

// The add-on sync card while an account is linked: "Linked" and the status line (plain text, only
// while there is one) above "Sync add-ons now" (primary) and "Unlink" (secondary). While a link or
// sync runs the sync button reads "Syncing…" and both are dimmed and act on nothing, yet keep the
// focus. The panel starts no work: it raises the frame's `syncAddonsNow()` and `unlinkAddonSync()`.
// Down never reaches "Unlink" from beside it.
Item {
    id: panel

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    readonly property bool busy: !!(settingsState && settingsState.addonSyncBusy)
    readonly property string statusText: settingsState && settingsState.addonSyncStatus !== undefined
                                         && settingsState.addonSyncStatus !== null
                                         ? String(settingsState.addonSyncStatus) : ""
    readonly property alias linkedTitle: linkedTitle
    readonly property alias statusLine: statusLine
    readonly property alias syncButton: syncButton
    readonly property alias unlinkButton: unlinkButton

    implicitHeight: 16 + status.height + 12 + buttons.height + 16

    function focusFirst() {
        syncButton.forceActiveFocus()
        return true
    }

    // The arrows between the two buttons: Left and Right to the one before or after, Up and Down
    // to the one on the line above or below (they wrap on a narrow page). Down on the panel's last
    // line is taken and does nothing: the panel ends the page, and a step by place from there
    // lands sideways, on "Unlink". Any other key, and Up with nothing above, travel on.
    Keys.onPressed: event => {
        const order = [syncButton, unlinkButton]
        const at = order.findIndex(c => c.hasFocus)
        if (at < 0) return
        const here = order[at].y
        let next = -1
        if (event.key === Qt.Key_Right) next = at + 1 < order.length ? at + 1 : -1
        else if (event.key === Qt.Key_Left) next = at - 1
        else if (event.key === Qt.Key_Down) {
            next = order.findIndex((c, i) => i > at && c.y > here)
            if (next < 0) {
                event.accepted = true
                return
            }
        } else if (event.key === Qt.Key_Up) {
            for (let i = at - 1; i >= 0; --i)
                if (order[i].y < here) { next = i; break }
        } else return
        if (next < 0) return
        FocusState.keyboardActive = true
        order[next].forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }

    Column {
        id: status
        x: 20
        y: 16
        width: Math.max(panel.width - 40, 0)
        spacing: 3

        Text {
            id: linkedTitle
            objectName: "linkedTitle"
            width: parent.width
            text: AddonsPageRules.linkedTitle
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: statusLine
            objectName: "statusLine"
            visible: panel.statusText !== ""
            width: parent.width
            text: panel.statusText
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Flow {
        id: buttons
        x: 20
        y: status.y + status.height + 12
        width: Math.max(panel.width - 40, 0)
        spacing: 8

        AddonSyncButton {
            id: syncButton
            objectName: "syncButton"
            kind: "primary"
            label: AddonsPageRules.syncLabel(panel.busy)
            busy: panel.busy
            onTriggered: if (panel.frame) panel.frame.syncAddonsNow()
        }
        AddonSyncButton {
            id: unlinkButton
            objectName: "unlinkButton"
            readonly property string focusAction: "unlink"
            kind: "secondary"
            label: AddonsPageRules.unlinkLabel
            busy: panel.busy
            onTriggered: if (panel.frame) panel.frame.unlinkAddonSync()
        }
    }
}
