import QtQuick
import Nortavine

// One connection card: the service's name, "Connected" / "Not connected" and its status line, a
// device-code sign-in (code, address, QR code) while one is pending, the form with "Save" and
// "QR code", the card's actions and its help text.
FocusScope {
    id: card
    objectName: "serviceCard"
    property Item frame: null
    // The card's row of `serviceCards` (ServiceRow) and its index in that full list.
    property var service: null
    property int cardIndex: -1
    implicitHeight: 0
    function focusFirst() { return false }
}
