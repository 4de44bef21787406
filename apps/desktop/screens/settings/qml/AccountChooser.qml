import QtQuick
import Nortavine

// A piece of the account page while nobody is signed in: a hairline, "Choose an account" and one
// pill per account, in the accounts' order, wrapping onto further lines when the next one would
// not fit. Choosing a pill makes it the frame's chosen account; an account without a password is
// then signed in at once (`frame.signIn(row, "")`), the master's waits for the password form the
// page shows under the chooser. The arrow keys move between the pills (Up and Down between their
// lines); at the edges they travel on to the frame.
//
// The page creates it, gives it its width and the frame, and reads its implicitHeight.
Item {
    id: chooser

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property int chosenIndex: frame ? frame.chosenAccountIndex : -1

    readonly property real rowWidth: Math.max(width - 40, 0)
    readonly property alias pillCount: pills.count
    // The pills' natural name widths, then where each one stands.
    readonly property var nameWidths: {
        const out = []
        for (let i = 0; i < pills.count; ++i) {
            const item = pills.itemAt(i)
            out.push(item ? item.nameWidth : 0)
        }
        return out
    }
    readonly property var layout: AccountListRules.pillLayout(nameWidths, rowWidth)

    implicitWidth: frame ? Math.min(frame.contentWidth, 900) : 0
    implicitHeight: AccountListRules.chooserHeight(heading.height, layout.height)

    function pill(row) { return pills.itemAt(row) }

    function choose(row, hasPassword) {
        if (!frame || row < 0)
            return
        frame.chosenAccountIndex = row
        if (!hasPassword)
            frame.signIn(row, "")
    }

    function focusedPill() {
        for (let i = 0; i < pills.count; ++i) {
            const item = pills.itemAt(i)
            if (item && item.activeFocus)
                return i
        }
        return -1
    }

    Keys.onPressed: event => {
        const from = chooser.focusedPill()
        const to = from < 0 ? -1 : AccountListRules.chooserKeyTarget(event.key, from, chooser.nameWidths, chooser.rowWidth)
        if (to < 0 || !pills.itemAt(to)) {
            event.accepted = false
            return
        }
        FocusState.keyboardActive = true
        pills.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }

    AccountsOnDeviceList {
        id: accounts
        source: chooser.settingsState && chooser.settingsState.accounts ? chooser.settingsState.accounts : []
    }

    Rectangle {
        objectName: "divider"
        x: 20
        y: 0
        width: chooser.rowWidth
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: heading
        objectName: "heading"
        x: 20
        y: 16
        width: chooser.rowWidth
        text: "Choose an account"
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        id: pillsBox
        objectName: "pills"
        x: 20
        y: heading.y + heading.height + 12
        width: chooser.rowWidth
        height: chooser.layout.height

        Repeater {
            id: pills
            model: accounts.rows

            delegate: AccountChooserPill {
                required property int index
                required name
                required master
                required hasPassword
                readonly property var place: chooser.layout.places[index]

                objectName: "pill" + index
                x: place ? place.x : 0
                y: place ? place.y : 0
                width: place ? place.width : implicitWidth
                chosen: index === chooser.chosenIndex
                onActivated: chooser.choose(index, hasPassword)
            }
        }
    }
}
