import QtQuick
import Nortavine

// A text bar of the skeleton's hero block: 22 high with round ends, in the raised surface colour.
Rectangle {
    required property int index
    property real barWidth: 0

    x: 48
    width: barWidth
    height: 22
    radius: 11
    color: Theme.surfaceRaised
}
