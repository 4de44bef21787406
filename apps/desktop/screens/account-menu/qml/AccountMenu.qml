import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Nortavine

// The account and power menu over the whole window: a 320-wide panel under the top bar at the
// right, or at the bottom left with the sidebar. From the top: "SWITCH USER" with one chip per
// account, the password sign-in under them while one is asked for, "Add user" and its name form,
// "POWER" with "Restart", "Shut down" and "Close" (or the confirmation of the one chosen), and
// "Settings". The panel always fits the window: the accounts (with the sign-in) scroll inside the
// room left to them, keeping the cursor's row in view. A keyboard cursor (a row, a column) walks
// the panel; the rules of every key and activation are AccountMenuKeys'. The menu keeps the keys
// while it is up, except while the user types into one of its fields or the on-screen keyboard is
// open: a key typed on a keyboard with the cursor on a field starts typing there with it. Every
// choice goes out through a signal; the application closes the menu before it acts, except for a
// new user's name, which it closes once the account is made (a refused name is mended in the
// menu: `nameRefused`).
Item {
    id: menu

    property var users: []
    property int currentUserIndex: -1
    property bool canAddUsers: false
    property bool topBarLayout: false
    property real windowWidth: width
    property real windowHeight: height
    // An overlay above the menu is up (a dialog, the source picker): the keys are its.
    property bool covered: false

    signal closeMenu()
    signal switchUser(int row, string password)
    signal addUser(string name)
    signal confirmPowerAction(string action)
    signal openSettings()

    // The menu's own state; each opening starts afresh.
    property int signInIndex: -1
    property bool addingUser: false
    property string pendingPower: ""
    property int focusRow: 0
    property int focusColumn: 0

    readonly property int rowCount: users ? users.length : 0
    readonly property var rows: AccountMenuKeys.rows({users: rowCount, signInIndex: signInIndex, addingUser: addingUser})
    readonly property bool typing: (signInSlot.item && signInSlot.item.typing) || (newUserSlot.item && newUserSlot.item.typing)
    readonly property alias panel: panel
    readonly property alias keyArea: keyArea
    readonly property alias accountScroll: accountScroll
    // {view, panel}: the account list's visible height, so that the panel fits the window.
    readonly property var fit: AccountMenuKeys.listFit(windowHeight, accountRows.implicitHeight,
                                                       36 + switchLabel.implicitHeight + 2 * list.spacing
                                                       + lowerParts.implicitHeight)

    function userAt(row) {
        return row >= 0 && row < rowCount ? users[row] : null
    }
    function hasPasswordAt(row) {
        const user = userAt(row)
        return user !== null && user.hasPassword === true
    }
    function state() {
        return {users: rowCount, current: currentUserIndex, canAdd: canAddUsers, signInIndex: signInIndex,
                addingUser: addingUser, pendingPower: pendingPower, row: focusRow, column: focusColumn}
    }
    function on(row, column) { return focusRow === row && focusColumn === column }

    // Shows a step of the rules and does what it asks; answers whether the key was used. `typed` is
    // the key event a typing step came from.
    function apply(step, typed) {
        const password = signInSlot.item ? signInSlot.item.text : ""
        const name = newUserSlot.item ? newUserSlot.item.text : ""
        signInIndex = step.signInIndex
        addingUser = step.addingUser
        pendingPower = step.pendingPower
        focusRow = step.row
        focusColumn = step.column
        switch (step.effect) {
        case "close": closeMenu(); break
        case "switchUser": switchUser(step.index, ""); break
        case "editPassword": if (signInSlot.item) signInSlot.item.openEntry(); break
        case "submitPassword":
            if (signInSlot.item) signInSlot.item.text = ""
            switchUser(step.index, password)
            break
        case "editName": if (newUserSlot.item) newUserSlot.item.openEntry(); break
        case "submitName": addUser(name); break
        case "openSettings": openSettings(); break
        case "confirmPower": confirmPowerAction(step.powerAction); break
        case "typePassword": if (signInSlot.item) signInSlot.item.typeIn(typed); break
        case "typeName": if (newUserSlot.item) newUserSlot.item.typeIn(typed); break
        }
        return step.accepted
    }

    // A click on a part at (row, column): the cursor goes there, keyboard mode ends, and the part
    // is activated.
    function click(part, index, row, column) {
        pointAt(row, column)
        apply(AccountMenuKeys.activate(state(), part, index, hasPasswordAt(index)))
    }
    // The pointer went to (row, column): the cursor follows and keyboard mode ends.
    function pointAt(row, column) {
        FocusState.keyboardActive = false
        focusRow = row
        focusColumn = column
    }
    function activate(part, index) {
        apply(AccountMenuKeys.activate(state(), part, index, hasPasswordAt(index)))
    }
    // The name the menu sent was refused (the notice says why): the menu stays, its cursor back on
    // the name field to mend it.
    function nameRefused() {
        if (!addingUser) return
        focusRow = rows.newUser
        focusColumn = 0
        if (!typing && !covered && !TextEntry.open) keyArea.forceActiveFocus()
    }

    // The account list scrolls to show the row of the cursor when the cursor is in it; from the
    // moment the whole menu is made (its parts tell their sizes while it is being made).
    property bool made: false
    function keepRingInView() {
        if (!made) return
        accountRows.forceLayout()
        const row = AccountMenuKeys.listRow(state())
        let top = accountScroll.contentY
        let bottom = top
        if (row >= 0 && row < rowCount) {
            const account = accountRepeater.itemAt(row)
            if (account) {
                top = account.y
                bottom = account.y + account.height + 8
            }
        } else if (row >= 0) {
            top = signInSlot.y
            bottom = signInSlot.y + signInSlot.height + 8
        }
        accountScroll.contentY = AccountMenuKeys.listScroll(accountScroll.contentY, accountScroll.height,
                                                            accountScroll.contentHeight, top, bottom)
    }
    onFocusRowChanged: keepRingInView()
    onSignInIndexChanged: keepRingInView()

    Component.onCompleted: {
        focusRow = Math.max(0, currentUserIndex)
        // The panel's height is known at once, so that it stands in its place from the start.
        lowerParts.forceLayout()
        made = true
        keepRingInView()
        list.forceLayout()
        if (!covered) keyArea.forceActiveFocus()
    }

    Timer {
        id: keepKeys
        interval: 0
        onTriggered: {
            if (keyArea.activeFocus || menu.typing || menu.covered || TextEntry.open || PhoneInput.shown) return
            keyArea.forceActiveFocus()
        }
    }
    Connections {
        target: TextEntry
        function onOpenChanged() { if (!TextEntry.open) keepKeys.restart() }
    }
    onCoveredChanged: if (!covered) keepKeys.restart()

    Rectangle {
        objectName: "dimming"
        anchors.fill: parent
        color: "#80000000"
    }

    MouseArea {
        objectName: "outsideArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: menu.closeMenu()
    }

    Item {
        id: keyArea
        objectName: "menuKeyArea"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => {
            const activation = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
            if (activation && event.isAutoRepeat) {
                // A Return still held from the press that opened the menu chooses nothing.
                event.accepted = true
                return
            }
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Left
                    || event.key === Qt.Key_Right)
                FocusState.keyboardActive = true
            const typed = TextEntry.typingStart(event.key, event.text, event.modifiers, 0) === "type"
            event.accepted = menu.apply(AccountMenuKeys.pressed(event.key, menu.state(), menu.hasPasswordAt(menu.focusRow),
                                                                typed), event)
        }
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()
    }

    Effects.RectangularGlow {
        x: panel.x
        y: panel.y + 16
        width: panel.width
        height: panel.height
        glowRadius: 20
        spread: 0
        cornerRadius: 18 + glowRadius
        color: "#CC000000"
    }

    Rectangle {
        id: panel
        objectName: "panel"
        readonly property point place: AccountMenuKeys.panelPlace(menu.topBarLayout, menu.windowWidth, menu.windowHeight, height)
        x: place.x
        y: place.y
        width: AccountMenuKeys.panelWidth
        height: list.implicitHeight + 36
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18
        Accessible.role: Accessible.List
        Accessible.name: "Account menu"

        // Clicks on the panel never close the menu.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: list
            x: 18
            y: 18
            width: 284
            spacing: 10

            SectionLabel { id: switchLabel; text: "SWITCH USER" }

            // The accounts and the sign-in under them scroll inside the room the window leaves; the
            // view reaches 4 past the rows on every side so that the ring around a row shows whole.
            Item {
                id: accountList
                objectName: "accountList"
                width: 284
                height: menu.fit.view

                Flickable {
                    id: accountScroll
                    objectName: "accountScroll"
                    x: -4
                    y: -4
                    width: 292
                    height: parent.height + 8
                    clip: true
                    contentWidth: width
                    contentHeight: accountRows.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    onHeightChanged: menu.keepRingInView()
                    onContentHeightChanged: menu.keepRingInView()

                    Column {
                        id: accountRows
                        x: 4
                        y: 4
                        width: 284
                        spacing: 10

                        Repeater {
                            id: accountRepeater
                            model: menu.users
                            delegate: AccountMenuRow {
                                required property int index
                                required property var modelData
                                objectName: "user" + index
                                readonly property var user: modelData
                                label: AccountMenuKeys.rowLabel(user ? user.name : "", user && user.avatar ? user.avatar : "",
                                                                index === menu.currentUserIndex,
                                                                user ? user.hasPassword === true : false)
                                // The account's own picture leads its label; the person icon only without one.
                                icon: user && user.avatar ? "" : "user"
                                current: index === menu.currentUserIndex
                                highlighted: menu.on(index, 0)
                                onClicked: menu.click("user", index, index, 0)
                            }
                        }

                        Loader {
                            id: signInSlot
                            objectName: "signInSlot"
                            active: menu.signInIndex >= 0
                            width: 284
                            sourceComponent: MenuTextForm {
                                width: 284
                                placeholder: "Master password"
                                accessibleName: "Master password"
                                masked: true
                                buttonLabel: "Sign in"
                                fieldHighlighted: menu.on(menu.rows.signIn, 0)
                                buttonHighlighted: menu.on(menu.rows.signIn, 1)
                                onFieldClicked: menu.pointAt(menu.rows.signIn, 0)
                                onButtonClicked: menu.click("signInButton", 0, menu.rows.signIn, 1)
                                onSubmitted: menu.activate("signInButton", 0)
                                onTypingEnded: keyArea.forceActiveFocus()
                            }
                        }
                    }
                }
            }

            Column {
                id: lowerParts
                width: 284
                spacing: 10

                AccountMenuRow {
                    objectName: "addUser"
                    label: "Add user"
                    icon: "plus"
                    highlighted: menu.on(menu.rows.addUser, 0)
                    onClicked: menu.click("addUser", 0, menu.rows.addUser, 0)
                }

                Loader {
                    id: newUserSlot
                    objectName: "newUserSlot"
                    active: menu.addingUser
                    width: 284
                    sourceComponent: MenuTextForm {
                        width: 284
                        placeholder: "Name"
                        accessibleName: "New user name"
                        buttonLabel: "Add"
                        fieldHighlighted: menu.on(menu.rows.newUser, 0)
                        buttonHighlighted: menu.on(menu.rows.newUser, 1)
                        onFieldClicked: menu.pointAt(menu.rows.newUser, 0)
                        onButtonClicked: menu.click("newUserButton", 0, menu.rows.newUser, 1)
                        onSubmitted: menu.activate("newUserButton", 0)
                        onTypingEnded: keyArea.forceActiveFocus()
                    }
                }

                Rectangle { width: 284; height: 1; color: "#14FFFFFF" }

                SectionLabel { text: "POWER" }

                PowerMenu {
                    objectName: "powerRow"
                    visible: menu.pendingPower === ""
                    width: 284
                    highlightedColumn: menu.focusRow === menu.rows.power ? menu.focusColumn : -1
                    onClicked: (column) => menu.pointAt(menu.rows.power, column)
                    onChosen: (column) => menu.activate("power", column)
                }

                Loader {
                    objectName: "confirmSlot"
                    active: menu.pendingPower !== ""
                    width: 284
                    sourceComponent: PowerConfirmDialog {
                        width: 284
                        question: AccountMenuKeys.powerQuestion(menu.pendingPower)
                        highlightedColumn: menu.focusRow === menu.rows.power ? menu.focusColumn : -1
                        onClicked: (column) => menu.pointAt(menu.rows.power, column)
                        onChosen: (column) => menu.activate(column === 0 ? "yes" : "cancel", 0)
                    }
                }

                Rectangle { width: 284; height: 1; color: "#14FFFFFF" }

                AccountMenuRow {
                    objectName: "settings"
                    label: "Settings"
                    icon: "settings"
                    highlighted: menu.on(menu.rows.settings, 0)
                    onClicked: menu.click("settings", 0, menu.rows.settings, 0)
                }
            }
        }
    }

    component SectionLabel: Text {
        width: 284
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
