import QtQuick
import Nortavine

// The account page of the settings: who is using the application, and the account task that
// fits the moment. A card holds the header row (the title, the description and "Sign out" while
// someone is signed in), then the account chooser, the password sign-in for a chosen account with
// a password, the master account form before a master exists, and the settings lock while the
// settings are locked and no sign-in shows; below the card, while they are unlocked, the accounts on this device.
// Which pieces exist is AccountPageRules' answer for the settings state and the frame's chosen
// account: a piece is made when it turns true and dropped, with what was typed into it, when it
// turns false. The frame creates the page, gives it its width (`contentWidth`) and reads its
// implicitHeight.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})

    // The accounts list as a model (count, get) or as an array.
    readonly property var accounts: settingsState && settingsState.accounts ? settingsState.accounts : null
    readonly property int accountCount: !accounts ? 0 : (accounts.count !== undefined ? accounts.count : (accounts.length || 0))
    readonly property int chosenIndex: frame ? frame.chosenAccountIndex : -1
    readonly property bool chosenHasPassword: {
        if (chosenIndex < 0 || chosenIndex >= accountCount) return false
        const row = accounts.get ? accounts.get(chosenIndex) : accounts[chosenIndex]
        return !!row && row.hasPassword === true
    }
    readonly property var rulesInput: ({
        accountsAvailable: settingsState.accountsAvailable === true,
        signedIn: settingsState.signedIn === true,
        masterExists: settingsState.masterExists === true,
        isMaster: settingsState.isMaster === true,
        lockOpen: settingsState.lockOpen === true,
        accountName: settingsState.accountName !== undefined ? String(settingsState.accountName) : "",
        accountCount: accountCount,
        chosenIndex: chosenIndex,
        chosenHasPassword: chosenHasPassword
    })
    readonly property var pieces: AccountPageRules.pieces(rulesInput)
    readonly property string titleText: AccountPageRules.title(rulesInput)
    readonly property string descriptionText: AccountPageRules.description(rulesInput)

    readonly property alias card: card
    readonly property Item titleLine: titleSlot.item
    readonly property Item descriptionLine: descriptionSlot.item
    readonly property Item signOutButton: signOutSlot.item
    readonly property Item chooser: chooserSlot.item
    readonly property Item signInForm: signInSlot.item
    readonly property Item masterForm: masterSlot.item
    readonly property Item lockForm: lockSlot.item
    readonly property Item accountsOnDevice: onDeviceSlot.item

    implicitHeight: column.implicitHeight

    // The keys come into the page: the first focus stop among its pieces, in the page's order.
    function focusFirst() {
        const shown = [signOutSlot.item, chooserSlot.item, signInSlot.item, masterSlot.item, lockSlot.item,
                       onDeviceSlot.item].filter(item => !!item)
        // Never "Sign out" while another piece can take the keys.
        const first = SettingsFrameRules.firstHarmless(shown.map(item => item.focusAction !== undefined ? String(item.focusAction) : ""))
        const candidates = first >= 0 ? shown.slice(first).concat(shown.slice(0, first)) : shown
        for (const item of candidates) {
            if (item.focusFirst) { item.focusFirst(); return true }
            if (item.focusTarget) { item.forceActiveFocus(); return true } // a kit button
            const next = item.activeFocusOnTab ? item : item.nextItemInFocusChain(true)
            if (next && (next === item || page.isAncestorOf(next))) { next.forceActiveFocus(); return true }
        }
        return false
    }
    // The frame's anchor on this page: "unlock", the settings lock's password field.
    function focusAnchor(anchor) {
        if (anchor !== "unlock" || !lockSlot.item) return false
        lockSlot.item.focusFirst()
        return true
    }
    function isAncestorOf(item) {
        for (let p = item; p; p = p.parent) if (p === page) return true
        return false
    }

    // Down from "Sign out" with nothing of the card under it: the accounts on this device, at
    // their name field (the "Delete" standing under "Sign out" is never where a crossing lands).
    Keys.onPressed: event => {
        const sign = signOutSlot.item
        if (event.key !== Qt.Key_Down || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                || !sign || !sign.hasFocus || !onDeviceSlot.item || !AccountPageRules.signOutDownToDeviceList(page.rulesInput)) {
            event.accepted = false
            return
        }
        FocusState.keyboardActive = true
        onDeviceSlot.item.focusFirst()
        event.accepted = true
    }

    Column {
        id: column
        width: page.width
        spacing: 28

        Rectangle {
            id: card
            objectName: "accountCard"
            width: page.width
            height: cardColumn.height + 12
            color: Theme.surface
            radius: 18
            border.width: 1
            border.color: "#14FFFFFF"

            Column {
                id: cardColumn
                y: 6
                width: card.width

                // The header row: the two lines on the left, "Sign out" on the right.
                Item {
                    id: header
                    objectName: "accountHeader"
                    width: card.width
                    height: AccountPageRules.headerHeight(texts.height, signOutSlot.active)

                    Column {
                        id: texts
                        x: 20
                        width: Math.max(header.width - 40 - (signOutSlot.active ? signOutSlot.width + 24 : 0), 0)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3

                        Loader {
                            id: titleSlot
                            objectName: "titleSlot"
                            active: page.pieces.title === true
                            visible: active
                            width: texts.width
                            sourceComponent: Text {
                                objectName: "accountTitle"
                                text: page.titleText
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.text
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Loader {
                            id: descriptionSlot
                            objectName: "descriptionSlot"
                            active: page.pieces.description === true
                            visible: active
                            width: texts.width
                            sourceComponent: Text {
                                objectName: "accountDescription"
                                text: page.descriptionText
                                textFormat: Text.PlainText
                                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                                color: Theme.textMuted
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }

                    Loader {
                        id: signOutSlot
                        objectName: "signOutSlot"
                        active: page.pieces.signOut === true
                        visible: active
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: AccountSignOutButton { frame: page.frame }
                    }
                }

                Loader {
                    id: chooserSlot
                    objectName: "chooserSlot"
                    active: page.pieces.chooser === true
                    visible: active
                    width: card.width
                    sourceComponent: AccountChooser { frame: page.frame }
                }
                Loader {
                    id: signInSlot
                    objectName: "signInSlot"
                    active: page.pieces.signIn === true
                    visible: active
                    width: card.width
                    sourceComponent: MasterSignInForm { frame: page.frame }
                }
                Loader {
                    id: masterSlot
                    objectName: "masterSlot"
                    active: page.pieces.masterForm === true
                    visible: active
                    width: card.width
                    sourceComponent: MasterAccountForm { frame: page.frame }
                }
                Loader {
                    id: lockSlot
                    objectName: "lockSlot"
                    active: page.pieces.lockForm === true
                    visible: active
                    width: card.width
                    sourceComponent: SettingsLockForm { frame: page.frame }
                }
            }
        }

        Loader {
            id: onDeviceSlot
            objectName: "accountsOnDeviceSlot"
            active: page.pieces.accountsOnDevice === true
            visible: active
            width: page.width
            sourceComponent: AccountsOnDevice { frame: page.frame }
        }
    }
}
