import QtQuick
import QtQuick.Controls
import Nortavine

// The settings screen, filling the rectangle it is given: on the left a 272-wide panel with
// "Settings", the account line and one SettingsSectionRow per section; on the right the current
// section's title and description, which stay in place, over its page, which scrolls under them. In
// a frame too narrow for that panel beside a usable page (beside the sidebar in a small window) the
// panel is a 72-wide list of the sections' icons alone, and the page's own title names the section.
// The frame owns which section is current (rows ask for it), creates the current section's page,
// keeps the focused control in view, steers the keyboard focus between the list and the page, and
// raises every request of its pages as its own signals, which the root window relays unchanged.
//
// A page gets `frame` (this item) and the width `contentWidth`, reads `frame.settingsState`,
// sets its own implicitHeight and raises its requests as the frame's signals.
FocusScope {
    id: settingsFrame

    property var settingsState: ({})
    property bool topBarLayout: false
    property int chosenAccountIndex: -1

    // ---- the section list
    property int requestedSectionIndex: 0
    property int sectionFocusRequest: 0
    property bool enteringSection: false
    readonly property int sectionCount: sectionRows.count
    readonly property int selectedSectionIndex: SettingsFrameRules.selectedSection(requestedSectionIndex, sectionCount)
    // Bumped by every change of the rows, so bindings that read a row see the new one.
    property int sectionsRevision: 0
    readonly property string currentSection: sectionField(selectedSectionIndex, "id")
    readonly property string currentTitle: sectionField(selectedSectionIndex, "title")
    function sectionField(i, name) {
        sectionsRevision
        return i >= 0 && i < sectionRows.count ? String(sectionRows.get(i)[name]) : ""
    }
    readonly property string currentPage: SettingsFrameRules.sectionPage(currentSection, signedIn)

    // ---- the section it opens on: the one `openingSection` names, once there are rows (Back to
    // Settings from the player started here, or a notice that leads to a section); the first
    // when it is empty or not among them. The section shown is told as it changes.
    property string openingSection: ""
    property bool openingPending: true
    signal sectionShown(string section)
    onOpeningSectionChanged: {
        openingPending = true
        applyOpeningSection()
    }
    function applyOpeningSection() {
        if (!openingPending || openingSection === "" || sectionRows.count === 0)
            return
        openingPending = false
        for (let i = 0; i < sectionRows.count; ++i) {
            if (String(sectionRows.get(i).id) === openingSection) {
                requestedSectionIndex = i
                return
            }
        }
    }
    // ---- the control the keys land on when the page of `openingSection` is next entered
    // (`openingAnchor`: a connection card's service key on Services, "unlock" for the settings
    // lock on Account; the page's `focusAnchor(anchor)` places the keys). It is used once, by that
    // entry, and dropped when another section shows. Given while the keys are in the frame (the
    // lock just opened), the page is entered at once.
    property string openingAnchor: ""
    property bool anchorPending: false
    onOpeningAnchorChanged: {
        anchorPending = openingAnchor !== ""
        if (anchorPending) Later.call(settingsFrame, settingsFrame.enterAtAnchor)
    }
    function enterAtAnchor() {
        const w = settingsFrame.Window.window
        if (!anchorPending || !FocusState.keyboardActive || FocusState.holdRect || !w || !holdsFocusOf(w.activeFocusItem))
            return
        enterSection()
    }
    // The anchor's control takes the keys: false when no anchor waits or the page has no such
    // control (the page is then entered as ever).
    function focusAnchor() {
        if (!anchorPending) return false
        anchorPending = false
        return !!page && currentSection === openingSection && typeof page.focusAnchor === "function"
               && !!page.focusAnchor(openingAnchor)
    }
    readonly property string description: SettingsFrameRules.sectionDescription(currentSection, signedIn)

    // ---- what the frame reads of the settings
    readonly property bool signedIn: !!(settingsState && settingsState.signedIn)
    // The account chosen in the chooser belongs to one visit of the signed-out page: every sign-in
    // and sign-out clears it, so the chooser never marks the account just left.
    onSignedInChanged: chosenAccountIndex = -1
    readonly property bool isMaster: !!(settingsState && settingsState.isMaster)
    readonly property string accountName: settingsState && settingsState.accountName !== undefined
                                          && settingsState.accountName !== null ? String(settingsState.accountName) : ""
    readonly property string accountLine: SettingsFrameRules.accountLine(signedIn, accountName, isMaster)

    // ---- widths
    readonly property var columns: SettingsFrameRules.frameColumns(width)
    readonly property bool compactList: columns.compact
    readonly property real contentAreaWidth: columns.contentAreaWidth
    readonly property real contentAreaHeight: SettingsFrameRules.contentAreaHeight(height)
    readonly property real contentWidth: SettingsFrameRules.contentWidth(contentAreaWidth)

    // Reached by the pages' tests and the frame's own.
    readonly property alias panel: panel
    readonly property alias scroller: scroller
    readonly property alias contentAnchor: contentAnchor
    readonly property alias endAnchor: endAnchor
    readonly property alias contentColumn: contentColumn
    readonly property alias headingText: headingText
    readonly property alias accountLineText: accountLineText
    readonly property alias sectionTitleText: sectionTitleText
    readonly property alias descriptionText: descriptionText
    readonly property Item page: {
        for (const loader of [accountPage, profilesPage, editUserNotice, editUserPage, downloadsPage, playbackPage,
                              subtitlesPage, addonsPage, servicesPage, appearancePage, aboutPage])
            if (loader.item) return loader.item
        return null
    }
    function rowAt(i) { return rowRepeater.itemAt(i) }
    // A page made by one of the slots still waiting for their section gets the frame and the width.
    function adoptPage(item) {
        if (item.frame !== undefined) item.frame = settingsFrame
        item.width = Qt.binding(() => settingsFrame.contentWidth)
    }

    // ---- requests that leave the frame (the root relays each to its signal of the same name)
    signal settingsFocusRequest(bool forward)
    signal focusNavigation()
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
    signal setFullscreen(bool on)

    // ---- focus flow

    // Makes the selected section row take the keyboard focus.
    function requestSectionFocus() { sectionFocusRequest = Shared.nextCount(sectionFocusRequest) }

    // Into the current page: the content anchor takes the focus, then a Tab step moves it on to
    // the page's first control.
    function enterSection() {
        enteringSection = true
        contentAnchor.forceActiveFocus()
    }

    function inPage(item) {
        for (let p = item; p; p = p.parent)
            if (p === scroller) return true
        return false
    }

    // What a control does, as its `focusAction` (or that of the button it belongs to) says.
    function focusActionOf(item) {
        for (let p = item; p && p !== scroller; p = p.parent)
            if (p.focusAction !== undefined && p.focusAction !== "") return String(p.focusAction)
        return ""
    }
    // The page's controls in the tab order, and the first of them that undoes nothing (never
    // "Sign out", "Disconnect", "Unlink", "Delete" or "Remove"); null when there is none.
    function firstHarmlessControl() {
        const controls = []
        for (let item = contentAnchor.nextItemInFocusChain(true); item && inPage(item) && controls.indexOf(item) < 0;
             item = item.nextItemInFocusChain(true))
            controls.push(item)
        const index = SettingsFrameRules.firstHarmless(controls.map(focusActionOf))
        return index >= 0 ? controls[index] : null
    }

    function contentAnchorReached() {
        if (!contentAnchor.activeFocus || FocusState.holdRect) return
        if (enteringSection) {
            enteringSection = false
            if (focusAnchor()) return
            // The page's first harmless control in the tab order. (The application's focus step
            // would walk by place from the control last focused, which may be gone.)
            const first = firstHarmlessControl()
            if (first)
                first.forceActiveFocus(Qt.TabFocusReason)
            else
                requestSectionFocus()
        } else {
            // Backtab from the page's first control, or Tab from the last row: back to the list.
            requestSectionFocus()
        }
    }

    // Tab from the page's last control: straight back to it. The frame steps back itself: the
    // application's focus step walks the page by its controls' places, which from an anchor
    // without a place of its own ends on the page's first control.
    function endAnchorReached() {
        if (!endAnchor.activeFocus || FocusState.holdRect) return
        const last = endAnchor.nextItemInFocusChain(false)
        if (inPage(last)) last.forceActiveFocus(Qt.BacktabFocusReason)
        else requestSectionFocus()
    }

    // How far above the focused control its card begins (a card marks itself `leadsFocus`): its
    // heading shows with it; 0 outside a card.
    function focusLead() {
        for (let item = settingsFrame.Window.activeFocusItem; item && item !== scroller; item = item.parent) {
            if (item.leadsFocus === true)
                return Math.max(0, FocusState.shownY - item.mapToItem(null, 0, 0).y)
        }
        return 0
    }

    // The shown focus rectangle moved: keep it inside the content area with 24 to spare, with its
    // card's heading when the two fit; at the page's first or last control, with the page's top
    // or its end.
    function keepFocusVisible() {
        const origin = scroller.mapToItem(null, 0, 0)
        const focused = settingsFrame.Window.activeFocusItem
        const answer = SettingsFrameRules.followFocus(FocusState.shownX, FocusState.shownY, FocusState.shownHeight,
                                                      focusLead(), origin.x, origin.y, -scroller.contentY,
                                                      scroller.height, scroller.contentHeight,
                                                      isPageEdge(focused, true), isPageEdge(focused, false))
        if (!answer.move) return
        const before = scroller.contentY
        scroller.contentY = -answer.offset
        // The control moved with the page: its rectangle is reported again where it now stands,
        // so that the next key (a walk of the focus chain from it) starts from the place on the
        // screen, not from where the control stood before the page moved. (Only for a control of
        // this page: a rectangle reported from elsewhere moves nothing but this page.)
        const moved = scroller.contentY - before
        if (Math.abs(moved) >= 0.5 && inPage(settingsFrame.Window.activeFocusItem))
            FocusState.reportFocusRect(FocusState.shownX, FocusState.shownY - moved, FocusState.shownWidth,
                                       FocusState.shownHeight)
    }

    // Whether `item` is (or lies in) the page's first focus stop (`first`) or its last: the
    // controls next to the anchors in the tab order.
    function isPageEdge(item, first) {
        if (!item || !inPage(item)) return false
        const edge = first ? contentAnchor.nextItemInFocusChain(true) : endAnchor.nextItemInFocusChain(false)
        if (!edge || !inPage(edge)) return false
        for (let p = item; p && p !== scroller; p = p.parent)
            if (p === edge) return true
        return false
    }

    onCurrentSectionChanged: {
        scroller.contentY = 0
        if (currentSection !== openingSection) anchorPending = false
        sectionShown(currentSection)
    }

    // A page piece that goes away with the keyboard focus on it (the form just sent, the
    // account just deleted, the lock just opened) leaves the focus on no control: the page
    // takes it again, as when the section is entered.
    property bool focusWasInside: false
    // The control with the keys went away and no other has taken them yet.
    property bool focusLost: false
    function holdsFocusOf(item) {
        if (!item) return false
        for (let p = item; p; p = p.parent)
            if (p === settingsFrame) return true
        return false
    }
    // The focus is on nothing a user can act on: nowhere, the frame or what holds it, or a
    // holder inside the frame (a loader, a page) that is no control and lies in none.
    function isFrameOrAbove(item) {
        if (!item) return true
        for (let p = settingsFrame; p; p = p.parent)
            if (p === item) return true
        for (let p = item; p && p !== settingsFrame; p = p.parent)
            if (p.activeFocusOnTab) return false
        return true
    }
    function focusItemChanged() {
        const w = settingsFrame.Window.window
        const f = w ? w.activeFocusItem : null
        focusedControl = holdsFocusOf(f) && !isFrameOrAbove(f) ? f : null
        if (focusedControl) {
            focusWasInside = true
            focusLost = false
            // The arrows now move inside the settings, not in the chrome.
            if (FocusState.zone !== "other") FocusState.zone = "other"
            return
        }
        if (focusWasInside && isFrameOrAbove(f)) {
            focusLost = true
            Later.call(settingsFrame, settingsFrame.recoverFocus)
        }
        focusWasInside = false
    }
    // The control with the keys. A control hidden with them (a sign-in panel that closed) keeps
    // them, invisibly: that counts as losing them.
    property Item focusedControl: null
    Connections {
        target: settingsFrame.focusedControl
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (settingsFrame.focusedControl && !settingsFrame.focusedControl.visible)
                Later.call(settingsFrame, settingsFrame.recoverFocus)
        }
    }
    // The application's focus request. With the keys on one of the page's controls it comes from
    // Left at the page's left edge (nothing to the left of that control): the section list takes
    // the focus, as Backtab from the first control gives it, so a remote without Tab reaches the
    // other sections. Otherwise (after a rebuild) the page is entered.
    function applicationRequest() {
        const w = settingsFrame.Window.window
        const f = w ? w.activeFocusItem : null
        let inPage = false
        for (let p = f; p && page && !inPage; p = p.parent) inPage = p === page
        // A place asked for is where the keys go, wherever they are.
        if (anchorPending) enterSection()
        else if (inPage && f.visible) requestSectionFocus()
        else if (!recoverLostFocus()) enterSection()
    }
    // A request that comes while the control with the keys has just gone (the overlay it opened
    // closed as its form went): the page places them where that control belonged, as the frame's
    // own recovery would a turn later, not on its first control.
    function recoverLostFocus() {
        if (!focusLost || !page || typeof page.recoverFocus !== "function") return false
        return !!page.recoverFocus()
    }
    function recoverFocus() {
        const w = settingsFrame.Window.window
        if (!w || !FocusState.keyboardActive || FocusState.holdRect) return
        const f = w.activeFocusItem
        if (!isFrameOrAbove(f) && f.visible) return
        // A page that knows where the lost control belonged (its card, its list) places the focus.
        if (page && typeof page.recoverFocus === "function" && page.recoverFocus()) return
        if (page) enterSection()
        else requestSectionFocus()
    }
    Connections {
        target: settingsFrame.Window.window
        ignoreUnknownSignals: true
        function onActiveFocusItemChanged() { settingsFrame.focusItemChanged() }
    }

    // Where the control with the keys stood in the window when the shown rectangle was reported.
    // The page growing or shrinking above it (a list taking new rows, a form replaced by what it
    // made) moves it; once laid out, the rectangle is reported again where the control now
    // stands, so the page keeps it in view and its ring shows.
    property Item reportedItem: null
    property point reportedAt: Qt.point(0, 0)
    function noteReported() {
        const w = settingsFrame.Window.window
        reportedItem = w ? w.activeFocusItem : null
        if (reportedItem) reportedAt = reportedItem.mapToItem(null, 0, 0)
    }
    function followMovedControl() {
        const w = settingsFrame.Window.window
        const f = w ? w.activeFocusItem : null
        if (!f || f !== reportedItem || !f.visible || !FocusState.keyboardActive || FocusState.holdRect) return
        if (!holdsFocusOf(f) || isFrameOrAbove(f)) return
        const now = f.mapToItem(null, 0, 0)
        const dx = now.x - reportedAt.x
        const dy = now.y - reportedAt.y
        if (Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) return
        FocusState.reportFocusRect(FocusState.shownX + dx, FocusState.shownY + dy, FocusState.shownWidth, FocusState.shownHeight)
    }
    Connections {
        target: scroller
        function onContentHeightChanged() { Later.call(settingsFrame, settingsFrame.followMovedControl) }
    }

    Connections {
        target: FocusState
        function onShownSerialChanged() {
            settingsFrame.noteReported()
            settingsFrame.keepFocusVisible()
        }
        function onTickChanged() { if (FocusState.keyboardActive) settingsFrame.applicationRequest() }
    }

    // ---- the section rows, kept in place: an unchanged list keeps its rows (and the focus on
    // them); a changed row is rewritten where it stands.
    ListModel { id: sectionRows }

    readonly property var sectionSource: settingsState && settingsState.sections !== undefined ? settingsState.sections : null

    function sourceRow(source, i) {
        const record = typeof source.get === "function" ? source.get(i) : source[i]
        const text = name => record && record[name] !== undefined && record[name] !== null ? String(record[name]) : ""
        return { group: text("group"), icon: text("icon"), id: text("id"),
                 title: text("title") !== "" ? text("title") : text("label") }
    }

    function syncSections() {
        const source = sectionSource
        const n = !source ? 0 : typeof source.get === "function" ? Number(source.count) || 0 : Number(source.length) || 0
        for (let i = 0; i < n; ++i) {
            const next = sourceRow(source, i)
            if (i >= sectionRows.count) {
                sectionRows.append(next)
                continue
            }
            const now = sectionRows.get(i)
            for (const name of ["group", "icon", "id", "title"])
                if (now[name] !== next[name]) sectionRows.setProperty(i, name, next[name])
        }
        if (sectionRows.count > n) sectionRows.remove(n, sectionRows.count - n)
        sectionsRevision = Shared.nextCount(sectionsRevision)
        applyOpeningSection()
    }

    onSectionSourceChanged: syncSections()
    Component.onCompleted: {
        syncSections()
        sectionShown(currentSection)
    }
    Connections {
        target: settingsFrame.sectionSource && typeof settingsFrame.sectionSource.get === "function" ? settingsFrame.sectionSource : null
        ignoreUnknownSignals: true
        function onDataChanged() { settingsFrame.syncSections() }
        function onRowsInserted() { settingsFrame.syncSections() }
        function onRowsRemoved() { settingsFrame.syncSections() }
        function onRowsMoved() { settingsFrame.syncSections() }
        function onModelReset() { settingsFrame.syncSections() }
    }

    // ---- the panel
    Rectangle {
        id: panel
        objectName: "panel"
        x: settingsFrame.columns.padding
        y: 32
        width: settingsFrame.columns.panelWidth
        height: settingsFrame.contentAreaHeight
        radius: 18
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"

        Column {
            id: panelColumn
            width: parent.width
            topPadding: 22
            bottomPadding: 14
            spacing: 4

            Column {
                id: headingBlock
                visible: !settingsFrame.compactList
                x: 14
                width: 244
                spacing: 4
                bottomPadding: 10

                Text {
                    id: headingText
                    objectName: "heading"
                    x: 10
                    width: 234
                    text: "Settings"
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.6
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Text {
                    id: accountLineText
                    objectName: "accountLine"
                    x: 10
                    width: 234
                    text: settingsFrame.accountLine
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

        }

        // The rows scroll inside the panel when a short window cannot show them all; the row
        // that takes the focus is brought into view.
        Flickable {
            id: rowScroller
            objectName: "rowScroller"
            y: settingsFrame.compactList ? 12 : panelColumn.y + headingBlock.y + headingBlock.height + 1
            width: parent.width
            height: Math.max(0, parent.height - y - 14)
            clip: true
            contentWidth: width
            contentHeight: rowColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            function showRow(row) {
                const top = row.mapToItem(rowColumn, 0, 0).y
                const margin = 8
                if (top - margin < contentY)
                    contentY = Math.max(0, top - margin)
                else if (top + row.height + margin > contentY + height)
                    contentY = Math.min(Math.max(0, contentHeight - height), top + row.height + margin - height)
            }

            Column {
                id: rowColumn
                width: parent.width
                spacing: settingsFrame.compactList ? 2 : 4
                // Room for the focus ring of the first row.
                topPadding: 3
                bottomPadding: 3

                Repeater {
                    id: rowRepeater
                    model: sectionRows
                    delegate: SettingsSectionRow {
                        id: sectionRow
                        required property var model
                        x: compact ? (panel.width - width) / 2 : 14
                        compact: settingsFrame.compactList
                        frame: settingsFrame
                        index: model.index
                        count: settingsFrame.sectionCount
                        entry: ({ group: model.group, icon: model.icon, id: model.id, title: model.title })
                        // The keys go to the row's own focus area inside it, not to the row.
                        onHasFocusChanged: if (hasFocus) rowScroller.showRow(sectionRow)
                    }
                }
            }
        }
    }

    // ---- the content area
    Item {
        id: contentArea
        objectName: "contentArea"
        x: settingsFrame.columns.contentX
        y: 32
        width: settingsFrame.contentAreaWidth
        height: settingsFrame.contentAreaHeight

        // Before the page in the tab order: Tab from the last row lands here and goes back to it;
        // enterSection lands here and steps on into the page.
        Item {
            id: contentAnchor
            objectName: "contentAnchor"
            x: contentArea.width / 2
            y: contentArea.height / 2
            width: 0
            height: 0
            activeFocusOnTab: true
            // A focus change made while the focus is changing goes astray: react on the next turn.
            onActiveFocusChanged: if (activeFocus && !FocusState.holdRect) Later.call(settingsFrame, settingsFrame.contentAnchorReached)
        }

        // The section's title and description stay whole above the page: the page scrolls under
        // them, never the title half out of sight at the area's top edge.
        Column {
            id: header
            objectName: "sectionHeader"
            width: settingsFrame.contentWidth
            topPadding: 6
            spacing: 6

            Text {
                id: sectionTitleText
                objectName: "sectionTitle"
                width: settingsFrame.contentWidth
                text: settingsFrame.currentTitle
                textFormat: Text.PlainText
                font.pixelSize: 34
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.8
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                id: descriptionText
                objectName: "description"
                width: settingsFrame.contentWidth
                text: settingsFrame.description
                font.pixelSize: 14
                color: Theme.textMuted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // The scroll area reaches 4 beyond the content area on either side and above the page
        // (which starts 28 under the header), so the focus rings of controls at the column's edges
        // (3 outside them) are not cut off.
        Flickable {
            id: scroller
            objectName: "scroller"
            x: -4
            y: header.height + 24
            width: contentArea.width + 8
            height: Math.max(contentArea.height - y, 0)
            clip: true
            contentWidth: width
            contentHeight: contentColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: contentColumn
                x: 4
                width: settingsFrame.contentWidth
                spacing: 28
                topPadding: 4
                bottomPadding: 48

                // The pages, at most one at a time, in the sections' order. Each is made while its
                // section is current and dropped, with whatever was typed in it, when it is not.
                Loader {
                    id: accountPage
                    objectName: "accountPage"
                    active: settingsFrame.currentPage === "account"
                    visible: active
                    sourceComponent: AccountSectionPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: profilesPage
                    objectName: "profilesPage"
                    active: settingsFrame.currentPage === "profiles"
                    visible: active
                    sourceComponent: ProfilesPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: editUserNotice
                    objectName: "editUserNotice"
                    active: settingsFrame.currentPage === "edit-user-notice"
                    visible: active
                    sourceComponent: EditUserSignedOutNotice { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: editUserPage
                    objectName: "editUserPage"
                    active: settingsFrame.currentPage === "edit-user"
                    visible: active
                    sourceComponent: EditUserPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: downloadsPage
                    objectName: "downloadsPage"
                    active: settingsFrame.currentPage === "downloads"
                    visible: active
                    sourceComponent: DownloadsSectionPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                // The playback, subtitles, add-ons, services, appearance and about pages come with
                // their sections; until then their slots exist and show nothing.
                Loader {
                    id: playbackPage
                    objectName: "playbackPage"
                    active: settingsFrame.currentPage === "playback"
                    visible: active
                    sourceComponent: PlaybackPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                    onLoaded: settingsFrame.adoptPage(item)
                }
                Loader {
                    id: subtitlesPage
                    objectName: "subtitlesPage"
                    active: settingsFrame.currentPage === "subtitles"
                    visible: active
                    sourceComponent: SubtitlesPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                    onLoaded: settingsFrame.adoptPage(item)
                }
                Loader {
                    id: addonsPage
                    objectName: "addonsPage"
                    active: settingsFrame.currentPage === "addons"
                    visible: active
                    sourceComponent: AddonsSectionPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: servicesPage
                    objectName: "servicesPage"
                    active: settingsFrame.currentPage === "services"
                    visible: active
                    sourceComponent: ServicesSectionPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                }
                Loader {
                    id: appearancePage
                    objectName: "appearancePage"
                    active: settingsFrame.currentPage === "appearance"
                    visible: active
                    sourceComponent: AppearancePage { frame: settingsFrame; width: settingsFrame.contentWidth }
                    onLoaded: settingsFrame.adoptPage(item)
                }
                Loader {
                    id: aboutPage
                    objectName: "aboutPage"
                    active: settingsFrame.currentPage === "about"
                    visible: active
                    sourceComponent: AboutPage { frame: settingsFrame; width: settingsFrame.contentWidth }
                    onLoaded: settingsFrame.adoptPage(item)
                }
            }
        }

        // After the page in the tab order: Tab from the page's last control lands here and is
        // sent back to it.
        Item {
            id: endAnchor
            objectName: "endAnchor"
            x: contentArea.width / 2
            y: contentArea.height / 2
            width: 0
            height: 0
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus && !FocusState.holdRect) Later.call(settingsFrame, settingsFrame.endAnchorReached)
        }
    }
}
