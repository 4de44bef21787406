import QtQuick
import Nortavine

// One programme on a channel row's minute axis: its title (a rewind badge before it when a finished
// programme can be played from catch-up) over its time text, coloured by whether it has finished,
// is on now (with the aired part as a bar along the bottom) or is still to come. It takes the keys
// when the focus position names it (zone "content", group 3, its channel, its column), then makes
// itself the page's selection and reports its rectangle. Return, Space, a click or the accessible
// action select it and ask the page to watch it, once per press: a held key's repeats do nothing.
// Every other key goes on to the window. The pointer is the row's: one mouse area over the row's
// programme area tells each cell whether it lies under the pointer (`pointerCell`) and hands a
// click to the cell there (`click()`); a cell makes as few items as it can, since a screenful of
// rows holds a hundred or more of them.
Item {
    id: cell

    property Item page: null
    // {title, timeText, category, description, progress, offsetMinutes, lengthMinutes, hasCatchUp, onAir, finished}
    property var programme: null
    property int channelIndex: -1
    property int programmeIndex: -1
    // The cell under the pointer in this cell's row (the row's mouse area says), or null.
    property Item pointerCell: null

    readonly property string title: programme && programme.title !== undefined ? String(programme.title) : ""
    readonly property string timeText: programme && programme.timeText !== undefined ? String(programme.timeText) : ""
    readonly property real offsetMinutes: programme && programme.offsetMinutes !== undefined ? Number(programme.offsetMinutes) : 0
    readonly property real lengthMinutes: programme && programme.lengthMinutes !== undefined ? Number(programme.lengthMinutes) : 0
    readonly property real progress: programme && programme.progress !== undefined ? Number(programme.progress) : 0
    readonly property bool onAir: !!(programme && programme.onAir)
    readonly property bool finished: !!(programme && programme.finished)
    readonly property bool hasCatchUp: !!(programme && programme.hasCatchUp)

    readonly property real gridWidth: page ? page.gridWidth : 0
    readonly property bool compact: !!page && page.compact === true
    readonly property bool hovered: pointerCell !== null && pointerCell === cell
    readonly property bool hasFocus: activeFocus
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    readonly property bool selected: !!page && page.selectedChannel === channelIndex && page.selectedProgramme === programmeIndex
    // The focus position names this cell (bound to the position's parts, so it re-evaluates).
    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content" && FocusState.focusGroup === 3
                                      && FocusState.focusRow === channelIndex && FocusState.focusIndex === programmeIndex
    readonly property var look: GuideLayout.cellLook(onAir, finished, hovered, ringShown, selected)

    x: GuideLayout.cellX(offsetMinutes, gridWidth, compact)
    y: 0
    width: GuideLayout.cellWidth(lengthMinutes, gridWidth, compact)
    height: 60
    activeFocusOnTab: true

    function select() {
        if (page) page.select(channelIndex, programmeIndex)
    }
    function activate() {
        if (!page) return
        page.select(channelIndex, programmeIndex)
        page.watch(channelIndex, programmeIndex)
    }
    // A click on the cell (the row's mouse area hands it over): the pointer hides every ring, the
    // cell takes the keys and is activated.
    function click() {
        FocusState.keyboardActive = false
        cell.forceActiveFocus(Qt.MouseFocusReason)
        cell.activate()
    }
    // Takes the keys when the focus position names this cell (made, or handed a new row).
    function claimFocus() {
        if (requested) forceActiveFocus()
    }
    // While it holds the keys under keys: its window rectangle is the shown focus.
    function reportRect() {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, height)
    }

    Keys.onPressed: (event) => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        // Taken either way: a held key's repeats never travel on to the window (nor the player).
        event.accepted = true
        if (!event.isAutoRepeat)
            cell.activate()
    }
    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: claimFocus()
    onActiveFocusChanged: {
        if (!activeFocus) return
        select()
        reportRect()
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 8
        color: {
            switch (cell.look.fill) {
            case "accentStrong": return Shared.withAlpha(Theme.accent, 0.32)
            case "accent": return Shared.withAlpha(Theme.accent, 0.22)
            case "hovered": return "#24FFFFFF"
            case "finished": return Theme.surface
            }
            return Theme.surfaceRaised
        }
        border.width: cell.look.borderWidth
        border.color: cell.look.edge === "ring" ? Theme.text : cell.look.edge === "selected" ? Theme.accent : "#14FFFFFF"

        Accessible.role: Accessible.Button
        Accessible.name: cell.title + ", " + cell.timeText
        Accessible.onPressAction: cell.activate()
    }

    // The texts, made only while the cell is wide enough to show them and lies in the row's
    // visible programme area: a row carries many cells outside the window (slivers, or beyond its
    // end), and the texts are what costs. They elide to the cell's width; only a cell too narrow
    // for the badge and an ellipsis clips. The title is the texts' own item, as large as the cell
    // and placed by its padding; the time text and the rewind badge (made only when shown) lie in it.
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property bool textsShown: width > 18 && x < areaWidth && x + width > 0
    Loader {
        objectName: "texts"
        anchors.fill: parent
        active: cell.textsShown
        clip: cell.width < 40
        sourceComponent: Text {
            id: titleText
            objectName: "title"
            // The title over the time text, centred as one block in the cell (10 px in, 8 px kept
            // free at the right, the badge and a 5 px gap before the title when shown).
            readonly property real blockTop: Math.round((cell.height - contentHeight - 2 - timeText.implicitHeight) / 2)
            leftPadding: 10 + (badge.active ? 12 + 5 : 0)
            rightPadding: 8
            topPadding: blockTop
            text: cell.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: cell.onAir ? 700 : 600
            color: cell.finished ? Theme.textMuted : Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text

            Loader {
                id: badge
                objectName: "catchUpBadge"
                active: cell.finished && cell.hasCatchUp
                visible: active
                x: 10
                y: titleText.blockTop + (titleText.contentHeight - 12) / 2
                width: active ? 12 : 0
                height: 12
                sourceComponent: IconGlyph { name: "rewind"; size: 12; color: Theme.textMuted }
            }
            Text {
                id: timeText
                objectName: "timeText"
                x: 10
                y: titleText.blockTop + titleText.contentHeight + 2
                width: Math.max(cell.width - 18, 0)
                text: cell.timeText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: Theme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // The aired part along the bottom edge (only on the programme on now): the bottom 3 px of a
    // rounded cell-sized shape, cut at the aired width, so its ends follow the cell's rounded
    // corners.
    Loader {
        objectName: "progressSlot"
        active: cell.onAir
        y: cell.height - 3
        width: GuideLayout.progressWidth(cell.width, cell.progress)
        height: 3
        sourceComponent: Item {
            objectName: "progressBar"
            clip: true
            Rectangle {
                y: -(cell.height - 3)
                width: cell.width
                height: cell.height
                radius: 8
                color: Theme.accent
            }
        }
    }
}
