import QtQuick
import Nortavine

// The connected services page: one ServiceCard per card of `serviceCards` outside the add-ons
// section, in the list's order, 28 apart (the frame shows the page's description above it). While
// the settings list no card for the page it says so in one line.
FocusScope {
    id: page
    objectName: "servicesSectionPage"
    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    readonly property alias cards: cards
    readonly property bool showsEmptyText: cards.listed && cards.count === 0
    implicitHeight: showsEmptyText ? emptyText.implicitHeight : cards.implicitHeight

    ServiceCardList {
        id: cards
        frame: page.frame
        section: "services"
        width: page.width
    }

    Text {
        id: emptyText
        objectName: "servicesEmptyText"
        visible: page.showsEmptyText
        width: page.width
        text: ServicesPageRules.emptyText
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? text : ""
    }

    function focusFirst() { return cards.focusFirst() }
    // The frame's anchor on this page: a card's service key.
    function focusAnchor(anchor) { return cards.focusCard(anchor) }
    function recoverFocus() { return cards.recoverFocus() }
}
