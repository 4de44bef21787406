import QtQuick
import Nortavine

// The Live TV guide page: the preview pane (the 420 × 236 video box beside the selected programme
// and its actions) over the lower area (the category column with the channel search beside the
// guide grid: the time bar, the notice line and the channel list). The page host binds the inputs
// and handles the seven requests; the pieces read the page and raise its requests themselves.
//
// The page holds no data and takes no keys. Where each area sits comes from GuideLayout (the
// frame's rules in core/guide_layout.hpp); the keyboard focus follows the shared focus position
// (each focusable takes it when the position is its own, and the page hands it over once more at
// start-up); the lists scroll to the shown focus rectangle with GuideLayout.listScroll. Nothing
// here paints: while a channel plays in the preview the window is see-through inside the video
// box, and the page must not cover it.
Item {
    id: page
    objectName: "guidePage"

    // ---- inputs, bound by the page host
    property var region: ({})
    property bool loadingMore: false
    property bool previewPlaying: false
    property int previewChannel: -1
    property string previewStatus: ""
    // Why the channel in the preview does not play (its stream stopped, or it is paused); "" while
    // it does.
    property string previewMessage: ""
    // The message says it is paused: its stream is still there to take full screen.
    property bool previewPaused: false

    // ---- the selection: the row and cell the preview pane describes. Until a cell is chosen (the
    // ring has not entered the guide yet) it is the programme on air of the first channel, and
    // follows the line of now; choosing a cell (`select`) ends that binding. Another list of
    // channels (another category or search) holds nothing chosen yet: the selection starts over,
    // as the focus forgets the programme it remembered.
    property int selectedChannel: 0
    property int selectedProgramme: describedOnFirstChannel()
    function describedOnFirstChannel() {
        return GuideLayout.describedProgramme((rowOf(channels, selectedChannel, channelsRevision) || {}).programmes)
    }
    readonly property string listShown: region ? String(region.selectedCategory || "") + "\n" + String(region.searchText || "") : ""
    onListShownChanged: {
        selectedChannel = 0
        selectedProgramme = Qt.binding(describedOnFirstChannel)
    }

    function countOf(list) {
        return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
    }
    // `revision` only makes a binding read the row again when it changes.
    function rowOf(list, row, revision) {
        if (!list || row < 0 || row >= countOf(list)) return ({})
        return list.get !== undefined ? list.get(row) : list[row]
    }
    readonly property var channels: region && region.channels ? region.channels : null
    readonly property var categories: region && region.categories ? region.categories : null
    // Bumped whenever a channel row changes in place (the guide's clock moved on, a favourite was
    // set): the selection's records are read again.
    property int channelsRevision: 0
    Connections {
        // A model (a plain list, as tests give, has no signals).
        target: page.channels && page.channels.count !== undefined ? page.channels : null
        ignoreUnknownSignals: true
        function onDataChanged() { page.channelsRevision++ }
    }
    readonly property var selectedChannelData: rowOf(channels, selectedChannel, channelsRevision)
    readonly property var selectedProgrammeData: rowOf(selectedChannelData ? selectedChannelData.programmes : null, selectedProgramme)

    // ---- the frame: every area's place for the page's size (the page inset on both sides)
    // A narrow or low page takes the compact layout (GuideLayout.pageFrame tells which, and its
    // measures): a smaller preview box, a narrower category column and tile, a two-hour window.
    readonly property var frame: GuideLayout.pageFrame(width, height, Theme.pagePadding)
    readonly property real inset: frame.inset
    readonly property bool compact: frame.compact === true
    readonly property real contentWidth: frame.contentWidth
    readonly property real infoColumnWidth: frame.infoWidth
    readonly property real lowerAreaHeight: frame.lowerHeight
    // A page too narrow for the category column folds it into a chooser in a bar over the grid,
    // beside the search field; the grid then spans the content's width below the bar.
    readonly property bool categoriesFolded: frame.categoriesFolded === true
    // The guide grid's width: the minute axis is (gridWidth − 258) / 240 px a minute.
    readonly property real gridWidth: frame.gridWidth
    // The channel list is as wide as the grid; its rows (and the More channels slot) too, but
    // never narrower than a row's tile and gap.
    readonly property real channelListWidth: gridWidth
    readonly property real channelRowWidth: Math.max(channelListWidth, frame.tileWidth + frame.rowSpacing)
    // The video box, in page coordinates (the preview pane publishes its window rectangle).
    readonly property rect previewBox: Qt.rect(inset, frame.previewY, frame.previewWidth, frame.previewHeight)
    readonly property bool noticeShown: !!region && typeof region.emptyMessage === "string" && region.emptyMessage !== ""
    readonly property bool moreShown: !!region && region.hasMore === true
    readonly property real channelContentHeight: GuideLayout.channelContentHeight(countOf(channels), moreShown)

    // ---- the page's own seven focusables: each flag holds while the focus position is its own
    // (and keys are in use)
    function focusIsAt(group, row, column) {
        return FocusState.keyboardActive && FocusState.zone === "content" && FocusState.focusGroup === group
               && FocusState.focusRow === row && FocusState.focusIndex === column
    }
    readonly property bool watchFocused: focusIsAt(0, 0, 0)
    readonly property bool fromStartFocused: focusIsAt(0, 0, 1)
    readonly property bool favouriteFocused: focusIsAt(0, 0, 2)
    readonly property bool searchFocused: focusIsAt(5, 0, 0)
    readonly property bool earlierFocused: focusIsAt(2, 0, 0)
    readonly property bool nowFocused: focusIsAt(2, 0, 1)
    readonly property bool laterFocused: focusIsAt(2, 0, 2)

    // ---- the folded page's keys
    // On the bar's search field and chooser, in the chooser's list and on the time steps below the
    // bar, some keys go elsewhere than the page-wide focus map would send them (see
    // GuideSideRules.foldedKey): this takes such a key, writes the position it names, and answers
    // the step ("pass": the key is not taken and travels on; "open", "close": the chooser's list is
    // to open or close).
    function keyName(event) {
        switch (event.key) {
        case Qt.Key_Up: return "up"
        case Qt.Key_Down: return "down"
        case Qt.Key_Left: return "left"
        case Qt.Key_Right: return "right"
        case Qt.Key_Escape:
        case Qt.Key_Back: return "back"
        }
        return Shared.isActivation(event) ? "select" : ""
    }
    function foldedStep(event, listOpen) {
        if (!categoriesFolded || FocusState.zone !== "content")
            return "pass"
        const key = keyName(event)
        if (key === "")
            return "pass"
        const answer = GuideSideRules.foldedKey(FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex, key,
                                                listOpen, categoryColumn.selectedRow, countOf(categories))
        if (answer.step === "pass")
            return "pass"
        FocusState.keyboardActive = true
        if (answer.step === "move" || answer.step === "open") {
            // Row and column first: the group changes last, so no position on the way names
            // another element.
            FocusState.focusRow = answer.row
            FocusState.focusIndex = answer.index
            FocusState.focusGroup = answer.group
        }
        return answer.step
    }

    // ---- requests, handled by the page host
    signal watch(int channel, int programme)
    signal watchFromStart(int channel, int programme)
    signal toggleFavourite(int channel)
    signal selectCategory(string id)
    signal stepTime(string value)
    signal searchChannels(string text)
    signal loadMore()

    function select(channel, programme) {
        selectedChannel = channel
        selectedProgramme = programme
    }

    // Run by the page host once the inputs are bound: the video box's window rectangle goes to
    // PreviewArea, and the element at the current focus position (Back to the guide with the
    // focus saved on "Now", say) takes the keys at once. The pieces follow the position
    // themselves from then on; the page hands the keys on once more whenever one of its seven
    // flags turns true.
    property bool started: false
    function start() {
        if (typeof previewPane.publishPreviewArea === "function") previewPane.publishPreviewArea()
        started = true
        focusCurrent()
    }

    // The focusable of the page at the focus position: an element with `focusGroup`, `focusRow`
    // and `focusColumn` (the pill buttons, the cells) naming it, or the search field at (5, 0, 0).
    function focusableAt(item, group, row, column) {
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const kid = kids[i]
            if (!kid.visible) continue
            if (kid.focusGroup === group && kid.focusRow === row && kid.focusColumn === column) return kid
            if (group === 5 && row === 0 && column === 0
                && (kid.objectName === "guideSearchField" || String(kid).indexOf("GuideSearchField") === 0)) return kid
            const inside = focusableAt(kid, group, row, column)
            if (inside) return inside
        }
        return null
    }
    function within(item, ancestor) {
        for (let at = item; at; at = at.parent)
            if (at === ancestor) return true
        return false
    }
    function focusCurrent() {
        if (!FocusState.keyboardActive || FocusState.zone !== "content") return
        const target = focusableAt(page, FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex)
        if (!target) return
        const active = page.Window.activeFocusItem
        // Already there (the element took the keys itself, perhaps on an inner part of it).
        if (active && within(active, target)) return
        target.forceActiveFocus()
    }
    function followFlag(now) { if (now && started) focusCurrent() }
    onWatchFocusedChanged: followFlag(watchFocused)
    onFromStartFocusedChanged: followFlag(fromStartFocused)
    onFavouriteFocusedChanged: followFlag(favouriteFocused)
    onSearchFocusedChanged: followFlag(searchFocused)
    onEarlierFocusedChanged: followFlag(earlierFocused)
    onNowFocusedChanged: followFlag(nowFocused)
    onLaterFocusedChanged: followFlag(laterFocused)

    // ---- the areas

    GuidePreviewPane {
        id: previewPane
        objectName: "guidePreviewPane"
        page: page
        x: page.inset
        y: page.frame.previewY
        width: page.contentWidth
        height: page.frame.paneHeight
    }

    Item {
        id: lowerArea
        objectName: "guideLowerArea"
        x: page.inset
        y: page.frame.lowerY
        width: page.contentWidth
        height: page.lowerAreaHeight

        GuideCategoryColumn {
            id: categoryColumn
            objectName: "guideCategoryColumn"
            page: page
            x: 0
            y: 0
            // Folded, it spans the lower area (its bar, and its list's panel over the grid).
            z: page.categoriesFolded ? 2 : 0
            width: page.categoriesFolded ? page.contentWidth : page.frame.categoryWidth
            height: lowerArea.height
        }

        Item {
            id: grid
            objectName: "guideGrid"
            x: page.frame.gridX - page.inset
            y: page.frame.gridY
            width: page.gridWidth
            height: Math.max(lowerArea.height - y, 0)

            GuideTimeBar {
                id: timeBar
                objectName: "guideTimeBar"
                page: page
                x: 0
                y: 0
                width: grid.width
                height: 32
            }
            GuideNoticeLine {
                id: notice
                objectName: "guideNoticeLine"
                page: page
                x: 0
                y: timeBar.height + 8
                width: grid.width
                visible: page.noticeShown
            }
            GuideChannelList {
                id: channelList
                objectName: "guideChannelList"
                page: page
                x: 0
                y: GuideLayout.channelListY(page.noticeShown, notice.height)
                width: page.channelListWidth
                height: GuideLayout.listHeight(page.channelContentHeight, grid.height - y)
            }
        }
    }

    // While the folded category list is open, a press anywhere on the page but the chooser and
    // the list closes it and goes no further: a click meant to close the list neither watches a
    // channel nor steps the time. Presses on the chooser and in the list go through to them.
    MouseArea {
        objectName: "categoryPanelOutside"
        anchors.fill: parent
        z: 10
        visible: categoryColumn.folded && categoryColumn.listOpen
        acceptedButtons: Qt.AllButtons
        onPressed: (mouse) => {
            if (categoryColumn.holdsPoint(this, mouse.x, mouse.y)) {
                mouse.accepted = false
                return
            }
            categoryColumn.listOpen = false
        }
    }
}
