import QtQuick
import QtTest

// The settings state is written whole; a view on one of its lists keeps its delegates (and what
// they hold) while that list is unchanged, however the rest of the record changed, and makes new
// ones only when the list itself changed.
TestCase {
    id: testCase
    name: "SettingsStateLists"

    Item {
        id: host
        property var settingsState: ({})
        Repeater {
            id: rows
            model: host.settingsState.accounts
            delegate: Item { property string typed: "" }
        }
        ListView {
            id: sections
            width: 200
            height: 400
            model: host.settingsState.sections
            delegate: Item { width: 200; height: 20; property string typed: "" }
        }
    }

    function record(names, lockOpen) {
        return {
            accounts: names.map(n => ({ name: n, hasPassword: false, master: false })),
            sections: [{ group: "Profile", icon: "user", id: "account", title: "Account" }],
            lockOpen: lockOpen,
            pinProfileIndex: -1
        }
    }

    function test_an_unchanged_list_keeps_its_delegates() {
        host.settingsState = record(["Ada", "Bea"], false)
        compare(rows.count, 2)
        const ada = rows.itemAt(0)
        ada.typed = "half a name"
        sections.currentIndex = 0
        const section = sections.currentItem
        section.typed = "kept"

        host.settingsState = record(["Ada", "Bea"], true)
        compare(rows.itemAt(0), ada)
        compare(rows.itemAt(0).typed, "half a name")
        compare(sections.currentItem, section)
        compare(sections.currentItem.typed, "kept")

        host.settingsState = record(["Ada", "Cy"], true)
        compare(rows.count, 2)
        verify(rows.itemAt(0) !== ada)
        compare(rows.itemAt(0).typed, "")
    }
}
