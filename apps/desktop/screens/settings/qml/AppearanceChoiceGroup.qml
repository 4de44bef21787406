import QtQuick
import Nortavine

// One group of the appearance card with its choices beside its texts: the heading over its help
// text on the left (wrapping), the choices on the right, 8 apart, 14 above and below the taller
// of the two, and never lower than 64. A page too narrow for both side by side puts the choices
// under the texts, from the left, wrapping onto further lines. `showDivider` draws the hairline
// along its top. The choices are the group's children; `choicesPreferredWidth` is their width on
// one line, which the owner adds up.
Item {
    id: group

    property string heading: ""
    property string help: ""
    property bool showDivider: false
    property real choicesPreferredWidth: 0
    default property alias choices: choiceFlow.data

    readonly property alias headingText: headingText
    readonly property alias helpText: helpText
    readonly property alias textColumn: textColumn
    readonly property alias choiceFlow: choiceFlow
    readonly property var layout: AppearancePageRules.choiceGroupLayout(choicesPreferredWidth, width)
    readonly property bool stacked: layout.stacked

    implicitHeight: AppearancePageRules.choiceGroupHeight(stacked, textColumn.implicitHeight, choiceFlow.implicitHeight)
    height: implicitHeight

    SettingsGroupDivider {
        objectName: "divider"
        visible: group.showDivider
        contentWidth: group.width
    }

    Column {
        id: textColumn
        objectName: "textColumn"
        x: 20
        width: group.layout.textWidth
        y: group.stacked ? 14 : 14 + Math.max((group.height - 28 - implicitHeight) / 2, 0)
        spacing: 3

        Text {
            id: headingText
            objectName: "heading"
            width: textColumn.width
            text: group.heading
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: helpText
            objectName: "help"
            width: textColumn.width
            text: group.help
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Beside the texts the flow is exactly as wide as its choices, at the right.
    Flow {
        id: choiceFlow
        objectName: "choices"
        x: group.layout.choicesX
        y: group.stacked ? 14 + textColumn.implicitHeight + 12
                         : 14 + Math.max((group.height - 28 - implicitHeight) / 2, 0)
        width: group.layout.choicesWidth
        spacing: 8
    }
}
