import QtQuick
import QtQuick.Controls
import Nortavine

// The page shown while a page other than For you loads and none of its regions has arrived: the
// page's background with one 44 x 44 spinner in its centre. No focus, no keys.
Rectangle {
    id: page

    property Item host: null

    readonly property alias spinner: spinner

    color: Theme.bg

    BusyIndicator {
        id: spinner
        objectName: "spinner"
        x: (page.width - 44) / 2
        y: (page.height - 44) / 2
        width: 44
        height: 44
        running: true
        Accessible.role: Accessible.ProgressBar
    }
}
