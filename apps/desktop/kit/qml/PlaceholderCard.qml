import QtQuick
import Nortavine

// A poster-shaped card of a skeleton row: the size of a real poster at the current card scale.
Rectangle {
    required property int index

    width: Theme.cardScale * 123
    height: Theme.cardScale * 184.5
    radius: 12
    color: Theme.surface
}
