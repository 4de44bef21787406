import QtQuick
import Nortavine

// One setting of a settings-styled page's group (a SettingsItemData row): its label and
// description, then its options as pills, the one in force (`value`) tinted. Choosing an option,
// by pointer, Return or Space, asks the page for (setting id, option value); a setting without
// options is itself the control and sends its own value. Other keys go on to the page.
Item {
    id: row

    property var page: null
    property var entry: null
    property int entryIndex: -1

    function field(record, name) {
        if (!record)
            return ""
        const value = record.modelData !== undefined && record.modelData !== null && typeof record.modelData === "object"
                      ? record.modelData[name] : record[name]
        return value === undefined || value === null ? "" : value
    }

    readonly property string entryId: String(field(entry, "id"))
    readonly property string entryLabel: String(field(entry, "label"))
    readonly property string entryDescription: String(field(entry, "description"))
    readonly property string entryValue: String(field(entry, "value"))
    readonly property var options: field(entry, "options")
    readonly property bool hasOptions: options !== "" && options !== null
                                       && (options.length > 0 || options.count > 0)

    function choose(value) {
        if (page)
            page.activateRow(entryId, value)
    }

    width: parent ? parent.width : 600
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight

    // A focusable pill: the option's label, filled in the accent while it is in force
    // (`Brushes.buttonLooks.chosen`), never the focus ring's look.
    component OptionPill: Item {
        id: pill
        property string label: ""
        property bool selected: false
        signal activated()
        readonly property alias hasFocus: scope.activeFocus
        readonly property alias focusTarget: scope
        readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
        width: pillLabel.implicitWidth + 28
        height: 34

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: pill.selected ? Brushes.buttonLooks.chosen.fill : touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
            border.width: pill.selected ? 0 : 1
            border.color: "#14FFFFFF"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Accessible.role: Accessible.Button
            Accessible.name: pill.label
            Accessible.checkable: true
            Accessible.checked: pill.selected
            Accessible.onPressAction: pill.activated()
        }
        Text {
            id: pillLabel
            anchors.centerIn: parent
            text: pill.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: pill.selected ? Brushes.buttonLooks.chosen.caption : Theme.text
        }
        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                scope.forceActiveFocus(Qt.MouseFocusReason)
                pill.activated()
            }
        }
        Item {
            id: scope
            anchors.fill: parent
            activeFocusOnTab: true
            Keys.onPressed: event => Shared.handleActivationKey(event, pill.activated)
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                Shared.writeFocusRect(pill, pill.width, 34)
                if (FocusState.keyboardActive) {
                    const p = pill.mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(p.x, p.y, pill.width, 34)
                }
            }
        }
        Rectangle {
            x: -3
            y: -3
            width: pill.width + 6
            height: 40
            radius: height / 2
            color: "transparent"
            border.color: Theme.text
            border.width: pill.ringShown ? 2 : 0
            visible: border.width > 0
        }
    }

    Rectangle {
        // Hairline between settings.
        visible: row.entryIndex > 0
        x: 20
        width: row.width - 40
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: column
        x: 20
        y: 14
        width: row.width - 40
        spacing: 10

        Column {
            width: column.width
            spacing: 2
            Text {
                objectName: "label"
                width: column.width
                text: row.entryLabel
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
                visible: text !== ""
            }
            Text {
                objectName: "description"
                width: column.width
                text: row.entryDescription
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textMuted
                wrapMode: Text.Wrap
                visible: text !== ""
            }
        }

        Flow {
            width: column.width
            spacing: 10
            visible: row.hasOptions
            Repeater {
                model: row.hasOptions ? row.options : null
                delegate: OptionPill {
                    required property var model
                    objectName: "option"
                    label: String(row.field(model, "label"))
                    selected: String(row.field(model, "value")) === row.entryValue
                    onActivated: row.choose(String(row.field(model, "value")))
                }
            }
        }

        OptionPill {
            objectName: "option"
            visible: !row.hasOptions
            label: row.entryValue !== "" ? row.entryValue : row.entryLabel
            onActivated: row.choose(row.entryValue)
        }
    }
}
