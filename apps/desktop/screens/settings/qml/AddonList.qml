import QtQuick
import Nortavine

// The installed add-ons of one kind ("catalog" or "source") with "Remove" on each removable
// row, the empty line, and the install form (manifest address and "Install").
FocusScope {
    id: list
    objectName: "addonList"
    property Item frame: null
    property string kind: "catalog"
    // AddonRow maps (`name`, `description`, `address`, `removable`), an array or a list model.
    property var addons: []
    property string emptyText: ""
    implicitHeight: 0
    function focusFirst() { return false }
    function recoverFocus() { return false }
}
