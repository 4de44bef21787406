import QtQuick
import Nortavine

// A series' Episodes section: the heading, the season chips and the strip of episode cards of
// the selected season. The page places it at x 48, as wide as the page less 48; both strips
// stop 48 short of its right edge and shrink to what they hold.
//
// The chips scroll by the pointer only. The episode strip is virtualised (only the cards near
// the view are made; each asks for its still when it is made) and keeps the focused card 6 px
// inside its edges while the focus is on the episode cards, setting its offset at once.
Item {
    id: section

    // The details page (its callbacks and derived values) and its record.
    property Item view: null
    property var details: ({})

    readonly property var seasons: details && details.seasons ? details.seasons : null
    readonly property var episodes: details && details.episodes ? details.episodes : null
    readonly property int selectedSeason: details && details.selectedSeason !== undefined ? details.selectedSeason : -1
    readonly property int episodeCount: episodes && episodes.count !== undefined ? episodes.count : 0
    // Neither strip runs wider than the section less the page margin.
    readonly property real stripLimit: Math.max(width - Theme.pagePadding, 0)
    readonly property real episodeRowWidth: DetailsLayout.episodeRowWidth(episodeCount)
    // The episode card the focus names, or −1.
    readonly property int focusedEpisode: FocusState.keyboardActive && FocusState.zone === "details"
                                          && FocusState.focusGroup === 2 && FocusState.focusRow === 0
                                          ? FocusState.focusIndex : -1

    readonly property alias header: header
    readonly property alias seasonStrip: seasonStrip
    readonly property alias episodeStrip: episodeStrip

    implicitHeight: header.implicitHeight + 16 + 44 + 16 + 334

    // The episode strip's offset: 0 with the first card 6 px inside its left edge, growing as the
    // cards move left.
    function episodeOffset() { return episodeStrip.contentX - episodeStrip.originX + episodeStrip.leftMargin }
    function setEpisodeOffset(offset) { episodeStrip.contentX = offset + episodeStrip.originX - episodeStrip.leftMargin }

    // Brings the rectangle (window x and width) 6 px inside the strip, never past either end.
    function followRect(rectX, rectWidth) {
        const corner = episodeStrip.mapToItem(null, 0, 0)
        const target = DetailsLayout.episodeStripScroll(episodeOffset(), corner.x, episodeStrip.width,
                                                        episodeRowWidth, rectX, rectWidth)
        if (target !== undefined) setEpisodeOffset(target)
    }

    // Follows the shown focus rectangle while the focus is on the episode cards.
    function follow() {
        if (FocusState.zone !== "details" || FocusState.focusGroup !== 2) return
        followRect(FocusState.shownX, FocusState.shownWidth)
    }
    Connections {
        target: FocusState
        function onShownSerialChanged() { section.follow() }
    }

    // A focused card far along the strip has no delegate yet (the page came back to it, or the
    // focus moved several cards at once): scroll to where it will stand; it is made there, takes
    // the focus and reports itself.
    function bringFocusedEpisode() {
        const i = focusedEpisode
        if (i < 0 || i >= episodeCount || episodeStrip.itemAtIndex(i)) return
        const corner = episodeStrip.mapToItem(null, 0, 0)
        followRect(corner.x + DetailsLayout.episodeCardX(i) - episodeOffset(), DetailsLayout.episodeCardWidth)
    }
    onFocusedEpisodeChanged: bringFocusedEpisode()
    Component.onCompleted: Later.call(section, section.bringFocusedEpisode)

    RowHeader {
        id: header
        objectName: "episodesHeader"
        width: Math.max(section.width - Theme.pagePadding, 0)
        height: implicitHeight
        title: "Episodes"
    }

    ListView {
        id: seasonStrip
        objectName: "seasonStrip"
        y: header.height + 16
        width: Math.min(section.stripLimit, contentWidth + leftMargin + rightMargin)
        height: 44
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 4
        rightMargin: 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        // A series has a handful of seasons: every chip is made, so each can take the focus.
        cacheBuffer: 4000
        model: section.seasons

        delegate: SeasonChip {
            required property var model
            index: model.index
            y: 4
            view: section.view
            label: model.label !== undefined ? String(model.label) : ""
            selected: index === section.selectedSeason
        }
    }

    ListView {
        id: episodeStrip
        objectName: "episodeStrip"
        y: seasonStrip.y + 44 + 16
        width: Math.min(section.stripLimit, section.episodeRowWidth)
        height: 334
        orientation: ListView.Horizontal
        spacing: DetailsLayout.episodeCardSpacing
        leftMargin: DetailsLayout.episodeStripInset
        rightMargin: DetailsLayout.episodeStripInset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        // The cards in view and two beyond each edge.
        cacheBuffer: 2 * (DetailsLayout.episodeCardWidth + DetailsLayout.episodeCardSpacing)
        model: section.episodes

        delegate: EpisodeCard {
            required property var model
            index: model.index
            y: 6
            view: section.view
            label: model.label !== undefined ? String(model.label) : ""
            title: model.title !== undefined ? String(model.title) : ""
            subtitle: model.subtitle !== undefined ? String(model.subtitle) : ""
            overview: model.overview !== undefined ? String(model.overview) : ""
            released: model.released !== undefined ? String(model.released) : ""
            rating: model.rating !== undefined ? String(model.rating) : ""
            still: model.still !== undefined ? model.still : ""
            hasStill: !!model.hasStill
            progress: model.progress !== undefined ? model.progress : 0
            watched: !!model.watched
            Component.onCompleted: {
                if (section.episodes && section.episodes.want) section.episodes.want(index)
            }
        }
    }
}
