import QtQuick
import QtQuick.Layouts
import Nortavine

// One installed add-on: the kit's settings row with its name (bold) over its description and, on
// a line of its own, where it lives (scheme and host only), all plain text and wrapping; a hairline
// along the top of every row but the first; "Remove" 20 from the right and 14 from the top of a
// removable row (the built-in catalogue has none). "Remove" raises `removeRequested`; the owner
// reads the row's index at that moment.
SettingsListRow {
    id: row

    property string name: ""
    property string description: ""
    property string address: ""
    property bool removable: false
    property int rowIndex: 0
    signal removeRequested()

    readonly property Item removeButton: remove.item

    title: row.name
    detail: AddonListRules.rowDetail(row.description, row.address)
    showDivider: row.rowIndex > 0

    Loader {
        id: remove
        active: AddonListRules.showsRemove(row.removable)
        visible: active
        Layout.alignment: Qt.AlignRight | Qt.AlignTop
        sourceComponent: AccountsOnDeviceButton {
            objectName: "removeButton"
            readonly property string focusAction: "remove"
            label: AddonListRules.removeLabel
            textColor: Theme.danger
            borderColor: Shared.withAlpha(Theme.danger, 0.5)
            onActivated: row.removeRequested()
        }
    }
}
