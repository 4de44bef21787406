import QtQuick
import Nortavine

// The window's slot for a title's menu: bound to the window's properties, its requests passed on as
// the window's signals. The window loads it by its address when the slot is first wanted, so
// neither this file nor what it uses is read before then.
TitleMenuDialog {
    required property Shell shell

    width: shell.windowWidth
    height: shell.windowHeight
    heading: shell.titleMenuTitle
    entries: shell.titleMenuItems
    onChosen: (row) => shell.runTitleMenuAction(row)
    onCancelled: shell.titleMenuOpen = false
}
