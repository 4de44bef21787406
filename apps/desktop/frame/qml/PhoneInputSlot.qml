import QtQuick
import Nortavine

// The window's slot for the phone panel: bound to the window's properties, its requests passed on
// as the window's signals. The window loads it by its address when the slot is first wanted, so
// neither this file nor what it uses is read before then.
PhoneInputPanel {
    required property Shell shell

    width: shell.windowWidth
    height: shell.windowHeight
}
