import QtQuick
import Nortavine

// A piece of the account page. The page creates it, gives it its width and the frame, and reads
// its implicitHeight; it reads the settings through
// `frame.settingsState` and raises its requests as the frame's signals.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})

    implicitHeight: 0
}
