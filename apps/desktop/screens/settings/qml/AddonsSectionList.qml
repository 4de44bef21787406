import QtQuick
import Nortavine

// One add-on list block of the add-ons page: its heading ("CATALOG ADD-ONS" or "SOURCE ADD-ONS"),
// a card holding the AddonList of its kind (6 free above and below it), and its description. The
// list raises the frame's install and remove requests itself.
Item {
    id: block

    property Item frame: null
    property string kind: "catalog"
    property var addons: []
    // The kind of add-on being installed, "" when none.
    property string installingKind: ""
    readonly property bool catalog: kind !== "source"
    readonly property alias heading: heading
    readonly property alias card: card
    readonly property alias list: list
    readonly property alias description: description
    // A control of the list has the keys.
    readonly property bool holdsFocus: list.activeFocus

    implicitHeight: column.implicitHeight

    function focusFirst() { return list.focusFirst() }
    function enterFrom(below) { return list.enterFrom(below) }
    function recoverFocus() { return list.recoverFocus() }

    Column {
        id: column
        width: block.width
        spacing: 10

        Text {
            id: heading
            objectName: "listHeading"
            width: parent.width
            text: block.catalog ? AddonsPageRules.catalogHeading : AddonsPageRules.sourceHeading
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            color: Theme.textMuted
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            id: card
            objectName: "listCard"
            width: parent.width
            height: list.implicitHeight + 12
            radius: 18
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"

            AddonList {
                id: list
                y: 6
                width: card.width
                height: implicitHeight
                frame: block.frame
                kind: block.kind
                addons: block.addons
                installingKind: block.installingKind
                emptyText: block.catalog ? AddonsPageRules.catalogEmpty : AddonsPageRules.sourceEmpty
            }
        }

        Text {
            id: description
            objectName: "listDescription"
            width: parent.width
            text: block.catalog ? AddonsPageRules.catalogDescription : AddonsPageRules.sourceDescription
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
