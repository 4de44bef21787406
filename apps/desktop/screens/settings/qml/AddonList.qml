import QtQuick
import Nortavine

// The installed add-ons of one kind ("catalog" or "source") with "Remove" on each removable
// row, the empty line, and the install form (manifest address and "Install").
//
// - "Remove" raises `frame.removeAddon(kind, row)` with the row's index at that moment, at once
//   (no confirmation); "Install", Return typed into the address and a confirmed on-screen entry
//   raise `frame.installAddon(kind, address)` with the address exactly as typed. The address stays
//   in the box until the list shows that add-on (it is emptied then, unless it was changed since),
//   so a failing install leaves it there to mend; one already in the list empties it at once.
// - While an install runs the forms of both lists send nothing more; the one that sent it shows
//   "Installing…" and a busy sign (`installingKind`, from the settings state).
// - The rows follow the settings in place by address (AddonListRows): a rebuild that changes
//   nothing keeps every row and the focus on it. When the row whose "Remove" has the focus goes,
//   the focus moves to the address box, never to the "Remove" now in its place.
// - The arrow keys walk the "Remove" buttons (Up, Down), then the box; Left and Right go between
//   the box and "Install"; a key with nowhere to go travels on to the page.
//
// The page gives it its width and the frame, and reads its implicitHeight.
FocusScope {
    id: list
    objectName: "addonList"
    property Item frame: null
    property string kind: "catalog"
    // AddonRow maps (`name`, `description`, `address`, `removable`), an array or a list model.
    property var addons: []
    property string emptyText: ""
    // The kind of add-on being installed ("catalog", "source"; "" = none): the install form waits.
    property string installingKind: ""

    readonly property alias rowCount: rowRepeater.count
    readonly property alias installForm: installForm
    readonly property alias addressField: installForm.field
    readonly property alias installButton: installForm.installButton
    // The address last sent to be installed, until the list shows it ("" when none waits).
    property string sentAddress: ""

    implicitHeight: column.implicitHeight

    function row(index) { return rowRepeater.itemAt(index) }

    // The keys go to the first "Remove", else to the address box. There is always the box.
    function focusFirst() {
        const removables = rows.removables()
        for (let i = 0; i < removables.length; ++i) {
            if (removables[i]) {
                focusStop({ part: "remove", row: i })
                return true
            }
        }
        focusStop({ part: "field", row: -1 })
        return true
    }

    // Up or Down from the block above or below: the keys come in on the address box, never on a
    // "Remove" (the household walks to those from the box). There is always the box.
    function enterFrom(below) {
        focusStop({ part: "field", row: -1 })
        return true
    }

    // Called by the page when the focused control went away: true when the control was this
    // list's and the focus now sits on the stop that took its place.
    function recoverFocus() { return list.placeLostFocus() }

    // ---- requests

    function removeRow(index) {
        if (frame && index >= 0 && index < rows.rows.count)
            frame.removeAddon(list.kind, index)
    }

    function install(address) {
        if (frame)
            frame.installAddon(list.kind, address)
        list.sentAddress = address
        list.followInstall()
    }

    // The box empties once the list shows the add-on it sent, as long as it still holds that text.
    function followInstall() {
        if (list.sentAddress === "")
            return
        if (addressField.text !== list.sentAddress) {
            list.sentAddress = ""
            return
        }
        if (AddonListRules.installListed(list.sentAddress, rows.addresses())) {
            addressField.clear()
            list.sentAddress = ""
        }
    }

    // ---- focus stops

    function within(item, ancestor) {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }

    // Whether the item is a control a user can act on (or lies in one): it, or what holds it short
    // of this list and of what holds the list, takes Tab. The list itself and its holders are no
    // control (the window's key area around them all takes Tab too), so the list left with the
    // focus after its "Remove" went counts as the focus lost, not taken.
    function holdsList(item) {
        for (let at = list.parent; at; at = at.parent) {
            if (at === item)
                return true
        }
        return false
    }
    function isControl(item) {
        for (let at = item; at; at = at.parent) {
            if (at === list || list.holdsList(at))
                return false
            if (at.activeFocusOnTab)
                return true
        }
        return false
    }

    function currentStop() {
        for (let i = 0; i < rowRepeater.count; ++i) {
            const item = rowRepeater.itemAt(i)
            if (item && item.removeButton && item.removeButton.activeFocus)
                return { part: "remove", row: i }
        }
        if (installButton.activeFocus)
            return { part: "install", row: -1 }
        if (within(list.Window.activeFocusItem, addressField))
            return { part: "field", row: -1 }
        return { part: "", row: -1 }
    }

    function focusStop(stop) {
        if (stop.part === "remove") {
            const item = rowRepeater.itemAt(stop.row)
            if (item && item.removeButton)
                item.removeButton.forceActiveFocus(Qt.TabFocusReason)
        } else if (stop.part === "field") {
            addressField.focusField()
        } else if (stop.part === "install") {
            installButton.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // The stop that had the focus last ({part, row, address}); kept while the focus sits on no
    // control (its "Remove" went with its row), dropped once another control takes it.
    property var lastStop: ({ part: "", row: -1, address: "" })

    function noteFocus() {
        const focused = list.Window.activeFocusItem
        const stop = currentStop()
        if (stop.part !== "")
            list.lastStop = { part: stop.part, row: stop.row,
                              address: stop.part === "remove" ? rows.rows.get(stop.row).address : "" }
        else if (isControl(focused))
            list.lastStop = { part: "", row: -1, address: "" }
    }

    // When the stop that had the focus went away and the focus is on no control, the focus goes to
    // the stop in its place: for a "Remove" whose row went (or can no longer be removed), the
    // address box. True when it was placed.
    function placeLostFocus() {
        const lost = list.lastStop
        if (lost.part === "" || isControl(list.Window.activeFocusItem))
            return false
        let to = { part: lost.part, row: -1 }
        if (lost.part === "remove") {
            // Its row still there and still removable (the focus went astray): back to it.
            const now = rows.rowOf(lost.address)
            const removables = rows.removables()
            to = now >= 0 && removables[now] ? { part: "remove", row: now }
                                             : AddonListRules.focusAfterRemoval(removables, now >= 0 ? now : lost.row)
        }
        list.focusStop(to)
        return currentStop().part !== ""
    }

    Connections {
        target: list.Window.window
        ignoreUnknownSignals: true
        function onActiveFocusItemChanged() { list.noteFocus() }
    }

    Keys.onPressed: event => {
        const from = list.currentStop()
        if (from.part === "") {
            event.accepted = false
            return
        }
        const to = AddonListRules.keyTarget(event.key, rows.removables(), from.part, from.row)
        if (to.part === "") {
            event.accepted = false
            return
        }
        FocusState.keyboardActive = true
        list.focusStop(to)
        event.accepted = true
    }

    AddonListRows {
        id: rows
        source: list.addons ? list.addons : []
        onUpdated: {
            // Only a "Remove" goes away with the rows; the box and "Install" stay.
            if (list.lastStop.part === "remove")
                list.placeLostFocus()
            list.followInstall()
        }
    }

    Column {
        id: column
        width: list.width

        SettingsListRow {
            objectName: "emptyRow"
            visible: rowRepeater.count === 0
            width: column.width
            title: ""
            detail: list.emptyText
            showDivider: false
        }

        Repeater {
            id: rowRepeater
            model: rows.rows

            delegate: InstalledAddonRow {
                required property int index
                required name
                required description
                required address
                required removable

                objectName: "row" + index
                width: column.width
                rowIndex: index
                onRemoveRequested: list.removeRow(rowIndex)
            }
        }

        AddonInstallForm {
            id: installForm
            width: column.width
            busy: list.installingKind !== ""
            installing: list.installingKind === list.kind
            onInstallRequested: address => list.install(address)
        }
    }
}
