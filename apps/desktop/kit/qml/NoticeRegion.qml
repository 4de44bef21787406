import QtQuick
import Nortavine

// A notice region: a rounded card 48 in from the section's left edge, at most 760 wide, with an
// information badge on the left and the region's title over its wrapped text. It raises nothing.
// On a page with nothing else to act on it is the page's one focus position, and under a page's
// rows a stop of its own (For you's "Couldn't load catalogs"): it takes the keyboard focus when
// the position names it (region `regionIndex`, row 0, column 0), rings under keys and reports its
// rectangle; Return, Enter or Space (the remote's OK) opens where a notice with a `target` leads
// (`host.openNoticeTarget(regionIndex)`: Live TV's "No IPTV provider" opens Settings where its card
// is), and loads the page again for any other (`host.retryRoute()`: a connection that is back
// shows the page); a click on a notice that leads somewhere does the same. The arrows lead on as
// the focus map says. A held key acts once.
Item {
    id: notice

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content" && regionIndex >= 0
                                        && FocusState.focusGroup === regionIndex && FocusState.focusRow === 0
                                        && FocusState.focusIndex === 0
    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    readonly property alias focusScope: scope

    onFocusTargetChanged: if (focusTarget) scope.forceActiveFocus()
    Component.onCompleted: if (focusTarget) scope.forceActiveFocus()

    readonly property string heading: region && region.title !== undefined && region.title !== null ? String(region.title) : ""
    readonly property string message: region && region.description !== undefined && region.description !== null
                                      ? String(region.description) : ""
    readonly property string target: region && region.target !== undefined && region.target !== null
                                     ? String(region.target) : ""
    function choose() {
        if (!notice.host)
            return
        if (notice.target !== "" && typeof notice.host.openNoticeTarget === "function")
            notice.host.openNoticeTarget(notice.regionIndex)
        else if (typeof notice.host.retryRoute === "function")
            notice.host.retryRoute()
    }
    readonly property real cardWidth: PageStateLayout.noticeWidth(width - 96)
    readonly property real textWidth: Math.max(cardWidth - 22 - 22 - 40 - 16, 0)
    readonly property real cardHeight: PageStateLayout.noticeHeight(headingText.height, messageText.height)
    readonly property alias card: card

    implicitHeight: cardHeight
    height: cardHeight

    Rectangle {
        id: card
        objectName: "card"
        x: 48
        width: notice.cardWidth
        height: notice.cardHeight
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18

        Item {
            id: scope
            objectName: "focusScope"
            anchors.fill: parent
            Keys.onPressed: (event) => {
                if (!Shared.isActivation(event)) {
                    event.accepted = false
                    return
                }
                event.accepted = true
                if (!event.isAutoRepeat)
                    notice.choose()
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                Shared.writeFocusRect(card, card.width, card.height)
                if (FocusState.keyboardActive) {
                    const p = card.mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(p.x, p.y, card.width, card.height)
                }
            }
        }

        MouseArea {
            objectName: "leadArea"
            anchors.fill: parent
            enabled: notice.target !== ""
            visible: enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: notice.choose()
        }

        Rectangle {
            id: ring
            objectName: "ring"
            x: -3
            y: -3
            width: card.width + 6
            height: card.height + 6
            radius: card.radius + 3
            color: "transparent"
            border.color: Theme.text
            border.width: notice.ringShown ? 2 : 0
            visible: notice.ringShown
        }

        Rectangle {
            id: badge
            objectName: "badge"
            x: 22
            y: 22
            width: 40
            height: 40
            radius: 20
            color: "#14FFFFFF"

            IconGlyph {
                x: 10
                y: 10
                name: "info"
                size: 20
                color: Theme.textMuted
            }
        }

        Text {
            id: headingText
            objectName: "heading"
            x: 22 + 40 + 16
            y: 22
            width: notice.textWidth
            text: notice.heading
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.Bold
            color: Theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: messageText
            objectName: "message"
            x: headingText.x
            y: headingText.y + headingText.height + 4
            width: notice.textWidth
            text: notice.message
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.textMuted
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
