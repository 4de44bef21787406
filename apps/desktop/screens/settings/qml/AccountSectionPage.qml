import QtQuick
import Nortavine

// A settings section page. The frame creates it while its section is current, gives it its
// width (the frame's contentWidth) and reads its implicitHeight; it reads the settings through
// `frame.settingsState` and raises its requests as the frame's signals.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})

    implicitHeight: 0
}
