import QtQuick
import QtQuick.Window
import Nortavine

// The one window of the app. The controller shows things only by writing the properties below and
// learns what the user did only through the signals below; every screen and overlay lives in a
// slot that exists while its condition on these properties holds. A slot for what the first page
// does not show (details, settings, the player, menus and dialogs) names its file by its address
// (the *Slot.qml files beside this one) and is given this window as `shell`: that file and what it
// uses are read when the slot is first wanted, not before the window's first frame.
Window {
    id: root
    title: "Nortavine"
    minimumWidth: 860
    minimumHeight: 560
    width: 1280
    height: 800
    color: view === "player" || videoCutout ? "#00000000" : Theme.bg

    // ---- derived by the window itself (the controller never writes these)
    readonly property real windowWidth: width
    readonly property real windowHeight: height
    readonly property bool playerActive: view === "player"
    readonly property bool navVisible: !playerActive && !fullscreenView
    readonly property real contentX: navVisible && navLayout === "sidebar" ? 248 : 0
    readonly property real contentY: navVisible && navLayout === "top-bar" ? 68 : 0
    readonly property real contentWidth: windowWidth - contentX
    readonly property real contentHeight: windowHeight - contentY
    // The page host's: the grid and the focus engine count the same columns (the search panel
    // included).
    readonly property int gridColumns: pageHost.gridColumns
    readonly property real guideShownMinutes: pageHost.guideShownMinutes
    readonly property bool videoCutout: PreviewArea.active && view === "page"

    // ---- navigation and window state
    property string view: "page"
    property string navLayout: "sidebar"
    property string pageId: ""
    property var navItems: []
    property string userName: "Guest"
    // The signed-in account's picture, shown on the account button in place of the person icon;
    // "" for none.
    property string userPicture: ""
    property bool fullscreenEnabled: false
    property bool fullscreenView: false
    property string noticeText: ""

    // ---- page host
    property var pageRegions: []
    property string pageTitle: ""
    property string pageSubtitle: ""
    property string pageMessage: ""
    property bool pageLoading: false
    property bool pageIsHome: false
    property var heroItem: ({})
    property int heroRow: -1
    property int heroColumn: -1
    property bool heroShown: false
    property int guideIndex: -1
    property string guideMessage: ""

    // ---- unavailable view
    property string unavailableTitle: ""
    property string unavailableMessage: ""
    property string unavailableHint: ""

    // ---- details view
    property var detailsData: ({})
    property string detailsMessage: ""
    // The error page's way on besides Back ("Open Add-ons"), "" for none.
    property string detailsWayOn: ""
    property bool detailsLoading: false

    // ---- settings
    property var settingsState: ({})
    // The section a settings frame opens on ("" for the first); the frame says which it shows.
    property string settingsSection: ""
    // The control of that section's page the keys land on when it is entered ("" for its first).
    property string settingsAnchor: ""
    signal settingsSectionShown(string section)

    // ---- player
    property var playerState: ({})
    property var playerTracks: []
    property int playerTracksIndex: 0
    property var liveChannels: []
    property int liveChannelIndex: 0
    property string liveChannelText: ""
    property string nowPlayingTitle: ""
    property string previewMessage: ""
    property bool previewPaused: false

    // ---- overlays
    property bool accountMenuOpen: false
    property var accountMenuItems: []
    property bool canAddUsers: false
    property int currentAccountIndex: -1
    property bool bugReportOpen: false
    property bool bugReportSending: false
    property string bugReportStatus: ""
    property bool titleMenuOpen: false
    property var titleMenuItems: []
    property string titleMenuTitle: ""
    property bool sourcePickerOpen: false
    property var sourceRows: []
    property bool sourcesLoading: false
    property string sourcePickerMessage: ""
    property string sourcePickerTitle: ""
    property bool sourcesCanDownload: false
    property bool fileChooserOpen: false
    property string fileChooserPath: ""
    property var fileChooserRows: []
    property int fileChooserIndex: 0
    property int fileChooserListed: 0
    property bool fileChooserLoading: false
    property string fileChooserMessage: ""
    property string fileChooserNote: ""

    // ---- keys and focus
    signal remoteKey(string key, bool pressed)
    signal goBack()
    signal moveFocus(string direction, int columns)
    signal openPage(string pageId)
    signal setFullscreen(bool on)
    signal closeSourcePicker()
    signal focusCurrentLater()
    signal overlayOpened()

    // ---- page host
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
    signal openMenuEntry(int itemId)
    signal openPlayerForRoute(int itemId)
    signal reloadCurrentPage(int ignored)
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

    // ---- details view
    signal openEpisodeMenu(int position)
    signal playTrailer(int index)
    signal playItem()
    signal playEpisode(int position)
    signal selectSeason(int index)
    signal openRelated(int index)
    signal openRelatedMenu(int index)
    signal toggleLibrary()
    signal openDetailsWayOn()

    // ---- settings
    signal openInBrowser(string address)
    signal chooseCardSize(string sizeId)
    signal connectionAction(int card, string actionId)
    signal setConnectionField(string key, int card, string value)
    signal saveConnection(int card)
    signal createAccount(string name, string password)
    signal createProfile(string name, bool kids)
    signal deleteAccount(int row)
    signal saveUser(string name, string icon)
    signal installAddon(string kind, string address)
    signal removeAddon(string kind, int row)
    signal saveLanguagePreferences(string audio, string subtitles)
    signal selectProfile(int row)
    signal chooseSkin(int row)
    signal setProfilePin(string pin)
    signal signIn(int row, string password)
    signal signOut()
    signal unlockProfile(string pin)
    signal settingsChanged(string key, string value)
    signal linkAddonSync(string email, string password)
    signal syncAddonsNow()
    signal unlinkAddonSync()
    signal toggleAutoplay()
    signal unlockSettings(string password)

    // ---- player
    signal closePlayer()
    signal playNextEpisode()
    signal openAudioTracks()
    signal openSubtitleTracks()
    signal chooseAudioTrack(int row)
    signal chooseSubtitleTrack(int row)
    signal seekBy(real seconds)
    signal seekTo(real seconds)
    signal setVolume(real percent)
    signal toggleNightMode()
    signal togglePause()
    signal toggleFullscreenView()
    signal liveStepChannel(int step)
    signal liveSelectChannel(int row)
    signal playerControlsChanged(bool shown, real barHeight, real windowHeight)

    // ---- source picker
    signal startDownload(int row)
    signal openLocalFile()
    signal playLink(string link)
    signal playSource(int row)

    // ---- file chooser ("Open file…", over the source picker)
    signal fileChooserChoose(int row)
    signal fileChooserBack()
    signal closeFileChooser()

    // ---- account menu
    signal switchUser(int row, string password)
    signal addUser(string name)
    signal accountMenuSettings()
    signal powerAction(string action)

    // ---- dialogs
    signal sendBugReport(string text)
    signal runTitleMenuAction(int row)

    // Gives the keyboard focus to the full-window key area, so the global keys keep arriving.
    function focusRoot() {
        keyArea.forceActiveFocus()
    }

    // Card columns of a grid in a content area that starts at `left`; at least 1, at most the
    // largest int.
    function columnsFor(width, left, cardScale) {
        return PageLayout.gridColumns(width, left, cardScale)
    }

    // ---- focus recovery: when what held the focus goes away, the controller re-applies the focus
    // or the key area takes it. Each rule runs once after its property changed (not inside the
    // code that changed it) and compares with the value it saw last.
    QtObject {
        id: seen
        property string view: "page"
    }

    function checkView() {
        if (view === seen.view) return
        seen.view = view
        if (playerActive) return
        if (FocusState.zone === "nav") focusCurrentLater()
        else focusRoot()
    }

    // An overlay is judged by what the overlays are once the turn is over: one that opened and
    // shut within a turn (keys that came in one burst) is closed, one shut and opened again is
    // open, and several closed in one turn ask once.
    onAccountMenuOpenChanged: Qt.callLater(checkOverlaysClosed)
    onTitleMenuOpenChanged: Qt.callLater(checkOverlaysClosed)
    onSourcePickerOpenChanged: Qt.callLater(checkOverlaysClosed)
    onBugReportOpenChanged: Qt.callLater(checkOverlaysClosed)
    onViewChanged: Qt.callLater(checkView)

    // The phone panel closed: an overlay beneath (the on-screen keyboard, a picker, a menu)
    // takes the keys back itself; over a page, the controller places the focus again.
    function checkPhonePanel() { if (!PhoneInput.shown) checkOverlaysClosed() }
    Connections {
        target: PhoneInput
        function onShownChanged() { Qt.callLater(root.checkPhonePanel) }
    }
    Connections {
        target: TextEntry
        function onOpenChanged() { if (!TextEntry.open) Qt.callLater(root.checkOverlaysClosed) }
    }

    // ---- the overlays over the page: the menus, dialogs and pickers, the on-screen keyboard and
    // the phone panel. The control that had the keys when the first of them opened is their
    // opener; once the last has closed the controller gives the focus back (to the opener, else
    // to the page's first harmless control).
    readonly property bool overlayShown: accountMenuOpen || bugReportOpen || titleMenuOpen || sourcePickerOpen
                                         || fileChooserOpen || TextEntry.open || PhoneInput.shown
    // The last control outside the overlays that had the keys, and the one that had them when the
    // first overlay opened.
    property Item lastFocusedControl: null
    property Item overlayOpener: null
    function inOverlay(item) {
        const slots = [accountMenuSlot, bugReportSlot, titleMenuSlot, sourcePickerSlot, fileChooserSlot,
                       textEntrySlot, phoneInputSlot]
        for (let p = item; p; p = p.parent)
            if (slots.indexOf(p) >= 0) return true
        return false
    }
    function isControl(item) {
        return !!item && item !== keyArea && item !== contentItem && !inOverlay(item)
    }
    onActiveFocusItemChanged: if (isControl(activeFocusItem)) lastFocusedControl = activeFocusItem
    onOverlayShownChanged: {
        if (!overlayShown) return
        overlayOpener = lastFocusedControl
        overlayOpened()
    }
    function checkOverlaysClosed() {
        if (!overlayShown && !playerActive) focusCurrentLater()
    }
    // Asked by the controller once they closed.
    function overlayOpenerShown() { return !!overlayOpener && overlayOpener.visible && overlayOpener.enabled }
    function controlFocused() { return isControl(activeFocusItem) && activeFocusItem.visible }
    function focusOpener() {
        if (overlayOpenerShown()) overlayOpener.forceActiveFocus()
    }

    // A chrome that is destroyed (a skin switch, the player, full-screen viewing) takes the focus it
    // held with it; the new chrome's element takes it when the focus position names it, else the
    // key area does, so the keys never go nowhere.
    function checkFocusAfterChromeChange() {
        if (!active) return
        const item = activeFocusItem
        if (item === null || item === contentItem || item === sidebarSlot || item === topBarSlot) focusRoot()
    }
    onNavLayoutChanged: Qt.callLater(checkFocusAfterChromeChange)
    onNavVisibleChanged: Qt.callLater(checkFocusAfterChromeChange)

    // ---- global keys: what the focused element and its ancestors did not accept.
    function remoteKeyText(key) {
        if (key >= Qt.Key_F13 && key <= Qt.Key_F24) return String.fromCharCode(0xF710 + key - Qt.Key_F13)
        return ""
    }

    function directionOf(key) {
        switch (key) {
        case Qt.Key_Up: return "up"
        case Qt.Key_Down: return "down"
        case Qt.Key_Left: return "left"
        case Qt.Key_Right: return "right"
        }
        return ""
    }

    // Answers whether the key was used; the first rule that applies decides.
    function handleKeyPress(key, text, modifiers) {
        const remote = remoteKeyText(key)
        if (remote !== "") {
            remoteKey(remote, true)
            return true
        }
        const back = key === Qt.Key_Escape || key === Qt.Key_Back
        if (back && fileChooserOpen) {
            FocusState.keyboardActive = true
            fileChooserBack()
            return true
        }
        if (back && sourcePickerOpen) {
            FocusState.keyboardActive = true
            closeSourcePicker()
            return true
        }
        if (back && accountMenuOpen) {
            accountMenuOpen = false
            return true
        }
        if (back && !playerActive) {
            FocusState.keyboardActive = true
            goBack()
            return true
        }
        const direction = directionOf(key)
        if (direction !== "") {
            FocusState.keyboardActive = true
            moveFocus(direction, gridColumns)
            return true
        }
        if (text === "h" && !(modifiers & (Qt.ControlModifier | Qt.AltModifier)) && !playerActive) {
            FocusState.keyboardActive = true
            openPage("for-you")
            return true
        }
        if (key === Qt.Key_F11) {
            setFullscreen(!fullscreenEnabled)
            return true
        }
        if (key === Qt.Key_Tab || key === Qt.Key_Backtab) FocusState.keyboardActive = true
        return false
    }

    function handleKeyRelease(key) {
        const remote = remoteKeyText(key)
        if (remote === "") return false
        remoteKey(remote, false)
        return true
    }

    // The player's video under everything else, shown exactly while the window is see-through for
    // it: creating it attaches the player's surface (and opens libmpv when that has not happened
    // yet), so it does not exist before anything plays. Once made it stays, hidden between
    // playbacks, so that the next one starts without setting up the video's drawing again. Only
    // Qt Quick's OpenGL renderer can draw it (not the software one of the offscreen tests).
    Loader {
        id: videoSlot
        objectName: "videoSlot"
        readonly property bool wanted: root.playerActive || root.videoCutout
        property bool made: false
        onWantedChanged: if (wanted) made = true
        active: GraphicsInfo.api === GraphicsInfo.OpenGL && (wanted || made)
        visible: wanted
        anchors.fill: parent
        sourceComponent: VideoView { waitsForPicture: root.playerActive }
    }

    Item {
        id: keyArea
        objectName: "keyArea"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: (event) => { event.accepted = root.handleKeyPress(event.key, event.text, event.modifiers) }
        Keys.onReleased: (event) => { event.accepted = root.handleKeyRelease(event.key) }

        // Slots 1-4: while a preview plays in a page, the window's background everywhere but the
        // preview's rectangle.
        Loader {
            id: cutoutSlot
            objectName: "cutoutSlot"
            active: root.videoCutout
            sourceComponent: VideoCutoutPanels { windowWidth: root.windowWidth; windowHeight: root.windowHeight }
        }

        Loader {
            id: sidebarSlot
            objectName: "sidebarSlot"
            active: root.navVisible && root.navLayout === "sidebar"
            x: 0
            y: 0
            width: 248
            height: root.windowHeight
            sourceComponent: Sidebar {
                items: root.navItems
                currentPage: root.pageId
                accountName: root.userName
                accountPicture: root.userPicture
                height: root.windowHeight
                onActivate: (id) => root.openPage(id)
            }
        }

        Loader {
            id: topBarSlot
            objectName: "topBarSlot"
            active: root.navVisible && root.navLayout === "top-bar"
            x: 0
            y: 0
            width: root.windowWidth
            height: 68
            sourceComponent: TopBar {
                items: root.navItems
                currentPage: root.pageId
                accountName: root.userName
                accountPicture: root.userPicture
                width: root.windowWidth
                onActivate: (id) => root.openPage(id)
            }
        }

        Item {
            id: contentArea
            objectName: "contentArea"
            x: root.contentX
            y: root.contentY
            width: root.contentWidth
            height: root.contentHeight

            // Slot 7: the page host. Its callbacks are the root's signals of the same names.
            Item {
                id: pageSlot
                objectName: "pageSlot"
                anchors.fill: parent
                visible: root.view === "page"

                PageHost {
                    id: pageHost
                    width: root.contentWidth
                    height: root.contentHeight
                    pageRegions: root.pageRegions
                    pageTitle: root.pageTitle
                    pageSubtitle: root.pageSubtitle
                    pageMessage: root.pageMessage
                    pageLoading: root.pageLoading
                    pageIsHome: root.pageIsHome
                    pageId: root.pageId
                    topBarLayout: root.navLayout === "top-bar"
                    heroItem: root.heroItem
                    heroShown: root.heroShown
                    heroRow: root.heroRow
                    heroColumn: root.heroColumn
                    videoCutout: root.videoCutout
                    guideIndex: root.guideIndex
                    guideMessage: root.guideMessage
                    nowPlayingTitle: root.nowPlayingTitle
                    previewMessage: root.previewMessage
                    previewPaused: root.previewPaused

                    onFocusContentRow: (region, day) => root.focusContentRow(region, day)
                    onRefreshPageAt: (row, column) => root.refreshPageAt(row, column)
                    onActivateCard: (row, column) => root.activateCard(row, column)
                    onHeroSelect: (row, column) => root.heroSelect(row, column)
                    onHeroSelectShow: (row, column, show) => root.heroSelectShow(row, column, show)
                    onShowTitleActions: (row, column) => root.showTitleActions(row, column)
                    onHeroActivate: root.heroActivate()
                    onChoosePageOption: (kind, value) => root.choosePageOption(kind, value)
                    onLiveWatchFromStart: (channel, programme) => root.liveWatchFromStart(channel, programme)
                    onLiveSelectProgramme: (channel) => root.liveSelectProgramme(channel)
                    onLiveCatchUp: (channel, programme) => root.liveCatchUp(channel, programme)
                    onLiveToggleFavourite: (channel) => root.liveToggleFavourite(channel)
                    onOpenMenuEntry: (region) => root.openMenuEntry(region)
                    onOpenPlayerForRoute: (region) => root.openPlayerForRoute(region)
                    onReloadCurrentPage: (region) => root.reloadCurrentPage(region)
                    onRetryRoute: root.retryRoute()
                    onOpenNoticeTarget: (region) => root.openNoticeTarget(region)
                    onLoadHome: (row, action) => root.loadHome(row, action)
                    onApplySearchQuery: (text) => root.applySearchQuery(text)
                    onOpenSearchPage: (text) => root.openSearchPage(text)
                    onSearchKey: (key) => root.searchKey(key)
                    onPageForRoute: (routeId) => root.pageForRoute(routeId)
                    onPageForRoute2: (routeId) => root.pageForRoute2(routeId)
                    onFocusNextFrame: (forward) => root.focusNextFrame(forward)
                    onSettingsFocusRequest: (forward) => root.settingsFocusRequest(forward)
                    onFocusNavigation: root.focusNavigation()
                }

                // An element of the page that held the focus and went (new models, "Load more")
                // leaves the keys with the key area, never with nothing.
                Connections {
                    target: root
                    function onActiveFocusItemChanged() {
                        if (root.view === "page") Qt.callLater(root.checkFocusAfterChromeChange)
                    }
                }
            }

            Loader {
                id: unavailableSlot
                objectName: "unavailableSlot"
                active: root.view === "unavailable"
                anchors.fill: parent
                sourceComponent: UnavailableView {
                    heading: root.unavailableTitle
                    body: root.unavailableMessage
                    hint: root.unavailableHint
                    width: root.contentWidth
                    height: root.contentHeight
                }
            }

            Loader {
                id: detailsSlot
                objectName: "detailsSlot"
                active: root.view === "details"
                anchors.fill: parent
                // Its file: DetailsSlot.qml, set when the window is complete.
            }

            // Slot 10: the settings frame over the whole content area while the settings are
            // shown, made afresh at each opening. It binds the settings record, the size and the
            // navigation layout; each of its requests is the root's signal of the same name, passed
            // on unchanged.
            Loader {
                id: settingsSlot
                objectName: "settingsSlot"
                active: root.view === "settings"
                anchors.fill: parent
                // Its file: SettingsSlot.qml, set when the window is complete.
            }

            // Slot 11: the overlay over playing video. Its commands are the root's signals. Made
            // the first time something plays and kept, hidden, between playbacks: each playback
            // starts it afresh, and the press that chose a source does not wait for it to be made.
            Loader {
                id: playerSlot
                objectName: "playerSlot"
                property bool made: false
                readonly property bool wanted: root.view === "player"
                onWantedChanged: if (wanted) made = true
                active: wanted || made
                visible: wanted
                // A hidden item keeps the keyboard focus it had: the keys go back to the key area.
                onVisibleChanged: {
                    if (!item) return
                    if (visible) item.start()
                    else if (item.keyRegion.activeFocus) root.focusRoot()
                }
                anchors.fill: parent
                // Its file: PlayerSlot.qml, set when the window is complete.
                onLoaded: item.start()
            }
        }

        // Slot 12: the account and power menu over the whole window.
        Loader {
            id: accountMenuSlot
            objectName: "accountMenuSlot"
            active: root.accountMenuOpen
            anchors.fill: parent
            // Its file: AccountMenuSlot.qml, set when the window is complete.
        }

        // Slot 13: the bug report dialog over the whole window, made afresh at each opening.
        Loader {
            id: bugReportSlot
            objectName: "bugReportSlot"
            active: root.bugReportOpen
            x: 0
            y: 0
            width: root.windowWidth
            height: root.windowHeight
            // Its file: BugReportSlot.qml, set when the window is complete.
            onLoaded: item.start()
        }

        Loader {
            id: titleMenuSlot
            objectName: "titleMenuSlot"
            active: root.titleMenuOpen
            anchors.fill: parent
            // Its file: TitleMenuSlot.qml, set when the window is complete.
        }

        // Slot 14: the source picker over the whole window.
        Loader {
            id: sourcePickerSlot
            objectName: "sourcePickerSlot"
            active: root.sourcePickerOpen
            // Under the file chooser it waits, hidden, with its cursor where it was.
            visible: !root.fileChooserOpen
            anchors.fill: parent
            // Its file: SourcePickerSlot.qml, set when the window is complete.
            onLoaded: item.start()
        }

        // "Open file…": the file chooser over the source picker, while it is open.
        Loader {
            id: fileChooserSlot
            objectName: "fileChooserSlot"
            active: root.fileChooserOpen
            anchors.fill: parent
            // Its file: FileChooserSlot.qml, set when the window is complete.
            onLoaded: item.start()
        }

        // Slot 15: the on-screen keyboard, above the picker, while a text entry is open.
        Loader {
            id: textEntrySlot
            objectName: "textEntrySlot"
            active: TextEntry.open
            anchors.fill: parent
            // Its file: TextEntrySlot.qml, set when the window is complete.
            onLoaded: item.start()
        }

        // Slot 17: the phone panel above everything but the notice, while the phone form is
        // shown. It reads and writes the PhoneInput global itself.
        Loader {
            id: phoneInputSlot
            objectName: "phoneInputSlot"
            active: PhoneInput.shown
            x: 0
            y: 0
            width: root.windowWidth
            height: root.windowHeight
            // Its file: PhoneInputSlot.qml, set when the window is complete.
            onLoaded: item.start()
        }

        Loader {
            id: noticeSlot
            objectName: "noticeSlot"
            active: root.noticeText !== ""
            anchors.fill: parent
            sourceComponent: NoticeToast {
                text: root.noticeText
                windowWidth: root.windowWidth
                windowHeight: root.windowHeight
            }
        }
    }

    // The slots that read their file by its address are given it here, each with this window; a slot
    // wanted from the start makes its item now. Then the key area takes the keys, as it does after
    // a slot made at the window's creation.
    Component.onCompleted: {
        detailsSlot.setSource("DetailsSlot.qml", { shell: root })
        settingsSlot.setSource("SettingsSlot.qml", { shell: root })
        playerSlot.setSource("PlayerSlot.qml", { shell: root })
        accountMenuSlot.setSource("AccountMenuSlot.qml", { shell: root })
        bugReportSlot.setSource("BugReportSlot.qml", { shell: root })
        titleMenuSlot.setSource("TitleMenuSlot.qml", { shell: root })
        sourcePickerSlot.setSource("SourcePickerSlot.qml", { shell: root })
        fileChooserSlot.setSource("FileChooserSlot.qml", { shell: root })
        textEntrySlot.setSource("TextEntrySlot.qml", { shell: root })
        phoneInputSlot.setSource("PhoneInputSlot.qml", { shell: root })
        focusRoot()
    }
}
