import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// A preview tile's picture with its corners rounded by the tile's mask.
Effects.OpacityMask {
    objectName: "clip"

    required property Item picture
    required property Item mask

    source: picture
    maskSource: mask
}
