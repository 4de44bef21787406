import QtQuick
import Nortavine

// One section of the page's list: the piece its kind names, `gap` below the section before it.
// Rows run from 48 to the right edge; the grid's header and lines keep 48 clear on both sides; the
// pieces that keep their own 48 margins (a hero region, the page message, filters, notices and
// "Load more") get the whole width. A piece sets its own implicitHeight; the section follows it.
Item {
    id: section
    property Item host: null
    required property int index
    required property string sectionKind
    required property int regionIndex
    required property int line
    required property int firstCard
    required property int cardCount
    required property real gap
    required property var region
    required property var cards

    readonly property real contentWidth: host ? host.contentWidth : 0
    readonly property bool ownMargins: sectionKind === "hero" || sectionKind === "message" || sectionKind === "filters"
                                       || sectionKind === "notice" || sectionKind === "loadMore"
                                       || sectionKind === "navigation"
    readonly property real pieceX: ownMargins ? 0 : 48
    readonly property real pieceWidth: ownMargins ? contentWidth
                                       : sectionKind === "row" ? contentWidth - 48 : contentWidth - 96
    readonly property real pieceHeight: {
        const item = piece.item
        const own = item ? item.implicitHeight : 0
        switch (sectionKind) {
        case "hero": return PageLayout.heroRegionHeight
        case "loadMore": return PageLayout.loadMoreHeight
        case "navigation": return TileStripRules.stripHeight
        case "gridLine": return PageLayout.gridLineHeight(Theme.cardScale)
        case "row": return own > 0 ? own : PageLayout.rowHeight(!!(region && region.wideCards), Theme.cardScale)
        }
        return own
    }

    // Where the list puts this section when it makes it below the one before (a page's sections
    // are made top down), known before the section's pieces are made; -1 when it is made otherwise
    // (scrolling up, a section brought in for the focus).
    readonly property real placedTop: {
        const view = ListView.view
        if (!view) return -1
        if (index === 0) return 0
        const before = view.itemAtIndex(index - 1)
        return before ? before.y + before.height : -1
    }

    objectName: "section" + index
    // The list gives its current section (the first) the focus within it whenever it makes that
    // section, which takes the keys from a piece the focus position named and that the list made
    // first. A section holds no focus of its own: the element the position names takes it back.
    onActiveFocusChanged: if (activeFocus) Qt.callLater(section.giveFocusBack)
    function giveFocusBack() {
        if (!activeFocus || !FocusState.keyboardActive || FocusState.zone !== "content") return
        const column = FocusState.focusIndex
        FocusState.focusIndex = -1
        FocusState.focusIndex = column
    }
    // Kept by the list for reuse: hidden, so nothing in it counts as shown or takes the keys,
    // until the list hands it a new place.
    // A section handed a new place may show another page's cards at the same indexes: its piece
    // reads and asks for them again.
    ListView.onPooled: visible = false
    ListView.onReused: {
        visible = true
        if (piece.item && typeof piece.item.sectionReused === "function") piece.item.sectionReused()
    }
    width: contentWidth
    height: gap + pieceHeight

    Loader {
        id: piece
        x: section.pieceX
        y: section.gap
        width: section.pieceWidth
        sourceComponent: {
            switch (section.sectionKind) {
            case "message": return messagePiece
            case "row": return rowPiece
            case "hero": return heroPiece
            case "filters": return section.host && section.host.discoverPage ? filterBarPiece : filterChipsPiece
            case "notice": return noticePiece
            case "gridHeader": return gridHeaderPiece
            case "gridLine": return gridLinePiece
            case "loadMore": return loadMorePiece
            case "navigation": return navigationPiece
            }
            return null
        }
    }

    Component {
        id: messagePiece
        MessagePage { host: section.host; width: section.pieceWidth }
    }
    Component {
        id: rowPiece
        ContentRow {
            host: section.host
            regionIndex: section.regionIndex
            region: section.region
            width: section.pieceWidth
            pageTop: section.placedTop >= 0 ? section.placedTop + section.gap : -1
            leadAbove: section.gap
        }
    }
    Component {
        id: heroPiece
        HeroRegion {
            host: section.host
            regionIndex: section.regionIndex
            region: section.region
            width: section.pieceWidth
            height: PageLayout.heroRegionHeight
        }
    }
    Component {
        id: filterBarPiece
        FilterBar { host: section.host; regionIndex: section.regionIndex; region: section.region; width: section.pieceWidth }
    }
    Component {
        id: filterChipsPiece
        FilterChipsRow { host: section.host; regionIndex: section.regionIndex; region: section.region; width: section.pieceWidth }
    }
    Component {
        id: noticePiece
        NoticeRegion { host: section.host; regionIndex: section.regionIndex; region: section.region; width: section.pieceWidth }
    }
    Component {
        id: gridHeaderPiece
        GridHeader { title: section.region && section.region.title !== undefined ? String(section.region.title) : ""; width: section.pieceWidth }
    }
    Component {
        id: gridLinePiece
        GridLine {
            host: section.host
            regionIndex: section.regionIndex
            firstCard: section.firstCard
            cardCount: section.cardCount
            cards: section.cards
            width: section.pieceWidth
        }
    }
    Component {
        id: loadMorePiece
        LoadMoreButton {
            host: section.host
            regionIndex: section.regionIndex
            region: section.region
            width: section.pieceWidth
            height: PageLayout.loadMoreHeight
        }
    }

    // A navigation region: its tiles open other pages; tile i is the region's focus (0, i).
    Component {
        id: navigationPiece
        BrowseTileStrip {
            width: section.pieceWidth
            tiles: section.region ? section.region.tabs : null
            focusGroup: section.regionIndex
            onTileActivated: (i) => { if (section.host) section.host.activateCard(section.regionIndex, i) }
        }
    }
}
