import QtQuick
import Nortavine

// What the content area shows while the page or title opened needs a feature module that is not
// running: the shared message card with the info icon and no action.
Item {
    id: view
    property string heading: ""
    property string body: ""
    property string hint: ""

    MessageCard {
        objectName: "unavailableCard"
        anchors.fill: parent
        icon: "info"
        title: view.heading
        message: view.body
        detail: view.hint
        actionLabel: ""
    }
}
