import QtQuick
import Nortavine

// One group in the settings group page's list: a 48-high row with the group's icon tile, its title
// and, on the current group, an accent bar near the right edge. Focusing it selects its group; Up
// and Down move between groups, Right, Return and Space enter the group's content, and Left (with
// the sidebar) or Up on the first group (with the top bar) ask to leave the list.
Rectangle {
    id: tab

    property int index: 0
    // The group: its icon name, a region id the tab carries but does not show, and its title.
    property var group: ({ icon: "", regionId: "", title: "" })
    property bool isFirst: false
    property bool isLast: false
    // Down on the last group goes on to the page (towards the footer under the tabs).
    property bool passesDownAtEnd: false
    property bool isCurrent: false
    // Every change makes the current tab take keyboard focus.
    property int focusRequest: 0
    property bool topBarLayout: false
    property real layoutWidth: 244

    signal select()
    signal move(int delta)
    signal enter()
    signal leave()

    readonly property string groupTitle: group && group.title !== undefined ? String(group.title) : ""
    readonly property string groupIcon: group && group.icon !== undefined ? String(group.icon) : ""
    readonly property alias hasFocus: scope.activeFocus
    readonly property alias hovered: touch.containsMouse
    readonly property bool keyFocused: scope.activeFocus && FocusState.keyboardActive
    readonly property real barHeight: bar.height
    readonly property alias focusTarget: scope

    width: layoutWidth
    height: 48
    implicitWidth: layoutWidth
    implicitHeight: 48
    radius: 12
    color: keyFocused ? "#24FFFFFF" : isCurrent ? "#14FFFFFF" : hovered ? "#0AFFFFFF" : "transparent"
    Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

    Accessible.role: Accessible.PageTab
    Accessible.name: groupTitle
    Accessible.onPressAction: tab.select()

    onFocusRequestChanged: if (isCurrent) scope.forceActiveFocus()

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            tab.select()
        }
    }

    Item {
        id: scope
        anchors.fill: parent
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            FocusState.zone = "other"
            tab.select()
        }
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Up:
                if (!tab.isFirst)
                    tab.move(-1)
                else if (tab.topBarLayout)
                    tab.leave()
                break
            case Qt.Key_Down:
                if (!tab.isLast) {
                    tab.move(1)
                } else if (tab.passesDownAtEnd) {
                    event.accepted = false
                    return
                }
                break
            case Qt.Key_Right:
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
                tab.enter()
                break
            case Qt.Key_Left:
                if (!tab.topBarLayout)
                    tab.leave()
                break
            default:
                event.accepted = false
                return
            }
            event.accepted = true
        }
    }

    Rectangle {
        id: ring
        objectName: "ring"
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: Theme.text
        border.width: tab.keyFocused ? 2 : 0
        visible: border.width > 0
    }

    Rectangle {
        id: tile
        objectName: "tile"
        x: 10
        y: 8
        width: 32
        height: 32
        radius: 10
        color: tab.isCurrent ? Shared.withAlpha(Theme.accent, 0.18) : "#0DFFFFFF"

        IconGlyph {
            objectName: "icon"
            x: 7
            y: 7
            size: 18
            name: tab.groupIcon
            color: tab.isCurrent ? Theme.accent : Theme.textMuted
        }
    }

    Text {
        id: title
        objectName: "title"
        x: 54
        width: Math.max(tab.layoutWidth - 68, 0)
        height: 48
        text: tab.groupTitle
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: tab.isCurrent ? 650 : Font.Medium
        color: tab.isCurrent ? Theme.text : Theme.textMuted
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: tab.groupTitle
    }

    Rectangle {
        id: bar
        objectName: "bar"
        x: tab.layoutWidth - 12
        y: (48 - height) / 2
        width: 4
        height: tab.isCurrent ? 20 : 0
        radius: 2
        color: Theme.accent
        Behavior on height {
            NumberAnimation {
                duration: Theme.durationSlow
                easing.type: Easing.Bezier
                easing.bezierCurve: Shared.easeOutCurve
            }
        }
    }
}
