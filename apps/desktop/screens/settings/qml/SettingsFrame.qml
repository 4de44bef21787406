import QtQuick
import Nortavine

// The full-window settings screen: the section list on the left, the current section's page on
// the right. Pages raise their requests through the frame's signals.
Item {
    id: frame

    property var settingsState: ({})
    property bool topBarLayout: false
    property int chosenAccountIndex: -1
    readonly property real contentWidth: Math.min(width, 900)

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
}
