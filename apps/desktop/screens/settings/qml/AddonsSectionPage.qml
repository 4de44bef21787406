import QtQuick
import Nortavine

// The add-ons page: the catalogue add-ons and the source add-ons, each an AddonList with its
// install form, the add-on sync link, and the website-account card.
FocusScope {
    id: page
    objectName: "addonsSectionPage"
    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    implicitHeight: 0
    // The keys go to the page's first control; false when it has none.
    function focusFirst() { return false }
    // Called by the frame when the focused control went away: true when the page placed the
    // focus itself (on the card or list the control belonged to).
    function recoverFocus() { return false }
}
