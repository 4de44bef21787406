import QtQuick
import Nortavine

// The leading icon of a guide pill button (placeholder).
Item {
    property string name: ""
    implicitWidth: 18
    implicitHeight: 18
}
