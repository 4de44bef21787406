import QtQuick
import Nortavine

// "Load more" under a grid whose region has more titles: a centred pill 42 high, 48 in from the
// section's left edge, that asks the host for the region's next titles. While the page loads it
// reads "Loading…", is dimmed and ignores pointer and keys. It is the grid's last focus row (the
// row after the grid's lines) and takes the keyboard focus when the focus position names it.
Item {
    id: section

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    readonly property bool loading: host ? !!host.pageLoading : false
    readonly property int cardCount: region && region.cards && region.cards.count !== undefined ? region.cards.count : 0
    readonly property int gridColumns: host && host.gridColumns !== undefined ? host.gridColumns : 1
    readonly property string label: loading ? "Loading\u2026" : "Load more"
    readonly property real sectionWidth: Math.max(width - 96, 0)
    readonly property real buttonWidth: labelText.implicitWidth + 40
    readonly property real buttonX: PageStateLayout.centredX(sectionWidth, buttonWidth)
    readonly property int focusRow: PageStateLayout.loadMoreRow(cardCount, gridColumns)
    // The focus position names the button: read from FocusState's own properties so the binding
    // follows them.
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === regionIndex
                                        && FocusState.focusRow === focusRow && FocusState.focusIndex === 0
    readonly property alias focused: scope.activeFocus
    readonly property alias hovered: touch.containsMouse
    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    // Reached by tests and by the host.
    readonly property alias focusScope: scope
    readonly property alias face: face

    implicitHeight: 42
    height: 42

    function requestMore() {
        if (host)
            host.reloadCurrentPage(regionIndex)
    }

    function activate() {
        if (!loading)
            requestMore()
    }

    function takeFocus() {
        if (!loading)
            scope.forceActiveFocus()
    }

    onFocusTargetChanged: if (focusTarget) takeFocus()
    Component.onCompleted: if (focusTarget) takeFocus()

    Item {
        id: group
        objectName: "group"
        x: 48 + section.buttonX
        width: section.buttonWidth
        height: 42
        opacity: section.loading ? 0.4 : 1.0

        // The one colour under the pill: the accent at alpha 0.45.
        Rectangle {
            id: fill
            objectName: "fill"
            anchors.fill: parent
            radius: height / 2
            color: Shared.withAlpha(Theme.accent, 0.45)
        }

        Rectangle {
            id: face
            objectName: "face"
            anchors.fill: parent
            radius: height / 2
            color: section.hovered ? "#24FFFFFF" : "#14FFFFFF"
            border.width: 1
            border.color: "#14FFFFFF"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

            Accessible.role: Accessible.Button
            Accessible.name: section.label
            Accessible.onPressAction: section.activate()
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            enabled: !section.loading
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                scope.forceActiveFocus(Qt.MouseFocusReason)
                section.requestMore()
            }
        }

        Item {
            id: scope
            anchors.fill: parent
            enabled: !section.loading
            activeFocusOnTab: true
            Keys.onPressed: event => Shared.handleActivationKey(event, section.requestMore)
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                Shared.writeFocusRect(group, section.buttonWidth, 42)
                if (FocusState.keyboardActive) {
                    const p = group.mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(p.x, p.y, section.buttonWidth, 42)
                }
            }
        }

        Rectangle {
            id: ring
            objectName: "ring"
            x: -3
            y: -3
            width: section.buttonWidth + 6
            height: 48
            radius: height / 2
            color: "transparent"
            border.color: Theme.text
            border.width: section.ringShown ? 2 : 0
            visible: border.width > 0
        }

        Text {
            id: labelText
            objectName: "label"
            x: 20
            height: 42
            text: section.label
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
