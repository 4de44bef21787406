import QtQuick
import Nortavine

// The window's slot for the account and power menu: bound to the window's properties, its requests
// passed on as the window's signals. The window loads it by its address when the slot is first
// wanted, so neither this file nor what it uses is read before then.
AccountMenu {
    required property Shell shell

    width: shell.windowWidth
    height: shell.windowHeight
    windowWidth: shell.windowWidth
    windowHeight: shell.windowHeight
    users: shell.accountMenuItems
    currentUserIndex: shell.currentAccountIndex
    canAddUsers: shell.canAddUsers
    topBarLayout: shell.navLayout === "top-bar"
    // Closed, it is only waiting to go: the keys are no longer its.
    covered: !shell.accountMenuOpen || shell.bugReportOpen || shell.titleMenuOpen || shell.sourcePickerOpen

    onCloseMenu: shell.accountMenuOpen = false
    onSwitchUser: (row, password) => shell.switchUser(row, password)
    onAddUser: (name) => shell.addUser(name)
    onOpenSettings: shell.accountMenuSettings()
    onConfirmPowerAction: (action) => shell.powerAction(action)
}
