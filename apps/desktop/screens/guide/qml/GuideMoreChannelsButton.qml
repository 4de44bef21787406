import QtQuick
import Nortavine

// The pager after the last channel row: a 48 high slot holding the pill "More channels" 6 below
// its top, centred in the slot's width (from its left edge when the slot is narrower: it is never
// shrunk). It is the focus position (4, 0, 0). Activated, it raises the page's `loadMore()`.
// While the page loads (`page.loadingMore`) it reads "Loading…", dims to 0.4 and ignores every
// activation: clicks, Return, Space and the accessibility action. It keeps the keyboard focus
// meanwhile, so the focus is still there when the next channels have arrived.
// When the region says there are no further channels the button goes away; if the focus position
// was on it, the position moves where Up would take it, the last channel's first programme ("Now"
// when no channel is left), so something still holds the focus.
Item {
    id: more
    objectName: "guideMoreChannelsButton"

    property Item page: null

    readonly property bool loading: page ? page.loadingMore : false
    // The region still offers further channels (the page shows the button only then).
    readonly property bool wanted: !!(page && page.region && page.region.hasMore)
    readonly property alias button: pill

    implicitWidth: pill.width
    implicitHeight: 48

    // The focus position leaves the button for the grid when the button is no longer wanted; a page
    // that is going away (its region is no guide any more, or still offers more) moves nothing.
    function moveFocusAway() {
        const p = more.page
        if (!p || !p.region || p.region.hasMore)
            return
        if (p.region.kind !== undefined && p.region.kind !== "guide")
            return
        const target = GuideSideRules.focusAfterMoreChannels(FocusState.zone, FocusState.focusGroup, FocusState.focusRow,
                                                             FocusState.focusIndex, p.countOf(p.region.channels))
        if (target === undefined || target === null)
            return
        // Row and column first: the group changes last, so no position on the way names
        // another element (the first channel's cells would take the focus on the way).
        FocusState.focusRow = target.row
        FocusState.focusIndex = target.index
        FocusState.focusGroup = target.group
    }
    onWantedChanged: if (!wanted) moveFocusAway()
    Component.onDestruction: moveFocusAway()

    GuidePillButton {
        id: pill
        objectName: "moreChannelsPill"
        x: GuideSideRules.moreChannelsX(more.width, width)
        y: 6
        width: implicitWidth
        label: GuideSideRules.moreChannelsLabel(more.loading)
        iconName: ""
        focusGroup: 4
        focusRow: 0
        focusColumn: 0
        opacity: more.loading ? 0.4 : 1
        onActivated: {
            if (more.loading || !more.page)
                return
            more.page.loadMore()
        }
    }

    // While loading, the pointer reaches nothing under it: no click, no hover.
    MouseArea {
        objectName: "loadingShield"
        x: pill.x
        y: pill.y
        width: pill.width
        height: pill.height
        enabled: more.loading
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }
}
