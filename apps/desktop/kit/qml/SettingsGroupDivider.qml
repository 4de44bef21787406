import QtQuick
import Nortavine

// The hairline above every settings group but the first: 1 high, 20 in from the left, as wide as
// the group's header (its column, at most 900, less 40).
Rectangle {
    property real contentWidth: 0

    x: 20
    width: PageStateLayout.settingsGroupWidth(contentWidth)
    height: 1
    color: "#14FFFFFF"
}
