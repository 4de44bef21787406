import QtQuick
import Nortavine

// A piece of the account page while the settings are unlocked: "ACCOUNTS ON THIS DEVICE", a card
// with one row per account ("Delete" on each user account: `frame.deleteAccount(row)`, at once,
// but asking first on the signed-in account's row) ending in the add-user form
// (`frame.createAccount(name, "")`), and the note under the card. The rows follow the settings in
// place by name, so a rebuild that changes nothing keeps every row, its focus and the name being
// typed. When the row whose "Delete" has the focus goes, the focus moves to the name field, never
// to the "Delete" that took its place. The arrow keys walk the delete buttons, the field and "Add".
//
// The page creates it, gives it its width and the frame, and reads its implicitHeight.
Item {
    id: block

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property alias rowCount: rowRepeater.count
    readonly property alias addForm: addForm

    implicitWidth: frame ? Math.min(frame.contentWidth, 900) : 0
    implicitHeight: column.implicitHeight

    function row(index) { return rowRepeater.itemAt(index) }

    function deleteRow(index) {
        if (frame && index >= 0)
            frame.deleteAccount(index)
    }

    function addUser(name) {
        if (frame)
            frame.createAccount(name, "")
    }

    // ---- focus stops

    // The keys come into the block on the name field, never on a "Delete".
    function focusFirst() { addForm.field.focusField() }

    function within(item, ancestor) {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }

    function currentStop() {
        for (let i = 0; i < rowRepeater.count; ++i) {
            const item = rowRepeater.itemAt(i)
            if (item && item.deleteButton && item.deleteButton.activeFocus)
                return { part: "delete", row: i }
        }
        if (addForm.addButton.activeFocus)
            return { part: "add", row: -1 }
        if (within(block.Window.activeFocusItem, addForm.field))
            return { part: "field", row: -1 }
        return { part: "", row: -1 }
    }

    function focusStop(stop) {
        if (stop.part === "delete") {
            const item = rowRepeater.itemAt(stop.row)
            if (item && item.deleteButton)
                item.deleteButton.forceActiveFocus(Qt.TabFocusReason)
        } else if (stop.part === "field") {
            addForm.field.focusField()
        } else if (stop.part === "add") {
            addForm.addButton.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    Keys.onPressed: event => {
        const from = block.currentStop()
        if (from.part === "") {
            event.accepted = false
            return
        }
        const to = AccountListRules.deviceKeyTarget(event.key, accounts.masters(), from.part, from.row)
        if (to.part === "") {
            event.accepted = false
            return
        }
        FocusState.keyboardActive = true
        block.focusStop(to)
        event.accepted = true
    }

    // The row whose "Delete" had the focus before the rows changed.
    property int focusedRow: -1
    property string focusedName: ""

    AccountsOnDeviceList {
        id: accounts
        source: block.settingsState && block.settingsState.accounts ? block.settingsState.accounts : []
        onAboutToUpdate: {
            const stop = block.currentStop()
            block.focusedRow = stop.part === "delete" ? stop.row : -1
            block.focusedName = block.focusedRow >= 0 ? accounts.rows.get(block.focusedRow).name : ""
        }
        onUpdated: {
            const removed = block.focusedRow
            block.focusedRow = -1
            if (removed < 0)
                return
            for (let i = 0; i < accounts.rows.count; ++i) {
                if (accounts.rows.get(i).name === block.focusedName)
                    return // its row stayed, and with it the focus
            }
            block.focusStop(AccountListRules.focusAfterRemoval(accounts.masters(), removed))
        }
    }

    Column {
        id: column
        width: block.width
        spacing: 10

        Text {
            objectName: "heading"
            width: parent.width
            text: "ACCOUNTS ON THIS DEVICE"
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            objectName: "card"
            width: parent.width
            height: cardColumn.implicitHeight + 12
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 18

            Column {
                id: cardColumn
                y: 6
                width: parent.width

                Repeater {
                    id: rowRepeater
                    model: accounts.rows

                    delegate: AccountListRow {
                        required property int index
                        required name
                        required master
                        required signedIn

                        objectName: "row" + index
                        width: cardColumn.width
                        rowIndex: index
                        onDeleteRequested: asked => {
                            // The question goes with the request: the keys wait on the name field.
                            if (asked) block.focusFirst()
                            block.deleteRow(rowIndex)
                        }
                    }
                }

                AddUserForm {
                    id: addForm
                    width: cardColumn.width
                    onAddRequested: name => block.addUser(name)
                }
            }
        }

        Text {
            objectName: "note"
            width: parent.width
            text: "User accounts have no password and can't change settings."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
