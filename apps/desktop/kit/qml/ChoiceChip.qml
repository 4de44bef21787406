import QtQuick
import Nortavine

// A choice among a few: a pill that shows whether it is the chosen one.
Item {
    id: chip

    property string label: ""
    property bool selected: false
    signal activated()

    implicitWidth: 120
    implicitHeight: 38
    activeFocusOnTab: true
}
