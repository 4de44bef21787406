import QtQuick
import QtTest
import Nortavine

// The settings pages as the window gives them room, at 1920 x 1080 and 860 x 560, with the top
// bar and beside the sidebar: on the account, add-ons (the website card while it shows its TV
// code, and while it is not linked), services (downloads with several titles), appearance and
// about pages, every control and text lies inside the page's column, no sentence is squeezed to
// a word a line, and every control, once focused, shows whole inside the scroll area.
TestCase {
    id: testCase
    name: "SettingsFit"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    readonly property var sections: [
        { group: "PROFILE", icon: "user", id: "account", title: "Account" },
        { group: "SOURCES", icon: "grid", id: "addons", title: "Add-ons" },
        { group: "", icon: "link", id: "services", title: "Services" },
        { group: "SYSTEM", icon: "palette", id: "appearance", title: "Appearance" },
        { group: "", icon: "info", id: "about", title: "About" },
    ]

    function card(extra) {
        return Object.assign({ service: "", title: "", status: "", description: "", section: "services",
                               connected: false, hasBadge: true, busy: false, qrCode: "", signInAddress: "",
                               signInCode: "", formRows: [], phoneRows: [], actionRows: [] }, extra)
    }
    function websiteCard(linking) {
        return linking
            ? card({ service: "ConnectionNortaAccount@1", section: "addons", title: "Nortavine website account",
                     status: "Open 127.0.0.1:39897/account/ on your phone or computer, sign in, choose Link a TV and enter this code.",
                     description: "Link this local account to 127.0.0.1:39897/account/ without entering a website password on the TV.",
                     signInAddress: "http://127.0.0.1:39897/account/?code=79F5A673", signInCode: "79F5A673",
                     actionRows: [{ id: "cancel", label: "Cancel linking", main: false }] })
            : card({ service: "ConnectionNortaAccount@1", section: "addons", title: "Nortavine website account",
                     status: "The restore at 21:04 failed. Could not reach the account website. Check your connection and try again.",
                     description: "Link this local account to 127.0.0.1:39897/account/ without entering a website password on the TV.",
                     actionRows: [{ id: "connect", label: "Link TV", main: true },
                                  { id: "disconnect", label: "Clear saved website login", main: false }] })
    }
    readonly property var serviceCards: [
        card({ service: "ConnectionDownloads@1", title: "Downloads", hasBadge: false,
               status: "The Frozen Orchard: ready offline\nCrimson Valley: ready offline\nThe Long Road Home to the Quiet Island: ready offline\nLost Mirror: 42% of 700 MB",
               description: "Use Download in the play menu to save a title. Downloaded titles appear first in the play menu and work offline.",
               actionRows: [{ id: "delete:1", label: "Delete The Frozen Orchard", main: false },
                            { id: "delete:2", label: "Delete Crimson Valley", main: false },
                            { id: "delete:3", label: "Delete The Long Road Home to the Quiet Island", main: false },
                            { id: "cancel:4", label: "Cancel Lost Mirror", main: false }] }),
        card({ service: "ConnectionHome@1", title: "Home", hasBadge: false, status: "Default layout",
               description: "Use Hide, Move up and Wide cards on the For you rows to arrange your home page.",
               actionRows: [{ id: "previews-off", label: "Turn off card trailer previews", main: false }] }),
        card({ service: "ConnectionTrakt@1", title: "Trakt", status: "Not connected",
               formRows: [{ id: "client-id", label: "Client ID", placeholder: "From your Trakt app", value: "", secret: false }],
               phoneRows: [{ id: "Trakt/client-id", label: "Client ID", value: "", secret: false }],
               actionRows: [{ id: "connect", label: "Connect", main: true },
                            { id: "disconnect", label: "Remove app keys", main: false }] }),
        card({ service: "ConnectionZAbout@1", title: "About", hasBadge: false, connected: true,
               status: "Nortavine 0.1.6. Updates are checked automatically. Version 9.0.0 is available.",
               description: "Third-party licenses are listed in THIRD_PARTY_LICENSES.txt next to the app.",
               actionRows: [{ id: "check", label: "Check for updates", main: false },
                            { id: "install", label: "Install 9.0.0", main: true }] }),
    ]
    function settings(linking) {
        return {
            sections: testCase.sections, signedIn: true, isMaster: true, accountName: "Family Home",
            accountsAvailable: true, masterExists: true, lockOpen: true,
            accounts: [{ name: "Parents", hasPassword: true, master: true },
                       { name: "Family Home", hasPassword: false, master: false }],
            catalogAddonsAvailable: true, sourceAddonsAvailable: true,
            catalogAddons: [{ name: "Cinemeta", description: "Built-in movie and series catalogs and metadata.",
                              address: "http://127.0.0.1", removable: false }],
            sourceAddons: [{ name: "Browse Catalog", description: "A few hundred movies and series with pictures.",
                             address: "http://127.0.0.1", removable: true }],
            addonSyncAvailable: true, addonSyncName: "Stremio", syncLinked: false, addonSyncStatus: "",
            serviceCards: [websiteCard(linking)].concat(testCase.serviceCards),
            skins: ["Nortavine", "Starter (streaming)"], skinIndex: 0, cardSize: "medium", displayFullScreen: false,
            preferencesAvailable: true, modules: ["About and updates 0.1.0 \u2014 running"]
        }
    }

    Component {
        id: frameComponent
        SettingsFrame {}
    }

    function cleanup() { FocusState.keyboardActive = false }

    // Every visible item under `item`, `item` included.
    function shown(item, out) {
        if (!item.visible) return out
        out.push(item)
        for (let i = 0; i < item.children.length; ++i) shown(item.children[i], out)
        return out
    }
    function named(item) { return (item.parent ? item.parent.objectName + "/" : "") + item.objectName }
    function words(text) { return String(text).trim().split(/\s+/).filter(w => w !== "").length }

    // The frame as the window lays it out: its room beside the sidebar (248) or under the top bar (68).
    function test_every_page_fits_data() {
        return [
            { tag: "1920 x 1080, top bar", width: 1920, height: 1080 - 68 },
            { tag: "1920 x 1080, sidebar", width: 1920 - 248, height: 1080 },
            { tag: "860 x 560, top bar", width: 860, height: 560 - 68 },
            { tag: "860 x 560, sidebar", width: 860 - 248, height: 560 },
        ]
    }
    function test_every_page_fits(data) {
        const pages = [{ index: 0, linking: false }, { index: 1, linking: true }, { index: 1, linking: false },
                       { index: 2, linking: false }, { index: 3, linking: false }, { index: 4, linking: false }]
        for (const step of pages) {
            const frame = createTemporaryObject(frameComponent, testCase, { width: data.width, height: data.height })
            verify(frame !== null)
            frame.settingsState = settings(step.linking)
            frame.requestedSectionIndex = step.index
            tryVerify(() => frame.page !== null)
            verify(testLayout.settle(frame), "laid out")
            waitForRendering(frame)
            const where = testCase.sections[step.index].id + (step.linking ? " (a TV code)" : "")
            const column = frame.contentColumn
            const items = shown(frame.page, [])
            const controls = items.filter(i => i.activeFocusOnTab === true)
            verify(controls.length > 0, where + ": the page has controls")
            for (const item of items) {
                const at = item.mapToItem(column, 0, 0)
                if (item.activeFocusOnTab === true) {
                    // A focus ring (3 outside the control) still shows: the scroll area reaches 4 beyond.
                    verify(at.x >= -1 && at.x + item.width <= frame.contentWidth + 1,
                           where + ": " + named(item) + " lies inside the column: " + at.x + " + " + item.width
                           + " of " + frame.contentWidth)
                }
                if (item.text === undefined || item.font === undefined || item.wrapMode === undefined
                    || String(item.text) === "")
                    continue
                const whole = item.wrapMode === Text.NoWrap && item.elide === Text.ElideNone
                const right = at.x + (whole ? item.implicitWidth : item.width)
                verify(right <= frame.contentWidth + 1,
                       where + ": \"" + item.text + "\" runs out of the column: " + right + " of " + frame.contentWidth)
                if (item.wrapMode !== Text.NoWrap && words(item.text) >= 4)
                    verify(item.width >= 150, where + ": \"" + item.text + "\" is squeezed into " + item.width)
            }
            // Focused, each control shows whole inside the scroll area (the page scrolls to it).
            FocusState.keyboardActive = true
            for (const control of controls) {
                control.forceActiveFocus(Qt.TabFocusReason)
                tryVerify(() => {
                    const top = control.mapToItem(frame.scroller, 0, 0).y
                    return top >= 0 && top + control.height <= frame.scroller.height
                }, 2000, where + ": " + named(control) + " shows whole once focused")
            }
            // The keys on the page's last control show the page's end (the note under the last
            // card), and on its first the page's top (the section's title).
            const ends = [controls[controls.length - 1], controls[0]]
            for (const control of ends) {
                control.forceActiveFocus(Qt.TabFocusReason)
                const wanted = control === ends[0] ? Math.max(0, frame.scroller.contentHeight - frame.scroller.height) : 0
                tryVerify(() => Math.abs(frame.scroller.contentY - wanted) < 0.5, 2000,
                          where + ": " + named(control) + " brings the page's " + (wanted > 0 ? "end" : "top")
                          + ": " + frame.scroller.contentY + " for " + wanted)
            }
            FocusState.keyboardActive = false
        }
    }

    // The rectangle (in the frame) where `item` can show: that of the nearest ancestor that clips,
    // else the frame's.
    function shownRect(item, frame) {
        for (let p = item.parent; p && p !== frame; p = p.parent) {
            if (p.clip) {
                const at = p.mapToItem(frame, 0, 0)
                return { top: at.y, bottom: at.y + p.height }
            }
        }
        return { top: 0, bottom: frame.height }
    }

    // The keys walking a page that scrolls: at every control the section's title shows whole or
    // not at all, never cut by the edge above the page.
    function test_the_title_is_never_cut_data() {
        return [
            { tag: "860 x 560, top bar", width: 860, height: 560 - 68 },
            { tag: "860 x 560, sidebar", width: 860 - 248, height: 560 },
            { tag: "1280 x 720, top bar", width: 1280, height: 720 - 68 },
        ]
    }
    function test_the_title_is_never_cut(data) {
        for (const index of [1, 2, 4]) {
            const frame = createTemporaryObject(frameComponent, testCase, { width: data.width, height: data.height })
            verify(frame !== null)
            frame.settingsState = settings(index === 1)
            frame.requestedSectionIndex = index
            tryVerify(() => frame.page !== null)
            verify(testLayout.settle(frame), "laid out")
            waitForRendering(frame)
            const where = testCase.sections[index].id
            const title = frame.sectionTitleText
            const controls = shown(frame.page, []).filter(i => i.activeFocusOnTab === true)
            FocusState.keyboardActive = true
            let scrolled = false
            for (const control of controls.concat(controls.slice().reverse())) {
                control.forceActiveFocus(Qt.TabFocusReason)
                tryVerify(() => {
                    const top = control.mapToItem(frame.scroller, 0, 0).y
                    return top >= 0 && top + control.height <= frame.scroller.height
                }, 2000, where + ": " + named(control) + " shows whole once focused")
                scrolled = scrolled || frame.scroller.contentY > 0
                const area = shownRect(title, frame)
                const top = title.mapToItem(frame, 0, 0).y
                const bottom = top + title.height
                verify(top >= area.top - 0.5 && bottom <= area.bottom + 0.5 || bottom <= area.top + 0.5,
                       where + ": at " + named(control) + " (scrolled " + frame.scroller.contentY + ") the title stands "
                       + top + " to " + bottom + " in " + area.top + " to " + area.bottom)
                verify(top >= 0 || bottom <= area.top + 0.5, where + ": the title inside the frame")
            }
            if (where === "services")
                verify(scrolled, where + ": the page scrolled on the way")
            FocusState.keyboardActive = false
        }
    }
}
