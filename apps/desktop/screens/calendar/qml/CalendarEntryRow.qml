import QtQuick
import Nortavine

// One entry of the day panel: the poster (58 x 87; a team's logo whole in it) at its left, then
// its title (at most two lines), its meta line in the accent and its description (at most 54 high,
// ending with an ellipsis), or "No description yet.". At least 108 high. Takes the keyboard focus
// when the focus position names it and reports its rectangle; Return, Space, a click or the
// accessible action raise `chosen`.
Item {
    id: row

    // {poster, title, meta, description, hasPoster}
    property var entry: null
    property int entryIndex: 0
    property int focusGroup: -1
    property int focusRow: -1

    signal chosen()

    readonly property string title: entry && entry.title !== undefined ? String(entry.title) : ""
    readonly property string meta: entry && entry.meta !== undefined ? String(entry.meta) : ""
    readonly property string description: CalendarLayout.entryDescription(
        entry && entry.description !== undefined ? String(entry.description) : "")
    readonly property bool hasPoster: !!(entry && entry.hasPoster) && String(entry.poster) !== ""
    readonly property bool hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content" && focusGroup >= 0
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === focusRow
                                      && FocusState.focusIndex === 0

    height: Math.max(Math.max(87, texts.implicitHeight) + 20, 108)
    implicitHeight: height
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: CalendarLayout.entryLabel(title, meta)
    Accessible.onPressAction: row.chosen()

    Keys.onPressed: (event) => Shared.handleActivationKey(event, row.chosen)
    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: if (requested) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, height)
    }

    Rectangle {
        objectName: "frame"
        anchors.fill: parent
        radius: 12
        color: row.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.color: Theme.text
        border.width: row.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            row.forceActiveFocus()
            row.chosen()
        }
    }

    Rectangle {
        objectName: "posterFrame"
        x: 10
        y: 10
        width: 58
        height: 87
        radius: 6
        color: Theme.surfaceRaised
        clip: true
        Image {
            objectName: "poster"
            visible: row.hasPoster
            anchors.fill: parent
            source: row.hasPoster ? String(row.entry.poster) + "?corner=6" : ""
            // A team logo is shown whole; a poster fills the frame.
            fillMode: CalendarLayout.pictureWhole(sourceSize.width, sourceSize.height) ? Image.PreserveAspectFit
                                                                                           : Image.PreserveAspectCrop
            asynchronous: true
        }
    }

    Column {
        id: texts
        x: 80
        y: 10
        width: Math.max(row.width - 90, 0)
        spacing: 3
        Text {
            objectName: "title"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 700
            color: Theme.text
            // Two lines, so that a game's home team is read too ("Away Team @ Home Team").
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "meta"
            width: parent.width
            text: row.meta
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded
            font.weight: 600
            color: Theme.accent
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "description"
            width: parent.width
            height: Math.min(implicitHeight, 54)
            text: row.description
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            clip: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
