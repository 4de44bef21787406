import QtQuick
import Nortavine

// The accounts on this device as a list model kept in place: each time the settings come again,
// the fresh accounts are laid over the rows shown by name (AccountListRules.edits), so a row that
// stays keeps its delegate, its focus and whatever it holds; only rows that came or went are made
// or dropped. `source` is `SettingsState.accounts`: an array of AccountRow records, or a list
// model offering `count` and `get(row)`.
QtObject {
    id: list

    property var source: []
    // The rows shown: roles name, hasPassword, master, signedIn.
    readonly property ListModel rows: ListModel {}
    // Before and after the rows change, so the owner can see where the focus was and put it back.
    signal aboutToUpdate()
    signal updated()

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
            out.push({ name: String(row.name === undefined ? "" : row.name), hasPassword: !!row.hasPassword,
                       master: !!row.master, signedIn: !!row.signedIn })
        }
        return out
    }

    function shownRows() {
        const out = []
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.get(i)
            out.push({ name: row.name, hasPassword: row.hasPassword, master: row.master, signedIn: row.signedIn })
        }
        return out
    }

    function sync() {
        const edits = AccountListRules.edits(shownRows(), freshRows())
        if (edits.length === 0)
            return
        list.aboutToUpdate()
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

    // The master flag of each row shown, for the key rules.
    function masters() {
        const out = []
        for (let i = 0; i < rows.count; ++i)
            out.push(rows.get(i).master)
        return out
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
