import QtQuick
import Nortavine

// The guide's channel rows, 60 high at a 66 px pitch, in a list that only makes the rows near the
// screen (each made row asks the model for its logo); after the last row, while the region has
// more channels, the 48 px slot of "More channels"; over the rows, while the window holds the
// present, the 2 px now line down the whole list. The list keeps the focus highlight in view:
// it scrolls on each change of the shown highlight, and brings in the row of a focused cell that
// has not been made yet so that the cell can take the keys, with the same 4 px margin.
Item {
    id: list

    property Item page: null

    readonly property var region: page && page.region ? page.region : ({})
    readonly property var channels: page ? page.channels : null
    readonly property int channelCount: page ? page.countOf(channels) : 0
    readonly property bool hasMore: !!region.hasMore
    readonly property real gridWidth: page ? page.gridWidth : 0
    // Every row and the More channels slot are this wide: the list's width, at least a tile and its gap.
    readonly property bool compact: !!page && page.compact === true
    readonly property real viewportWidth: Math.max(width, page && page.frame ? page.frame.tileWidth + page.frame.rowSpacing : 258)
    readonly property var nowLineX: region.nowOffsetMinutes === undefined || region.nowOffsetMinutes === null
                                    ? undefined : GuideLayout.nowLineX(Number(region.nowOffsetMinutes), gridWidth, compact)
    // The rows, 60 high and 6 apart, and the More channels slot after them.
    readonly property real contentHeight: GuideLayout.channelContentHeight(channelCount, hasMore)

    implicitHeight: contentHeight

    // Set while revealFocus places a row it brings in.
    property bool revealing: false

    // Scrolls to keep the shown focus highlight in view (the rule decides; nothing when it lies
    // outside this list's column or already shows). Not while a row is brought in: its cell
    // reports itself as it is made, before the list has placed it, and again once placed.
    function followFocus() {
        if (revealing) return
        const corner = view.mapToItem(null, 0, 0)
        // The rule counts from the content's top; the view's own origin is added back.
        const target = GuideLayout.listScroll(view.contentY - view.originY, corner.x, corner.y, view.width, view.height,
                                              view.contentHeight, FocusState.shownX, FocusState.shownY, FocusState.shownHeight)
        if (target === undefined || target === null || isNaN(target)) return
        view.contentY = target + view.originY
    }
    // Makes the row of the focused cell when it lies outside the made rows: the list scrolls to
    // the row's place, which follows from its index (the list only estimates where a row it has
    // not made lies, and its own "contain" would leave the row flush with the edge, the ring cut
    // off), so that the row comes in whole with its 4 px margin. The cell takes the keys as the
    // row is made, before the list has placed it; once placed, it reports itself again, so the
    // shown highlight is where the row is (and followFocus finds it in view).
    function revealFocus() {
        if (!FocusState.keyboardActive) return
        const row = GuideLayout.rowToReveal(FocusState.zone, FocusState.focusGroup, FocusState.focusRow, list.channelCount)
        if (row < 0 || view.itemAtIndex(row) !== null) return
        const target = GuideLayout.channelRowReveal(view.contentY - view.originY, view.height, list.contentHeight, row)
        revealing = true
        try {
            if (target !== undefined && target !== null && !isNaN(target))
                view.contentY = target + view.originY
            view.forceLayout()
        } finally {
            revealing = false
        }
        const made = view.itemAtIndex(row)
        if (made) made.reportFocus()
    }

    Connections {
        target: FocusState
        function onShownSerialChanged() { list.followFocus() }
        function onFocusRowChanged() { list.revealFocus() }
        function onFocusGroupChanged() { list.revealFocus() }
        function onZoneChanged() { list.revealFocus() }
        function onKeyboardActiveChanged() { list.revealFocus() }
    }

    ListView {
        id: view
        objectName: "channelView"
        anchors.fill: parent
        clip: true
        model: list.channels
        spacing: 6
        currentIndex: -1
        // The focus engine moves the focus; the list must not take the arrows itself.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        // Rows are made a little beyond the screen so the neighbour an arrow key reaches exists.
        cacheBuffer: 132
        // A row scrolled out waits to be handed the next channel coming in, cells and all, rather
        // than being made anew (see GuideChannelRow).
        reuseItems: true
        // A new channel model starts the list at its top: a focused cell further down is brought
        // back once the rows are there.
        onCountChanged: Qt.callLater(list.revealFocus)
        onModelChanged: Qt.callLater(list.revealFocus)

        delegate: GuideChannelRow {
            id: channelRow
            required property int index
            required property var model
            // Set while the row waits, hidden, to be reused: it answers to no row's name then.
            property bool pooled: false
            objectName: pooled ? "" : "row" + index
            width: list.viewportWidth
            page: list.page
            // A list model (it has `count`) gives its row as `model`; a list of maps gives each entry
            // as modelData. The model row follows changes of the row in place.
            channel: list.channels && list.channels.count !== undefined ? model : model.modelData
            // While it waits it is no channel's either: its cells follow the focus position, and a
            // hidden row still holding its old index would take the keys from the row shown for it.
            channelIndex: pooled ? -1 : index
            // Each row shown asks the model for its logo, made or handed another channel.
            function wantLogo() {
                const channels = list.channels
                if (channels && typeof channels.want === "function") channels.want(index)
            }
            Component.onCompleted: wantLogo()
            ListView.onPooled: {
                pooled = true
                // A hidden row keeps no keys: they go back to the list, as when a row is dropped.
                const focused = Window.activeFocusItem
                for (let at = focused; at; at = at.parent) {
                    if (at === channelRow) {
                        focused.focus = false
                        break
                    }
                }
            }
            ListView.onReused: {
                pooled = false
                wantLogo()
                claimFocus()
            }
        }

        footer: Item {
            objectName: "moreSlot"
            width: list.viewportWidth
            height: list.hasMore ? (list.channelCount > 0 ? 6 : 0) + 48 : 0
            Loader {
                active: list.hasMore
                y: list.channelCount > 0 ? 6 : 0
                width: list.viewportWidth
                height: 48
                sourceComponent: GuideMoreChannelsButton {
                    objectName: "moreChannels"
                    page: list.page
                    width: list.viewportWidth
                    height: 48
                }
            }
        }

        // The now line runs down the rows and the slot; it scrolls with them.
        Rectangle {
            objectName: "nowLine"
            visible: list.nowLineX !== undefined
            x: list.nowLineX !== undefined ? list.nowLineX : 0
            y: 0
            z: 100
            width: 2
            height: list.contentHeight
            color: Theme.accent
        }
    }
}
