import QtQuick
import Nortavine

// The current page: chooses its slots from the first regions and the page values, lays them out and
// scrolls the focused element into view; forwards its callbacks to the root window.
//
// The page's regions are one vertical list of sections (PageSections): a grid is cut into lines of
// `gridColumns` cards, so a long catalogue holds only the lines near the screen. A focus position
// whose section has no delegate yet (Back to a deep card) is scrolled into existence; the element
// it names takes the keyboard focus when it is made.
Item {
    id: hostItem
    objectName: "pageHost"

    // ---- the root's page inputs
    property var pageRegions: null
    property string pageTitle: ""
    property string pageSubtitle: ""
    property string pageMessage: ""
    property bool pageLoading: false
    property bool pageIsHome: false
    property bool topBarLayout: false
    property var heroItem: ({})
    property bool heroShown: false
    property int heroRow: -1
    property int heroColumn: -1
    property bool videoCutout: false
    property int guideIndex: -1
    property string guideMessage: ""
    property string nowPlayingTitle: ""
    property string previewMessage: ""
    property bool previewPaused: false
    property string pageId: ""

    // ---- derived: what the pieces read
    readonly property var regionModel: pageRegions && typeof pageRegions === "object" && pageRegions.rowCount !== undefined
                                       ? pageRegions : null
    readonly property var pageSlots: PageLayout.pageSlots(sectionModel.regionCount, sectionModel.firstKind, sectionModel.secondKind,
                                                          pageMessage, pageTitle, pageLoading, pageIsHome)
    readonly property bool firstIsHero: pageSlots.firstIsHero
    readonly property bool firstIsSearch: pageSlots.firstIsSearch
    readonly property bool firstIsGuide: pageSlots.firstIsGuide
    readonly property bool settingsPage: pageSlots.settingsPage
    readonly property int calendarIndex: pageSlots.calendarIndex
    readonly property bool scrollAreaShown: pageSlots.scrollAreaShown
    readonly property bool discoverPage: PageLayout.discoverPage(pageId)
    readonly property real searchPanelWidth: PageLayout.searchPanelWidth(firstIsSearch, width)
    readonly property real contentWidth: width - searchPanelWidth
    readonly property real heroHeight: PageLayout.heroHeight(height, sectionModel.wideAt1, sectionModel.wideAt2, Theme.cardScale, heroShown)
    readonly property real heroAreaHeight: firstIsHero ? heroHeight : 0
    // The search column's top (its field), 44 below the page's top.
    readonly property real searchColumnTop: 44
    // The one column count: the root's `gridColumns` (the focus engine's) is this number.
    readonly property int gridColumns: PageLayout.gridColumns(width, searchPanelWidth, Theme.cardScale)
    // The minutes of its window the guide shows (two hours on a small page), for the focus moves;
    // 0 without a guide.
    readonly property real guideShownMinutes: guideSlot.item && guideSlot.item.frame ? Number(guideSlot.item.frame.windowMinutes) : 0
    readonly property bool atPageTop: PageLayout.atPageTop(FocusState.keyboardActive, FocusState.zone,
                                                           FocusState.focusGroup, firstIsHero)
    property alias list: pageList
    property alias sections: sectionModel

    // ---- callbacks, by the root's names
    signal focusContentRow(int region, int day)
    signal refreshPageAt(int row, int column)
    signal activateCard(int row, int column)
    signal heroSelect(int row, int column)
    signal heroSelectShow(int row, int column, bool show)
    signal showTitleActions(int row, int column)
    signal heroActivate()
    signal choosePageOption(string kind, string value)
    signal liveWatchFromStart(int channel, int programme)
    signal liveSelectProgramme(int channel)
    signal liveCatchUp(int channel, int programme)
    signal liveToggleFavourite(int channel)
    signal openMenuEntry(int region)
    signal openPlayerForRoute(int region)
    signal reloadCurrentPage(int region)
    signal retryRoute()
    signal openNoticeTarget(int region)
    signal loadHome(int row, string action)
    signal applySearchQuery(string text)
    signal openSearchPage(string text)
    signal searchKey(string key)
    signal pageForRoute(string routeId)
    signal pageForRoute2(string routeId)
    signal focusNextFrame(bool forward)
    signal settingsFocusRequest(bool forward)
    signal focusNavigation()

    PageSections {
        id: sectionModel
        regions: hostItem.regionModel
        columns: hostItem.gridColumns
        message: hostItem.pageSlots.messagePage
        hideFilters: hostItem.calendarIndex >= 0 && !hostItem.discoverPage
    }

    // ---- keeping the focused element in view

    // Moves the list to `target` over 280 ms, easing out.
    function scrollTo(target) {
        scroller.stop()
        scrollingToTop = target <= pageList.originY + 0.5
        if (Math.abs(pageList.contentY - target) < 0.5) return
        scroller.to = target
        scroller.start()
    }

    // The list's top is known exactly only once the sections above are made: a move to the top
    // follows the top as the list finds it, and never ends above it.
    property bool scrollingToTop: false
    Connections {
        target: pageList
        function onOriginYChanged() {
            if (hostItem.scrollingToTop && scroller.running) hostItem.scrollTo(pageList.originY)
        }
    }
    function keepInBounds() {
        if (pageList.contentY < pageList.originY) pageList.contentY = pageList.originY
    }

    // The page's first frame is on the screen: only then does the list make the sections off
    // screen, so the first frame of a page makes only what it shows. Two frames after the
    // regions came, as the frame drawn while they arrived may still show the page before.
    property bool firstFrameShown: false
    property int framesSinceRegions: 0
    onPageRegionsChanged: {
        firstFrameShown = false
        framesSinceRegions = 0
    }
    Connections {
        target: hostItem.Window.window
        enabled: !hostItem.firstFrameShown
        function onFrameSwapped() {
            hostItem.framesSinceRegions += 1
            if (hostItem.framesSinceRegions >= 2) hostItem.firstFrameShown = true
        }
    }

    // True while the list brings a section in: an element made meanwhile reports where it stood
    // before the list placed it, so such reports move nothing (it reports again once placed).
    property bool placingSection: false

    // Only the page's own focus (or the navigation's, which brings the page to its top) moves the
    // page: a menu over it, a title's page or Settings report where their own focus stands, and
    // following them would leave the page cut under the hero band when the ring comes back.
    function followFocus() {
        if (!scrollAreaShown || placingSection || !visible) return
        if (FocusState.zone !== "content" && FocusState.zone !== "nav") return
        // An element the list is still making (a page built again under the ring: its rows come
        // after its first region) reports before the list has placed its section: where it stood
        // then says nothing of where it will stand. It is followed once its section is placed, so
        // the page stands the same whichever piece of the section was made first.
        if (FocusState.zone === "content" && !focusedSection()) {
            const making = sectionHolding(hostItem.Window.activeFocusItem)
            if (making) {
                followedSection = making
                followedOffset = FocusState.shownY - making.mapToItem(null, 0, 0).y
                Qt.callLater(hostItem.followAgain)
                return
            }
        }
        followedSection = focusedSection()
        followedOffset = followedSection ? FocusState.shownY - followedSection.mapToItem(null, 0, 0).y : 0
        scrollToRect(FocusState.shownY)
    }

    function scrollToRect(rectY) {
        const top = pageList.mapToItem(null, 0, 0).y
        const lowest = pageList.originY
        const highest = pageList.originY + pageList.contentHeight - pageList.height
        const lead = focusedLead(rectY)
        const shownAt = (offset) => {
            const crossing = firstIsHero ? crossingAt(offset, top) : [0, 0]
            return PageLayout.scrollTarget(atPageTop, firstIsHero, offset, lowest, highest, top, pageList.height,
                                           rectY + pageList.contentY - offset, FocusState.shownHeight, lead,
                                           crossing[0], crossing[1])
        }
        let target = shownAt(pageList.contentY)
        // Under a hero band a card the hero previews grows into the featured card, and the page
        // moves up to show it whole, the rows above it leaving. Once no card is featured and the
        // ring is still on that place (the preview over, a menu closed, the page built again under
        // the ring after a title left the row) the focused section goes back where it stood
        // before, the rows above it back as they were, when its element shows whole there. The
        // ring walking on along the row leaves the page where it stands.
        const section = firstIsHero ? focusedSection() : null
        if (section && !(heroShown && heroRow >= 0)) {
            let above = false
            if (section === restSection && section.index === restIndex && FocusState.focusRow === restFocusRow
                && FocusState.focusIndex === restFocusIndex) {
                const back = Math.max(lowest, Math.min(highest, section.y - restViewTop))
                above = back < pageList.contentY - 0.5
                // Not yet whole there (the card still shrinking back, the band changing its
                // height): the place is kept for its next report, whatever this one needs
                // meanwhile, so the order of the frames that end the preview does not matter.
                if (above && shownAt(back) === undefined) target = back
            }
            if (!above) {
                restSection = section
                restIndex = section.index
                restFocusRow = FocusState.focusRow
                restFocusIndex = FocusState.focusIndex
                restViewTop = section.y - (target !== undefined ? target : pageList.contentY)
            }
        }
        if (target !== undefined) scrollTo(target)
    }

    // Where the focused section stood in the list (its top less the list's offset) the last time
    // the page followed the focus with no card featured.
    property Item restSection: null
    property int restIndex: -1
    property int restFocusRow: -1
    property int restFocusIndex: -1
    property real restViewTop: 0

    // The piece of a made section other than the focused one that stands across the list's top
    // when the list is at `offset` (the list's top at `top` in the window): [top, bottom] in window
    // coordinates below the gap the section keeps above its piece, or [0, 0].
    function crossingAt(offset, top) {
        const item = pageList.itemAt(1, offset)
        if (!item || item.sectionKind === undefined || item === focusedSection()) return [0, 0]
        return [top + item.y + item.gap - offset, top + item.y + item.height - offset]
    }

    // The list's section that `item` stands in, made or still being made; null outside the list.
    function sectionHolding(item) {
        while (item && item.parent !== pageList.contentItem) item = item.parent
        return item && item.sectionKind !== undefined ? item : null
    }

    // The section of the page's content that holds the focus, when it is made.
    function focusedSection() {
        if (FocusState.zone !== "content") return null
        const at = sectionModel.sectionOf(FocusState.focusGroup, FocusState.focusRow)
        return at >= 0 ? pageList.itemAtIndex(at) : null
    }

    // How far above the focused element (at `rectY`) its section begins (a row's header and menu
    // buttons), with the headings right above that belong to it (a grid's title over its first
    // line, the page's heading over its first region): they show with it. 0 off the page's
    // content or when its section is not made.
    function focusedLead(rectY) {
        const section = focusedSection()
        if (!section) return 0
        const kinds = sectionModel.kinds()
        let headTop = section.mapToItem(null, 0, 0).y
        for (let i = section.index - 1; i >= 0; --i) {
            const before = pageList.itemAtIndex(i)
            const heading = kinds[i] === "message"
                            || (kinds[i] === "gridHeader" && (!before || before.regionIndex === section.regionIndex))
            if (!heading) break
            // Scrolled off and not made: the page's heading begins where the list does.
            if (before) headTop = before.mapToItem(null, 0, 0).y
            else if (i === 0) headTop = pageList.mapToItem(null, 0, 0).y + pageList.originY - pageList.contentY
            else break
        }
        return Math.max(0, rectY - headTop)
    }

    // The focused element moved with the page's layout since it reported (a featured card above it
    // shrinking back, the hero band growing or shrinking): follow it again where it stands now.
    property Item followedSection: null
    property real followedOffset: 0
    function followAgain() {
        const section = followedSection
        if (!section || !FocusState.keyboardActive || !scrollAreaShown || placingSection) return
        const made = focusedSection()
        // Still being made: the list calls again as it places it.
        if (!made && sectionHolding(hostItem.Window.activeFocusItem) === section) return
        if (section !== made) {
            followedSection = null
            return
        }
        scrollToRect(section.mapToItem(null, 0, 0).y + followedOffset)
    }
    Connections {
        target: hostItem.followedSection
        function onYChanged() { Qt.callLater(hostItem.followAgain) }
    }
    Connections {
        target: pageList
        function onYChanged() { Qt.callLater(hostItem.followAgain) }
        function onHeightChanged() { Qt.callLater(hostItem.followAgain) }
    }

    // A focus position inside the page whose section has no delegate: bring the section into
    // the list so that its element is made (and takes the focus). The list makes the sections of
    // new regions only when it lays out (a page built again under the ring: its first region,
    // then its rows): it lays out first, so that a section it then makes where it stands is left
    // there for the page's own rule (its element reports); only one it still has not made lies
    // away from the screen and is brought in.
    function showFocusedSection() {
        if (!FocusState.keyboardActive || FocusState.zone !== "content" || !scrollAreaShown) return
        const at = sectionModel.sectionOf(FocusState.focusGroup, FocusState.focusRow)
        if (at < 0 || pageList.itemAtIndex(at) !== null) return
        pageList.forceLayout()
        if (pageList.itemAtIndex(at) !== null) return
        scroller.stop()
        placingSection = true
        // Under a hero band the section goes to the list's top, as the page's own rule puts a row
        // that does not fit with the rows above it (whole or gone); centred, the row above would
        // stand cut under the band. Elsewhere it comes to the middle.
        pageList.positionViewAtIndex(at, firstIsHero ? ListView.Beginning : ListView.Center)
        placingSection = false
    }

    Connections {
        target: FocusState
        function onShownSerialChanged() { hostItem.followFocus() }
        function onFocusGroupChanged() { Qt.callLater(hostItem.showFocusedSection) }
        function onFocusRowChanged() { Qt.callLater(hostItem.showFocusedSection) }
        function onFocusIndexChanged() { Qt.callLater(hostItem.showFocusedSection) }
        function onZoneChanged() { Qt.callLater(hostItem.showFocusedSection) }
    }
    // New regions (Back to a page shown anew): the focus may name a section made only now.
    Connections {
        target: sectionModel
        function onRevisionChanged() { Qt.callLater(hostItem.showFocusedSection) }
        // A page shown anew has no regions while it loads: the sections of the page before go
        // then instead of being kept, so the new page's first frame neither takes them apart nor
        // hands them pieces of another kind to rebuild.
        function onFactsChanged() {
            if (sectionModel.regionCount > 0) {
                pageList.reuseItems = true
                return
            }
            pageList.reuseItems = false
            pageList.forceLayout()
        }
    }
    onAtPageTopChanged: if (atPageTop) scrollTo(pageList.originY)

    // ---- the slots, in drawing order (the guide and search slots come with their screens)

    Loader {
        id: errorSlot
        objectName: "errorSlot"
        active: hostItem.pageSlots.errorPage
        width: hostItem.width
        height: hostItem.height
        sourceComponent: ErrorPage { host: hostItem; width: hostItem.width; height: hostItem.height }
    }

    Loader {
        id: settingsSlot
        objectName: "settingsSlot"
        active: hostItem.pageSlots.settingsHeaderPage
        width: hostItem.width
        height: hostItem.height
        sourceComponent: SettingsHeaderPage { host: hostItem; width: hostItem.width; height: hostItem.height }
    }

    Loader {
        id: calendarSlot
        objectName: "calendarSlot"
        active: hostItem.pageSlots.calendarSlot
        width: hostItem.width
        height: hostItem.height
        sourceComponent: CalendarSlot { host: hostItem; width: hostItem.width; height: hostItem.height }
    }

    // The Live TV guide: the page's first region, the preview's state and the guide's requests.
    // A category and a time step are the page options "group" and "time"; "More channels" loads
    // the guide's next channels (region 0); the channel search is the page's query.
    Loader {
        id: guideSlot
        objectName: "guideSlot"
        active: hostItem.pageSlots.guideSlot
        width: hostItem.width
        height: hostItem.height
        sourceComponent: GuidePage {
            width: hostItem.width
            height: hostItem.height
            region: (hostItem.sections.revision, hostItem.sections.regionAt(0)) || ({})
            loadingMore: hostItem.pageLoading
            previewPlaying: hostItem.videoCutout
            previewChannel: hostItem.guideIndex
            previewStatus: hostItem.nowPlayingTitle
            previewMessage: hostItem.previewMessage
            previewPaused: hostItem.previewPaused
            onSelectCategory: (id) => hostItem.choosePageOption("group", id)
            onStepTime: (value) => hostItem.choosePageOption("time", value)
            onWatch: (channel, programme) => hostItem.liveCatchUp(channel, programme)
            onWatchFromStart: (channel, programme) => hostItem.liveWatchFromStart(channel, programme)
            onToggleFavourite: (channel) => hostItem.liveToggleFavourite(channel)
            onLoadMore: hostItem.reloadCurrentPage(0)
            onSearchChannels: (text) => hostItem.openSearchPage(text)
        }
        onLoaded: item.start()
    }

    // The search column: the page's first region is the search; its results are the regions
    // after it, which the list shows to the right of the column.
    Loader {
        id: searchSlot
        objectName: "searchSlot"
        active: hostItem.firstIsSearch
        // 48 in from the page's left edge and 44 down; the column is 24 % of the page's width
        // within 260..360 (the search panel less that margin), so the results begin 48 to its right.
        x: 48
        y: hostItem.searchColumnTop
        // No size of its own: a Loader given one would resize the page to it.
        sourceComponent: SearchPage {
            readonly property var first: (hostItem.sections.revision, hostItem.sections.regionAt(0)) || ({})
            query: first.query || ""
            section: 0
            pageHeight: Math.max(0, hostItem.height - hostItem.searchColumnTop)
            keyboardWidth: SearchRules.columnWidth(hostItem.width)
            recentSearches: first.recentSearches || []
            suggestions: first.suggestions || []
            onQueryEdited: (text) => hostItem.applySearchQuery(text)
            onQuerySubmitted: (text) => hostItem.openSearchPage(text)
            onKeyPressed: (key) => hostItem.searchKey(key)
            onSuggestionChosen: (text) => hostItem.openSearchPage(text)
        }
    }

    Loader {
        id: homeSlot
        objectName: "homeSlot"
        active: hostItem.pageSlots.homeSlot
        width: hostItem.width
        height: item ? item.height : 0
        sourceComponent: HomeSlot { host: hostItem }
    }

    ListView {
        id: pageList
        objectName: "pageList"
        x: hostItem.searchPanelWidth
        // Beside the search column the results start level with its field.
        y: hostItem.firstIsSearch ? hostItem.searchColumnTop : hostItem.heroAreaHeight
        width: hostItem.contentWidth
        height: hostItem.height - y
        visible: hostItem.scrollAreaShown
        clip: true
        model: sectionModel
        // The lines half a screen away are made before they show, so their pictures are on the
        // way when the keys step a line or a row; but only once the page's first frame is out, so
        // that frame makes only what it shows. A whole screen each way held a third more cards
        // and pictures than that needs.
        cacheBuffer: hostItem.firstFrameShown ? Math.max(0, Math.round(hostItem.height / 2)) : 0
        // A section scrolled away is kept for the next one of its kind: a grid line coming into
        // view takes over a line that left it, cards and all, rather than making them anew. A
        // kept section is hidden (PageSection) until it is handed its new place.
        reuseItems: true
        // Arrow keys move the controller's focus (the window's key area), never the list's own
        // current item: a key a piece does not take passes the list on its way up.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        pixelAligned: true
        delegate: PageSection { host: hostItem }
        footer: Item { width: 1; height: PageLayout.bottomInset }

        NumberAnimation {
            id: scroller
            objectName: "pageScroller"
            target: pageList
            property: "contentY"
            duration: 280
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            onFinished: hostItem.keepInBounds()
        }
    }
    PageScrollBar { flickable: pageList }

    // While the process's first page waits for its data behind the skeleton, its pieces are made
    // once, hidden (PageRehearsal), so that its first frame does not also pay for loading the fonts,
    // shaping their words and running the pieces' code for the first time. Made in the idle time
    // between frames; gone as soon as it is made, or as soon as the page comes.
    property bool rehearsed: false
    Loader {
        id: rehearsalSlot
        objectName: "rehearsalSlot"
        active: hostItem.pageSlots.placeholderPage && !hostItem.rehearsed
        asynchronous: true
        sourceComponent: PageRehearsal {}
        onLoaded: Qt.callLater(() => { if (hostItem) hostItem.rehearsed = true })
    }

    Loader {
        id: placeholderSlot
        objectName: "placeholderSlot"
        active: hostItem.pageSlots.placeholderPage
        width: hostItem.width
        height: hostItem.height
        sourceComponent: PlaceholderPage { host: hostItem; width: hostItem.width; height: hostItem.height }
    }

    Loader {
        id: loadingSlot
        objectName: "loadingSlot"
        active: hostItem.pageSlots.loadingPage
        width: hostItem.width
        height: hostItem.height
        sourceComponent: LoadingPage { host: hostItem; width: hostItem.width; height: hostItem.height }
    }
}
