import QtQuick
import Nortavine

// The Profiles section: who of the signed-in account is active (the chips, "Account default"
// first), the PIN of the profile waiting for it, the kids hint, and under "MANAGE" the PIN of the
// active profile and the new-profile bar. The frame creates it while its section is current,
// gives it its width (the frame's contentWidth) and reads its implicitHeight; it reads
// `frame.settingsState` (profiles, pinProfileIndex, defaultScope) and raises every request as
// the frame's signal. Chips and the bar wrap onto more lines when the section is narrow.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})

    readonly property var profiles: settingsState && settingsState.profiles ? settingsState.profiles : null

    // The chips' rows, changed in place: choosing a profile rewrites only the rows whose label or
    // marks changed, so the chip just pressed keeps its delegate and the keyboard focus.
    ListModel { id: chipRows }
    function syncChips() {
        const source = profiles
        const n = !source ? 0 : typeof source.get === "function" ? Number(source.count) || 0 : Number(source.length) || 0
        for (let i = 0; i < n; ++i) {
            const record = typeof source.get === "function" ? source.get(i) : source[i]
            const next = { label: record && record.label !== undefined ? String(record.label) : "",
                           active: !!(record && record.active), hasPin: !!(record && record.hasPin) }
            if (i >= chipRows.count) {
                chipRows.append(next)
                continue
            }
            const now = chipRows.get(i)
            for (const name of ["label", "active", "hasPin"])
                if (now[name] !== next[name]) chipRows.setProperty(i, name, next[name])
        }
        if (chipRows.count > n) chipRows.remove(n, chipRows.count - n)
    }
    onProfilesChanged: syncChips()
    Component.onCompleted: syncChips()
    Connections {
        target: page.profiles && typeof page.profiles.get === "function" ? page.profiles : null
        ignoreUnknownSignals: true
        function onDataChanged() { page.syncChips() }
        function onRowsInserted() { page.syncChips() }
        function onRowsRemoved() { page.syncChips() }
        function onModelReset() { page.syncChips() }
    }
    readonly property int pinProfileIndex: settingsState && settingsState.pinProfileIndex !== undefined
                                           ? settingsState.pinProfileIndex : -1
    readonly property bool defaultScope: settingsState && settingsState.defaultScope !== undefined
                                         ? !!settingsState.defaultScope : true
    readonly property var shows: ProfilesPageRules.shows(pinProfileIndex, defaultScope)

    readonly property alias accountDefaultChip: accountDefaultChip
    readonly property alias chips: chipRepeater
    readonly property alias unlockForm: unlockLoader.item
    readonly property alias setPinForm: setPinLoader.item
    readonly property alias newProfileBar: bar

    // The "QR code" panel: opened from here, its closing hands the focus back to "QR code".
    property bool phoneOpenedHere: false

    implicitHeight: content.implicitHeight

    function chipAt(row) { return row < 0 ? accountDefaultChip : chipRepeater.itemAt(row) }

    // The PIN form had the keys last, for the profile of `askedRow`: when it goes with them (the
    // PIN sent, the wait over) they go back to that profile's chip, which shows it entered once
    // it is, never to "Account default" (which would leave it again).
    property int askedRow: -1
    onPinProfileIndexChanged: if (pinProfileIndex >= 0) askedRow = pinProfileIndex
    property bool unlockHadKeys: false
    function holds(outer, item) {
        for (let p = item; p; p = p.parent)
            if (p === outer) return true
        return false
    }
    // A control a user acts on: it or what holds it inside the page takes Tab.
    function isControl(item) {
        for (let p = item; p && p !== page; p = p.parent)
            if (p.activeFocusOnTab) return true
        return false
    }
    function focusMoved() {
        const w = page.Window.window
        const f = w ? w.activeFocusItem : null
        // Nowhere, on what holds the page or on a holder in it: the control was lost, not left.
        if (!f || !holds(page, f) || !isControl(f)) return
        const form = unlockLoader.item
        unlockHadKeys = !!form && holds(form, f)
    }
    Connections {
        target: page.Window.window
        ignoreUnknownSignals: true
        function onActiveFocusItemChanged() { page.focusMoved() }
    }
    // Asked by the frame when the focused control went away: true when the page placed the focus.
    function recoverFocus() {
        if (!unlockHadKeys || unlockLoader.item) return false
        unlockHadKeys = false
        const chip = askedRow >= 0 ? chipAt(askedRow) : null
        if (!chip || !chip.visible) return false
        chip.focusTarget.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    // Down from a chip goes to the field of the first form below (the PIN asked for, the new PIN
    // or the new name), never to the button beside it; Right on the last chip stays; other keys
    // go on.
    Keys.onPressed: event => {
        const w = page.Window.window
        const along = event.key === Qt.Key_Down || event.key === Qt.Key_Right
        if (!along || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                || !w || !page.holds(chipFlow, w.activeFocusItem)) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Right) {
            let row = -2
            for (let i = -1; i < chipRepeater.count; ++i) {
                const chip = page.chipAt(i)
                if (chip && page.holds(chip, w.activeFocusItem)) row = i
            }
            event.accepted = row > -2 && ProfilesPageRules.rightStaysOnChip(row, chipRepeater.count)
            if (event.accepted) FocusState.keyboardActive = true
            return
        }
        const which = ProfilesPageRules.fieldBelowChips(page.pinProfileIndex, page.defaultScope)
        const field = which === "unlockPin" && unlockLoader.item ? unlockLoader.item.field
                    : which === "newPin" && setPinLoader.item ? setPinLoader.item.field : bar.nameField
        FocusState.keyboardActive = true
        field.focusField()
        event.accepted = true
    }

    function openPhoneForm() {
        page.phoneOpenedHere = true
        PhoneInput.openPhoneForm(ProfilesPageRules.phoneFormTitle,
                                 ProfilesPageRules.phoneFields(page.defaultScope, bar.nameField.text))
    }

    Connections {
        target: PhoneInput
        function onShownChanged() {
            if (PhoneInput.shown || !page.phoneOpenedHere) return
            page.phoneOpenedHere = false
            bar.qrButton.focusTarget.forceActiveFocus()
        }
    }

    Column {
        id: content
        width: page.width
        spacing: 28

        // ---- who is active
        Column {
            width: page.width
            spacing: 10

            Rectangle {
                objectName: "profilesCard"
                width: page.width
                height: profilesCardBody.implicitHeight + 12
                radius: 18
                color: Theme.surface
                border.width: 1
                border.color: Theme.tint8

                Column {
                    id: profilesCardBody
                    y: 6
                    width: parent.width

                    Column {
                        x: 20
                        width: Math.max(page.width - 40, 0)
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 12

                        Text {
                            objectName: "activeProfileHeading"
                            width: parent.width
                            text: "Active profile"
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.text
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }

                        Flow {
                            id: chipFlow
                            objectName: "chipRow"
                            width: parent.width
                            spacing: 8

                            ChoiceChip {
                                id: accountDefaultChip
                                objectName: "accountDefaultChip"
                                width: Math.min(implicitWidth, chipFlow.width)
                                label: "Account default"
                                selected: page.defaultScope
                                onActivated: if (page.frame) page.frame.selectProfile(ProfilesPageRules.accountDefaultRow)
                            }

                            Repeater {
                                id: chipRepeater
                                model: chipRows
                                // The controller's label, with " (PIN)" for a profile that has one.
                                // The rows come as a list model or as an array of records.
                                delegate: ChoiceChip {
                                    required property int index
                                    required property var model
                                    readonly property var row: model
                                    objectName: "profileChip" + index
                                    // A long name is cut short rather than run past the card.
                                    width: Math.min(implicitWidth, chipFlow.width)
                                    label: ProfilesPageRules.chipLabel(row.label, row.hasPin)
                                    selected: !!row.active
                                    onActivated: if (page.frame) page.frame.selectProfile(index)
                                }
                            }
                        }
                    }

                    Loader {
                        id: unlockLoader
                        width: page.width
                        active: page.shows.unlockForm
                        // An unloaded form takes no room (a loader keeps its last height).
                        visible: active
                        sourceComponent: ProfilePinUnlockForm {
                            frame: page.frame
                            waitingRow: page.pinProfileIndex
                        }
                    }
                }
            }

            KidsHint {
                width: page.width
            }
        }

        // ---- managing the profiles
        Column {
            width: page.width
            spacing: 10

            Text {
                objectName: "manageHeading"
                width: page.width
                text: "MANAGE"
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                color: Theme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Rectangle {
                objectName: "manageCard"
                width: page.width
                height: manageCardBody.implicitHeight + 12
                radius: 18
                color: Theme.surface
                border.width: 1
                border.color: Theme.tint8

                Column {
                    id: manageCardBody
                    y: 6
                    width: parent.width

                    Loader {
                        id: setPinLoader
                        width: page.width
                        active: page.shows.setPinForm
                        // An unloaded form takes no room (a loader keeps its last height).
                        visible: active
                        sourceComponent: SetPinForm {
                            frame: page.frame
                        }
                    }

                    Item {
                        objectName: "addArea"
                        width: page.width
                        height: addColumn.implicitHeight

                        Rectangle {
                            objectName: "addDivider"
                            x: 20
                            width: Math.max(page.width - 40, 0)
                            height: 1
                            color: Theme.tint8
                            visible: page.shows.divider
                        }

                        Column {
                            id: addColumn
                            x: 20
                            width: Math.max(page.width - 40, 0)
                            topPadding: 16
                            bottomPadding: 16
                            spacing: 12

                            Text {
                                objectName: "addProfileHeading"
                                width: parent.width
                                text: "Add a profile"
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.text
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }

                            NewProfileBar {
                                id: bar
                                width: parent.width
                                frame: page.frame
                                onPhoneRequested: page.openPhoneForm()
                            }
                        }
                    }
                }
            }
        }
    }
}
