import QtQuick
import Nortavine

// One account of the accounts on this device: its name (wrapping, as plain text) over "Master
// account" or "User account", and "Delete" at the top right of a user account's row. Every row
// but the first has a hairline along its top. A row is at least 64 high; the texts are centred
// between 14 above and below, the button stays at the top. "Delete" raises `deleteRequested`
// at once, except on the signed-in account's row: there it asks first, under the texts ("Delete
// Family Home and its library, history and profiles?", a danger "Delete" and "Cancel", the
// focus on "Cancel"); "Cancel", Back or Escape close the question and give the keys back to the
// row's "Delete", Left and Right go between the two, Up and Down stay in the question. The owner
// reads the row's index at the moment of the request.
Item {
    id: row

    property string name: ""
    property bool master: false
    property bool signedIn: false
    property int rowIndex: 0
    // `asked`: after the question (the owner then gives the keys to a harmless stop first).
    signal deleteRequested(bool asked)

    readonly property bool deletable: AccountListRules.deletable(master)
    readonly property Item deleteButton: actions.item
    readonly property real actionsWidth: actions.item ? actions.item.width : 0
    readonly property real columnWidth: Math.max(width - 40 - 24 - actionsWidth, 0)
    // The question before the signed-in account is deleted, while it shows.
    property bool confirming: false
    readonly property Item question: questionLoader.item
    readonly property real baseHeight: AccountListRules.rowHeight(texts.implicitHeight, deletable)

    implicitHeight: questionLoader.item ? questionLoader.y + questionLoader.item.height + 14 : baseHeight
    height: implicitHeight

    function deletePressed() {
        if (!AccountListRules.asksBeforeDelete(row.signedIn)) {
            row.deleteRequested(false)
            return
        }
        row.confirming = true
        if (questionLoader.item) questionLoader.item.cancelButton.forceActiveFocus(Qt.TabFocusReason)
    }
    function cancelDelete() {
        row.confirming = false
        if (row.deleteButton) row.deleteButton.forceActiveFocus(Qt.TabFocusReason)
    }
    function confirmDelete() {
        row.deleteRequested(true)
        row.confirming = false
    }
    // The account is no longer the one in use: nothing to ask about.
    onSignedInChanged: if (!signedIn && confirming) cancelDelete()

    Rectangle {
        objectName: "divider"
        visible: row.rowIndex > 0
        x: 20
        y: 0
        width: Math.max(row.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: texts
        x: 20
        y: 14 + Shared.centreIn(row.baseHeight - 28, implicitHeight)
        width: row.columnWidth
        spacing: 3

        Text {
            objectName: "name"
            visible: row.name !== ""
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: row.name
        }

        Text {
            objectName: "kind"
            width: parent.width
            text: AccountListRules.kindText(row.master)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        id: actions
        active: row.deletable
        x: row.width - 20 - width
        y: 14
        sourceComponent: AccountsOnDeviceButton {
            objectName: "deleteButton"
            readonly property string focusAction: "delete"
            label: "Delete"
            textColor: Theme.danger
            borderColor: Shared.withAlpha(Theme.danger, 0.5)
            visible: !row.confirming
            onActivated: row.deletePressed()
        }
    }

    Loader {
        id: questionLoader
        objectName: "deleteQuestion"
        active: row.confirming
        x: 20
        y: row.baseHeight - 6
        width: Math.max(row.width - 40, 0)
        sourceComponent: FocusScope {
            id: asking
            readonly property alias confirmButton: confirmButton
            readonly property alias cancelButton: cancelButton
            width: questionLoader.width
            height: questionText.height + 10 + choices.height

            // The focus left the question by other means (a click elsewhere): it closes.
            onActiveFocusChanged: if (!activeFocus && row.confirming) Later.call(row, () => {
                if (row.confirming && !asking.activeFocus) row.confirming = false
            })

            // AccountListRules decides what each key does here.
            Keys.onPressed: event => {
                const move = AccountListRules.questionKey(event.key)
                if (move === "close") {
                    row.cancelDelete()
                } else if (move === "confirm" || move === "cancel") {
                    FocusState.keyboardActive = true
                    const to = move === "confirm" ? confirmButton : cancelButton
                    to.forceActiveFocus(Qt.TabFocusReason)
                } else if (move !== "stay") {
                    event.accepted = false
                    return
                }
                event.accepted = true
            }

            Text {
                id: questionText
                objectName: "question"
                width: parent.width
                text: AccountListRules.deleteQuestion(row.name)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Flow {
                id: choices
                y: questionText.height + 10
                width: parent.width
                spacing: 8

                AccountsOnDeviceButton {
                    id: confirmButton
                    objectName: "confirmDeleteButton"
                    readonly property string focusAction: "delete"
                    label: AccountListRules.deleteConfirmLabel
                    textColor: Theme.danger
                    borderColor: Shared.withAlpha(Theme.danger, 0.5)
                    onActivated: row.confirmDelete()
                }
                AccountsOnDeviceButton {
                    id: cancelButton
                    objectName: "cancelDeleteButton"
                    label: AccountListRules.deleteCancelLabel
                    onActivated: row.cancelDelete()
                }
            }
        }
    }
}
