import QtQuick
import Nortavine

// The connected services page: one ServiceCard per card of `serviceCards` outside the add-ons
// section, in the list's order.
FocusScope {
    id: page
    objectName: "servicesSectionPage"
    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    implicitHeight: cards.implicitHeight
    ServiceCardList {
        id: cards
        frame: page.frame
        section: "services"
        width: page.width
    }
    function focusFirst() { return cards.focusFirst() }
    function recoverFocus() { return cards.recoverFocus() }
}
