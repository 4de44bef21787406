import QtQuick
import Nortavine

// The downloads page: the downloads' card alone (the card whose `section` is "downloads"), with
// its index in the full `serviceCards` list. It stays open while the settings are locked, since
// the downloads are the signed-in account's own.
FocusScope {
    id: page
    objectName: "downloadsSectionPage"
    property Item frame: null
    readonly property alias cards: cards
    readonly property bool showsEmptyText: false
    implicitHeight: cards.implicitHeight

    ServiceCardList {
        id: cards
        frame: page.frame
        section: "downloads"
        width: page.width
    }

    function focusFirst() { return cards.focusFirst() }
    function recoverFocus() { return cards.recoverFocus() }
}
