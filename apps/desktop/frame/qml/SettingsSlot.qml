import QtQuick
import Nortavine

// The window's slot for the settings frame over the content area: bound to the window's properties,
// its requests passed on as the window's signals. The window loads it by its address when the slot
// is first wanted, so neither this file nor what it uses is read before then.
SettingsFrame {
    required property Shell shell

    width: shell.contentWidth
    height: shell.contentHeight
    settingsState: shell.settingsState
    openingSection: shell.settingsSection
    openingAnchor: shell.settingsAnchor
    topBarLayout: shell.navLayout === "top-bar"

    onSettingsFocusRequest: (forward) => shell.settingsFocusRequest(forward)
    onSectionShown: (section) => shell.settingsSectionShown(section)
    onFocusNavigation: shell.focusNavigation()
    onOpenInBrowser: (address) => shell.openInBrowser(address)
    onChooseCardSize: (sizeId) => shell.chooseCardSize(sizeId)
    onConnectionAction: (card, actionId) => shell.connectionAction(card, actionId)
    onSetConnectionField: (key, card, value) => shell.setConnectionField(key, card, value)
    onSaveConnection: (card) => shell.saveConnection(card)
    onCreateAccount: (name, password) => shell.createAccount(name, password)
    onCreateProfile: (name, kids) => shell.createProfile(name, kids)
    onDeleteAccount: (row) => shell.deleteAccount(row)
    onSaveUser: (name, icon) => shell.saveUser(name, icon)
    onInstallAddon: (kind, address) => shell.installAddon(kind, address)
    onRemoveAddon: (kind, row) => shell.removeAddon(kind, row)
    onSaveLanguagePreferences: (audio, subtitles) => shell.saveLanguagePreferences(audio, subtitles)
    onSelectProfile: (row) => shell.selectProfile(row)
    onChooseSkin: (row) => shell.chooseSkin(row)
    onSetProfilePin: (pin) => shell.setProfilePin(pin)
    onSignIn: (row, password) => shell.signIn(row, password)
    onSignOut: shell.signOut()
    onUnlockProfile: (pin) => shell.unlockProfile(pin)
    onSettingsChanged: (key, value) => shell.settingsChanged(key, value)
    onLinkAddonSync: (email, password) => shell.linkAddonSync(email, password)
    onSyncAddonsNow: shell.syncAddonsNow()
    onUnlinkAddonSync: shell.unlinkAddonSync()
    onToggleAutoplay: shell.toggleAutoplay()
    onUnlockSettings: (password) => shell.unlockSettings(password)
    onSetFullscreen: (on) => shell.setFullscreen(on)
}
