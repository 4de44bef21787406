import QtQuick
import Nortavine

// One tile of the navigation row: 280 high, `tileWidth` wide, a rounded panel with the page's
// icon (72, in the accent) or the entry's picture in its place, the title under it (up to 28 px,
// less in a narrow tile) and the description when the entry has one. The body lifts while
// pointed or focused; the accent border (3 px) marks the focused tile. The tile takes the
// keyboard focus when the focus position is its own (zone "content", `focusGroup`, row 0,
// `itemIndex`) while keys are in use, also when it is made so, and reports its window rectangle
// on gaining it. Return or Space raise `activated` once per press (a held key's repeats are
// taken and do nothing); a click leaves keyboard mode, takes the focus and raises it; every
// other key travels on to the page.
Item {
    id: tile

    property int itemIndex: 0
    property int focusGroup: 0
    property real tileWidth: 0
    property string title: ""
    property string description: ""
    property string iconName: "grid"
    property url image: ""
    property bool hasImage: false
    signal activated(int index)

    readonly property real tileHeight: TileStripRules.tileHeight
    readonly property real textWidth: TileStripRules.textWidth(tileWidth)
    readonly property bool hovered: touch.containsMouse
    readonly property bool hasFocus: tile.activeFocus
    readonly property bool pictureShown: hasImage && String(image) !== ""
    // The focus position names this tile while keys are in use.
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === focusGroup && FocusState.focusRow === 0
                                        && FocusState.focusIndex === itemIndex

    width: tileWidth
    height: tileHeight
    implicitWidth: tileWidth
    implicitHeight: tileHeight
    activeFocusOnTab: true

    function press() { tile.activated(tile.itemIndex) }
    function takeFocusIfNamed() {
        if (tile.focusTarget && !tile.activeFocus)
            tile.forceActiveFocus()
    }

    onFocusTargetChanged: takeFocusIfNamed()
    // Made while named: once now, and again on the next turn, once the page's list has set up
    // the section it is in (the list hands the focus to its first section as it makes it). The
    // timer goes with the tile, so a tile gone meanwhile is not called.
    Component.onCompleted: {
        takeFocusIfNamed()
        if (focusTarget)
            madeNamed.start()
    }
    Timer {
        id: madeNamed
        interval: 0
        onTriggered: tile.takeFocusIfNamed()
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        Shared.writeFocusRect(tile, tile.width, tile.tileHeight)
        if (FocusState.keyboardActive) {
            const p = tile.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(p.x, p.y, tile.width, tile.tileHeight)
        }
    }

    Keys.onPressed: event => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat)
            tile.press()
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 18
        color: tile.hovered || tile.hasFocus ? Theme.surfaceRaised : Theme.surface
        border.width: tile.hasFocus ? 3 : 1
        border.color: tile.hasFocus ? Theme.accent : "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: tile.title
        Accessible.onPressAction: tile.press()
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            FocusState.keyboardActive = false
            tile.forceActiveFocus(Qt.MouseFocusReason)
            tile.press()
        }
    }

    Column {
        objectName: "content"
        x: TileStripRules.inset
        width: tile.textWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: TileStripRules.gap

        IconGlyph {
            objectName: "icon"
            visible: !tile.pictureShown
            x: TileStripRules.iconLeft(tile.tileWidth) - TileStripRules.inset
            name: tile.iconName
            size: TileStripRules.iconSize
            strokeWidth: 1.3
            color: Theme.accent
        }

        Image {
            objectName: "picture"
            visible: tile.pictureShown
            width: tile.textWidth
            height: TileStripRules.pictureHeight
            source: tile.pictureShown ? String(tile.image) + "?corner=" + Math.round(Theme.length12) : ""
            sourceSize.width: Math.ceil(tile.textWidth)
            sourceSize.height: TileStripRules.pictureHeight
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        Text {
            objectName: "title"
            width: tile.textWidth
            horizontalAlignment: Text.AlignHCenter
            text: tile.title
            textFormat: Text.PlainText
            font.pixelSize: Math.max(1, Math.round(TileStripRules.titleSize(tile.tileWidth)))
            font.weight: Font.ExtraBold
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: tile.title
        }

        Text {
            objectName: "description"
            visible: text !== ""
            width: tile.textWidth
            horizontalAlignment: Text.AlignHCenter
            text: tile.description
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: tile.description
        }
    }
}
