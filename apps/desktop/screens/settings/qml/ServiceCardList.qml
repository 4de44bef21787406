import QtQuick
import Nortavine

// The cards of one section ("addons": the cards whose `section` is "addons"; "services": every
// other card), stacked in the order of `settingsState.serviceCards`. Each card keeps its index in
// the full list. The cards are laid over by the card's `service` (its capability key), so a
// rebuild that changes nothing keeps every card, its typed text and the focus.
FocusScope {
    id: list
    objectName: "serviceCardList"
    property Item frame: null
    property string section: "services"
    implicitHeight: 0
    function focusFirst() { return false }
    function recoverFocus() { return false }
}
