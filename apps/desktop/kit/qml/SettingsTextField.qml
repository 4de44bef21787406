import QtQuick
import Nortavine

// A settings form's text field: typed into directly, filled by the on-screen entry, or by the
// phone form. `secret` masks it.
Item {
    id: field

    property string label: ""
    property string placeholder: ""
    property string text: ""
    property bool secret: false
    // The field's id in a phone form ("" when the form offers no phone entry).
    property string phoneFieldId: ""
    // Return in the field, or a confirmed on-screen entry.
    signal accepted()

    function clear() { text = "" }

    implicitWidth: 240
    implicitHeight: 42
    activeFocusOnTab: true
}
