import QtQuick
import Nortavine

// "Sign out" in the account page's header row: the kit's translucent pill, 42 high and its label
// + 40 wide. It asks the frame to sign out and changes nothing itself; the page drops it once the
// settings say nobody is signed in. Return and Space act once per press.
PillButton {
    id: button

    property Item frame: null
    // Undoes the household's work: a page never opens on it.
    readonly property string focusAction: "sign-out"

    label: "Sign out"
    kind: "secondary"
    width: implicitWidth
    onActivated: if (button.frame) button.frame.signOut()
}
