import QtQuick
import Nortavine

// One page entry of the sidebar: icon, page name and, while the page's module is not running, an
// amber dot. Selected while its page is on screen; takes the keyboard focus when the focus position
// names its index in zone "nav".
Rectangle {
    id: item
    // The row shown: { id, label, available }.
    property var entry: ({ id: "", label: "", available: true })
    // Row position in the sidebar's entries: also the focus position in zone "nav".
    required property int index
    property string currentPage: ""

    readonly property string entryId: entry && entry.id !== undefined ? String(entry.id) : ""
    readonly property string entryLabel: entry && entry.label !== undefined ? String(entry.label) : ""
    readonly property bool entryAvailable: !entry || entry.available === undefined || !!entry.available
    readonly property bool selected: currentPage === entryId
    readonly property bool focused: FocusState.keyboardActive && FocusState.zone === "nav"
                                    && FocusState.navIndex === index
    readonly property string iconName: {
        switch (entryId) {
        case "for-you": return "home"
        case "search": return "search"
        case "discover": return "discover"
        case "library": return "library"
        case "live-tv": return "live"
        case "calendar": return "calendar"
        }
        return "info"
    }
    readonly property color foreground: selected ? Theme.text : Theme.textMuted

    signal clicked()

    width: 212
    height: 44
    radius: 12
    color: selected ? "#24FFFFFF" : touchArea.containsMouse ? "#14FFFFFF" : "#00000000"
    Behavior on color { ColorAnimation { duration: Theme.durationFast } }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: entryAvailable ? entryLabel : entryLabel + ", unavailable"
    Accessible.onPressAction: item.clicked()

    // Return and Space activate; every other key goes on to the window. Qt moves the focus on Tab
    // right here, before the window sees the key, so the window's Tab rule is applied here too.
    Keys.onPressed: (event) => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        if (event.accepted) item.clicked()
        else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) FocusState.keyboardActive = true
    }

    onFocusedChanged: if (focused) forceActiveFocus()
    Component.onCompleted: if (focused) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, 212, 44)
    }

    MouseArea {
        id: touchArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            item.forceActiveFocus()
            item.clicked()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        color: "transparent"
        radius: 12
        border.color: Theme.accent
        border.width: item.activeFocus && FocusState.keyboardActive ? 2 : 0
    }

    Rectangle {
        x: 0
        width: 3
        height: item.selected ? 20 : 0
        y: (44 - height) / 2
        radius: 2
        color: Theme.accent
        Behavior on height {
            NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }
    }

    IconGlyph {
        x: 16
        y: 12
        name: item.iconName
        size: 20
        color: item.foreground
    }

    Text {
        x: 48
        width: 212 - 48 - 16 - (item.entryAvailable ? 0 : 7 + 12)
        height: 44
        text: item.entryLabel
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: 14
        font.weight: item.selected ? 650 : 500
        color: item.foreground
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        objectName: "unavailableDot"
        visible: !item.entryAvailable
        x: 212 - 16 - 7
        y: 18.5
        width: 7
        height: 7
        radius: 4
        color: "#FFF2B84B"
        Accessible.role: Accessible.StaticText
        Accessible.name: "unavailable"
        Accessible.ignored: !visible
    }
}
