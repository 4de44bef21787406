import QtQuick
import QtTest
import Nortavine

// The root window's settings slot: the frame exists exactly while the settings are shown, fills
// the content area, follows the settings record and the navigation layout without being made
// again, and every request it raises reaches the root's signal of the same name unchanged.
TestCase {
    id: testCase
    name: "SettingsSlot"

    Component {
        id: shellComponent
        Shell {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function frameOf(shell) { return findChild(shell.contentItem, "settingsSlot").item }

    function test_frame_lives_while_settings_are_shown_data() {
        return [
            { tag: "sidebar", set: { view: "settings" }, area: [1032, 800], topBar: false },
            { tag: "top bar", set: { view: "settings", navLayout: "top-bar" }, area: [1280, 732], topBar: true },
            { tag: "layout in other case", set: { view: "settings", navLayout: "Top-Bar" }, area: [1280, 800], topBar: false },
            { tag: "layout with a space", set: { view: "settings", navLayout: "top-bar " }, area: [1280, 800], topBar: false },
        ]
    }
    function test_frame_lives_while_settings_are_shown(data) {
        const shell = createTemporaryObject(shellComponent, null, data.set)
        const frame = frameOf(shell)
        verify(frame !== null)
        compare([frame.width, frame.height], data.area)
        compare(frame.topBarLayout, data.topBar)
        shell.view = "page"
        compare(frameOf(shell), null)
    }

    function test_a_new_record_reaches_the_same_frame() {
        const shell = createTemporaryObject(shellComponent, null, { view: "settings" })
        const frame = frameOf(shell)
        const sections = [{ group: "", icon: "user", id: "account", title: "Account" }]
        shell.settingsState = ({ signedIn: false, sections: sections })
        frame.chosenAccountIndex = 2
        shell.settingsState = ({ signedIn: false, sections: sections.concat([{ group: "", icon: "info", id: "about", title: "About" }]) })
        verify(frameOf(shell) === frame)
        compare(frame.chosenAccountIndex, 2)
        shell.settingsState = ({ signedIn: true, accountName: "Ada", isMaster: false, sections: sections })
        verify(frameOf(shell) === frame)
        compare(frame.accountLineText.text, "Ada")
        compare(frame.sectionTitleText.text, "Account")
        shell.navLayout = "top-bar"
        verify(frameOf(shell) === frame)
        compare(frame.topBarLayout, true)
        // Leaving and coming back makes a new frame that starts afresh.
        shell.view = "page"
        shell.view = "settings"
        verify(frameOf(shell) !== null)
        compare(frameOf(shell).chosenAccountIndex, -1)
    }

    function test_requests_reach_the_root_data() {
        return [
            { tag: "settingsFocusRequest", args: [true] },
            { tag: "focusNavigation", args: [] },
            { tag: "openInBrowser", args: ["https://example.org/link"] },
            { tag: "chooseCardSize", args: ["small"] },
            { tag: "connectionAction", args: [3, "disconnect"] },
            { tag: "setConnectionField", args: ["api-key", 1, "secret value"] },
            { tag: "saveConnection", args: [2] },
            { tag: "createAccount", args: ["Bea", ""] },
            { tag: "createProfile", args: ["Kids", true] },
            { tag: "deleteAccount", args: [4] },
            { tag: "saveUser", args: ["Ada", "🦊"] },
            { tag: "installAddon", args: ["source", "https://addon.example/manifest.json"] },
            { tag: "removeAddon", args: ["catalog", 0] },
            { tag: "saveLanguagePreferences", args: ["en,de", "en"] },
            { tag: "selectProfile", args: [-1] },
            { tag: "chooseSkin", args: [1] },
            { tag: "setProfilePin", args: ["1234"] },
            { tag: "signIn", args: [0, "pass word"] },
            { tag: "signOut", args: [] },
            { tag: "unlockProfile", args: ["0000"] },
            { tag: "settingsChanged", args: ["anime-dub", "on"] },
            { tag: "linkAddonSync", args: ["a@example.org", "pw"] },
            { tag: "syncAddonsNow", args: [] },
            { tag: "unlinkAddonSync", args: [] },
            { tag: "toggleAutoplay", args: [] },
            { tag: "unlockSettings", args: ["master"] },
            { tag: "setFullscreen", args: [false] },
        ]
    }
    function test_requests_reach_the_root(data) {
        const shell = createTemporaryObject(shellComponent, null, { view: "settings" })
        const frame = frameOf(shell)
        const spy = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: data.tag })
        frame[data.tag](...data.args)
        compare(spy.count, 1)
        compare(spy.signalArguments[0].length, data.args.length)
        for (let i = 0; i < data.args.length; ++i) compare(spy.signalArguments[0][i], data.args[i])
    }
}
