import QtQuick
import QtTest
import Nortavine

// The root window carries every property, signal and function that the controller and the screens
// exchange, with the agreed types, defaults and argument lists.
TestCase {
    name: "RootContract"

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // name, type, default; "derived" rows are rules of the window that nobody else writes.
    function test_property_data() {
        const rows = [
            ["view", "string", "page"], ["navLayout", "string", "sidebar"], ["pageId", "string", ""],
            ["navItems", "model"], ["userName", "string", "Guest"], ["userPicture", "string", ""], ["fullscreenEnabled", "bool", false],
            ["fullscreenView", "bool", false], ["noticeText", "string", ""],
            ["pageRegions", "model"], ["pageTitle", "string", ""], ["pageSubtitle", "string", ""],
            ["pageMessage", "string", ""], ["pageLoading", "bool", false], ["pageIsHome", "bool", false],
            ["heroItem", "record"], ["heroRow", "int", -1], ["heroColumn", "int", -1], ["heroShown", "bool", false],
            ["guideIndex", "int", -1], ["guideMessage", "string", ""],
            ["unavailableTitle", "string", ""], ["unavailableMessage", "string", ""], ["unavailableHint", "string", ""],
            ["detailsData", "record"], ["detailsMessage", "string", ""], ["detailsLoading", "bool", false],
            ["settingsState", "record"],
            ["playerState", "record"], ["playerTracks", "model"], ["playerTracksIndex", "int", 0],
            ["liveChannels", "model"], ["liveChannelIndex", "int", 0], ["liveChannelText", "string", ""],
            ["nowPlayingTitle", "string", ""], ["previewMessage", "string", ""],
            ["accountMenuOpen", "bool", false], ["accountMenuItems", "model"], ["canAddUsers", "bool", false],
            ["currentAccountIndex", "int", -1], ["bugReportOpen", "bool", false], ["bugReportSending", "bool", false],
            ["bugReportStatus", "string", ""], ["titleMenuOpen", "bool", false], ["titleMenuItems", "model"],
            ["titleMenuTitle", "string", ""], ["sourcePickerOpen", "bool", false], ["sourceRows", "model"],
            ["sourcesLoading", "bool", false], ["sourcePickerMessage", "string", ""],
            ["sourcePickerTitle", "string", ""], ["sourcesCanDownload", "bool", false],
            ["fileChooserOpen", "bool", false], ["fileChooserPath", "string", ""], ["fileChooserRows", "model"],
            ["fileChooserIndex", "int", 0], ["fileChooserListed", "int", 0], ["fileChooserLoading", "bool", false],
            ["fileChooserMessage", "string", ""], ["fileChooserNote", "string", ""],
            ["windowWidth", "derived real", 1280], ["windowHeight", "derived real", 800],
            ["playerActive", "derived bool", false], ["navVisible", "derived bool", true],
            ["contentX", "derived real", 248], ["contentY", "derived real", 0],
            ["contentWidth", "derived real", 1032], ["contentHeight", "derived real", 800],
            ["gridColumns", "derived int", 6], ["videoCutout", "derived bool", false],
        ]
        return rows.map(r => ({ tag: r[0], name: r[0], type: r[1], value: r[2] }))
    }

    function test_property(row) {
        const shell = createTemporaryObject(shellComponent, null)
        verify(row.name in shell, "missing property " + row.name)
        const value = shell[row.name]
        switch (row.type) {
        case "string":
        case "bool":
            compare(typeof value, row.type === "bool" ? "boolean" : "string")
            compare(value, row.value)
            // A write of another type is converted, so the property holds the declared type.
            shell[row.name] = row.type === "bool" ? 1 : 42
            compare(shell[row.name], row.type === "bool" ? true : "42")
            break
        case "int":
            compare(value, row.value)
            shell[row.name] = 2.75
            compare(shell[row.name], 2, "an int property drops the fraction")
            break
        case "model":
        case "record": {
            // An empty list or record until the controller writes one; any value passes through.
            compare(Object.keys(value).length, 0)
            const written = row.type === "model" ? [{ label: "x" }] : { title: "x" }
            shell[row.name] = written
            compare(JSON.stringify(shell[row.name]), JSON.stringify(written))
            break
        }
        default: {
            const type = row.type.split(" ")[1]
            compare(value, row.value)
            if (type === "bool") compare(typeof value, "boolean")
            else verify(typeof value === "number" && (type === "real" || Number.isInteger(value)))
            let refused = false
            try { shell[row.name] = value } catch (e) { refused = true }
            verify(refused, row.name + " is derived by the window and cannot be written")
        }
        }
    }

    // name and argument types in order.
    function test_signal_data() {
        const rows = [
            ["remoteKey", "string", "bool"], ["goBack"], ["moveFocus", "string", "int"], ["openPage", "string"],
            ["setFullscreen", "bool"], ["closeSourcePicker"], ["focusCurrentLater"], ["overlayOpened"],
            ["focusContentRow", "int", "int"], ["refreshPageAt", "int", "int"], ["activateCard", "int", "int"],
            ["heroSelect", "int", "int"], ["heroSelectShow", "int", "int", "bool"], ["showTitleActions", "int", "int"],
            ["heroActivate"], ["choosePageOption", "string", "string"], ["liveWatchFromStart", "int", "int"],
            ["liveSelectProgramme", "int"], ["liveCatchUp", "int", "int"], ["liveToggleFavourite", "int"], ["openMenuEntry", "int"],
            ["openPlayerForRoute", "int"], ["reloadCurrentPage", "int"], ["retryRoute"], ["loadHome", "int", "string"],
            ["applySearchQuery", "string"], ["openSearchPage", "string"], ["searchKey", "string"], ["pageForRoute", "string"],
            ["pageForRoute2", "string"], ["focusNextFrame", "bool"], ["settingsFocusRequest", "bool"],
            ["focusNavigation"],
            ["openEpisodeMenu", "int"], ["playTrailer", "int"], ["playItem"], ["playEpisode", "int"],
            ["selectSeason", "int"], ["openRelated", "int"], ["openRelatedMenu", "int"], ["toggleLibrary"],
            ["openInBrowser", "string"], ["chooseCardSize", "string"], ["connectionAction", "int", "string"],
            ["setConnectionField", "string", "int", "string"], ["saveConnection", "int"],
            ["createAccount", "string", "string"], ["createProfile", "string", "bool"], ["deleteAccount", "int"],
            ["saveUser", "string", "string"], ["installAddon", "string", "string"], ["removeAddon", "string", "int"],
            ["saveLanguagePreferences", "string", "string"], ["selectProfile", "int"], ["chooseSkin", "int"],
            ["setProfilePin", "string"], ["signIn", "int", "string"], ["signOut"], ["unlockProfile", "string"],
            ["settingsChanged", "string", "string"], ["linkAddonSync", "string", "string"], ["syncAddonsNow"],
            ["unlinkAddonSync"], ["toggleAutoplay"], ["unlockSettings", "string"],
            ["closePlayer"], ["playNextEpisode"], ["openAudioTracks"], ["openSubtitleTracks"],
            ["chooseAudioTrack", "int"], ["chooseSubtitleTrack", "int"], ["seekBy", "real"], ["seekTo", "real"],
            ["setVolume", "real"], ["toggleNightMode"], ["togglePause"], ["toggleFullscreenView"],
            ["liveStepChannel", "int"], ["liveSelectChannel", "int"], ["playerControlsChanged", "bool", "real", "real"],
            ["startDownload", "int"], ["openLocalFile"], ["playLink", "string"], ["playSource", "int"],
            ["fileChooserChoose", "int"], ["fileChooserBack"], ["closeFileChooser"],
            ["switchUser", "int", "string"], ["addUser", "string"], ["accountMenuSettings"], ["powerAction", "string"],
            ["sendBugReport", "string"], ["runTitleMenuAction", "int"],
        ]
        return rows.map(r => ({ tag: r[0], name: r[0], types: r.slice(1) }))
    }

    // Each argument is emitted as a value of another JavaScript type: what arrives shows the
    // declared type (text, whole number, flag, real).
    readonly property var sent: ({ "string": 7, "int": -2.75, "bool": 1, "real": "-10.5" })
    readonly property var received: ({ "string": "7", "int": -2, "bool": true, "real": -10.5 })

    function test_signal(row) {
        const shell = createTemporaryObject(shellComponent, null)
        compare(typeof shell[row.name], "function", "missing signal " + row.name)
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: row.name })
        verify(spy.valid)
        shell[row.name].apply(shell, row.types.map(t => sent[t]))
        compare(spy.count, 1)
        const args = spy.signalArguments[0]
        compare(args.length, row.types.length, "argument count of " + row.name)
        for (let i = 0; i < row.types.length; ++i)
            compare(args[i], received[row.types[i]], row.name + " argument " + i + " is " + row.types[i])
    }

    function test_focus_root_function() {
        const shell = createTemporaryObject(shellComponent, null)
        compare(typeof shell.focusRoot, "function")
    }
}
