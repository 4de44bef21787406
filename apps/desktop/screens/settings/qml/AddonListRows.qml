import QtQuick
import Nortavine

// The add-ons of one list as a list model kept in place: each time the settings come again, the
// fresh add-ons are laid over the rows shown by address (AddonListRules.edits), so a row that
// stays keeps its delegate and its focus; only rows that came or went are made or dropped. `source`
// is `SettingsState.catalogAddons` or `sourceAddons`: an array of AddonRow records, or a list model
// offering `count` and `get(row)`.
QtObject {
    id: list

    property var source: []
    // The rows shown: roles name, description, address, removable.
    readonly property ListModel rows: ListModel {}
    // After the rows changed, so the owner can put the focus back and follow an install.
    signal updated()

    function text(value) { return value === undefined || value === null ? "" : String(value) }

    function freshRows() {
        const src = list.source
        const out = []
        if (!src)
            return out
        const count = Array.isArray(src) ? src.length : (typeof src.count === "number" ? src.count : 0)
        for (let i = 0; i < count; ++i) {
            const row = Array.isArray(src) ? src[i] : src.get(i)
            if (!row)
                continue
            out.push({ name: text(row.name), description: text(row.description), address: text(row.address),
                       removable: !!row.removable })
        }
        return out
    }

    function shownRows() {
        const out = []
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.get(i)
            out.push({ name: row.name, description: row.description, address: row.address, removable: row.removable })
        }
        return out
    }

    function sync() {
        const edits = AddonListRules.edits(shownRows(), freshRows())
        if (edits.length === 0)
            return
        for (const edit of edits) {
            switch (edit.op) {
            case "remove": rows.remove(edit.at, 1); break
            case "move": rows.move(edit.from, edit.at, 1); break
            case "insert": rows.insert(edit.at, edit.row); break
            case "change": rows.set(edit.at, edit.row); break
            }
        }
        list.updated()
    }

    // The removable flag and the address of each row shown, for the rules.
    function removables() {
        const out = []
        for (let i = 0; i < rows.count; ++i)
            out.push(rows.get(i).removable)
        return out
    }
    function addresses() {
        const out = []
        for (let i = 0; i < rows.count; ++i)
            out.push(rows.get(i).address)
        return out
    }
    // The row of an address (the first of that address), -1 when none.
    function rowOf(address) {
        for (let i = 0; i < rows.count; ++i) {
            if (rows.get(i).address === address)
                return i
        }
        return -1
    }

    onSourceChanged: sync()
    Component.onCompleted: sync()

    // A list model changed in place under the same `source` is read again as well.
    readonly property Connections modelChanges: Connections {
        target: list.source && !Array.isArray(list.source) && typeof list.source.count === "number" ? list.source : null
        ignoreUnknownSignals: true
        function onCountChanged() { list.sync() }
        function onDataChanged() { list.sync() }
        function onRowsMoved() { list.sync() }
        function onModelReset() { list.sync() }
    }
}
