import QtQuick
import Nortavine

// One section of the settings frame's list: the group's name above the first row of a group,
// then a 48-high row with the section's icon tile and title, marked while its section is shown.
// `compact` (the frame's narrow list) draws the icon tile alone in a 48-wide, 44-high row, with a
// short hairline in place of the group's name, so that every section fits a 560-high window; the
// title stays the row's accessible name.
// Focusing it shows its section; Up and Down move to the neighbouring section, Right, Return and
// Space enter the section's page, Left (with the sidebar) or Up on the first row (with the top
// bar) leave the list for the navigation. Return and Space act once per press: a held key (or
// one still held from the control before) does nothing more.
Item {
    id: row

    property Item frame: null
    property int index: 0
    property int count: 0
    // The SettingsSectionRow record: group, icon, id, title.
    property var entry: ({})
    property bool compact: false

    function textOf(name) {
        const value = entry ? entry[name] : undefined
        return value === undefined || value === null ? "" : String(value)
    }
    readonly property string group: textOf("group")
    readonly property string icon: textOf("icon")
    readonly property string sectionId: textOf("id")
    readonly property string title: textOf("title") !== "" ? textOf("title") : textOf("label")

    readonly property bool hasFocus: focusArea.activeFocus
    readonly property bool isLast: index === count - 1
    readonly property bool selected: frame !== null && index === frame.selectedSectionIndex
    readonly property bool keyFocused: hasFocus && FocusState.keyboardActive
    readonly property int focusToken: frame ? frame.sectionFocusRequest : 0
    readonly property alias focusTarget: focusArea
    readonly property alias body: body
    readonly property Item header: headerLoader.item
    readonly property real indicatorHeight: indicator.height

    width: compact ? 48 : 244
    implicitWidth: width
    readonly property real bodyHeight: compact ? 44 : 48
    height: column.implicitHeight
    implicitHeight: column.implicitHeight

    function selectRow() { if (frame) frame.requestedSectionIndex = index }
    function moveSelection(delta) {
        if (!frame) return
        frame.requestedSectionIndex = SettingsFrameRules.movedIndex(index, delta)
        frame.requestSectionFocus()
    }

    onFocusTokenChanged: if (selected) focusArea.forceActiveFocus()

    Column {
        id: column
        width: row.width
        spacing: row.compact ? 2 : 4

        Loader {
            id: headerLoader
            active: row.group !== ""
            visible: active
            width: row.width
            sourceComponent: Item {
                objectName: "groupHeader"
                readonly property real topPadding: row.index === 0 ? 4 : 14
                width: row.width
                height: row.compact ? (row.index === 0 ? 0 : 9) : topPadding + groupText.implicitHeight
                Rectangle {
                    objectName: "groupRule"
                    visible: row.compact && row.index !== 0
                    x: 12
                    y: 4
                    width: row.width - 24
                    height: 1
                    color: "#14FFFFFF"
                }
                Text {
                    id: groupText
                    objectName: "groupText"
                    visible: !row.compact
                    x: 10
                    y: parent.topPadding
                    width: 234
                    text: row.group
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 1.4
                    color: Shared.withAlpha(Theme.textMuted, 0.7)
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.group
                }
            }
        }

        Rectangle {
            id: body
            objectName: "body"
            width: row.width
            height: row.bodyHeight
            radius: 12
            color: row.keyFocused ? "#24FFFFFF" : row.selected ? "#14FFFFFF" : touch.containsMouse ? "#0AFFFFFF" : "transparent"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

            Accessible.role: Accessible.PageTab
            Accessible.name: row.title
            Accessible.onPressAction: row.selectRow()

            MouseArea {
                id: touch
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                // Selects the section and leaves the keyboard focus where it was.
                onClicked: {
                    FocusState.keyboardActive = false
                    row.selectRow()
                }
            }

            Item {
                id: focusArea
                objectName: "focusArea"
                anchors.fill: parent
                activeFocusOnTab: true
                onActiveFocusChanged: {
                    if (!activeFocus) return
                    FocusState.zone = "other"
                    row.selectRow()
                    Shared.writeFocusRect(body, body.width, row.bodyHeight)
                    if (FocusState.keyboardActive) {
                        const p = body.mapToItem(null, 0, 0)
                        FocusState.reportFocusRect(p.x, p.y, body.width, row.bodyHeight)
                    }
                }
                Keys.onPressed: event => {
                    const answer = SettingsFrameRules.sectionRowKey(event.key, row.index, row.count,
                                                                   row.frame ? row.frame.topBarLayout : false)
                    event.accepted = answer.accepted
                    if (!answer.accepted) return
                    FocusState.keyboardActive = true
                    // One action per press: repeats of a held key do nothing.
                    if (event.isAutoRepeat && Shared.isActivation(event)) return
                    if (answer.action === "move") row.moveSelection(answer.delta)
                    else if (answer.action === "enter") { if (row.frame) row.frame.enterSection() }
                    else if (answer.action === "leave") { if (row.frame) row.frame.focusNavigation() }
                }
            }

            Rectangle {
                objectName: "ring"
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.color: Theme.text
                border.width: row.keyFocused ? 2 : 0
                visible: border.width > 0
            }

            Rectangle {
                objectName: "tile"
                x: row.compact ? 8 : 10
                y: (row.bodyHeight - height) / 2
                width: 32
                height: 32
                radius: 10
                color: row.selected ? Shared.withAlpha(Theme.accent, 0.18) : "#0DFFFFFF"

                IconGlyph {
                    objectName: "icon"
                    x: 7
                    y: 7
                    size: 18
                    name: row.icon
                    color: row.selected ? Theme.accent : Theme.textMuted
                }
            }

            Text {
                objectName: "label"
                visible: !row.compact
                x: 54
                width: 176
                height: row.bodyHeight
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: row.selected ? 650 : Font.Medium
                color: row.selected ? Theme.text : Theme.textMuted
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: row.title
            }

            Rectangle {
                id: indicator
                objectName: "indicator"
                x: row.compact ? row.width - 5 : 232
                y: (row.bodyHeight - height) / 2
                width: 4
                height: row.selected ? 20 : 0
                radius: 2
                color: Theme.accent
                Behavior on height {
                    NumberAnimation {
                        duration: Theme.durationSlow
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Shared.easeOutCurve
                    }
                }
            }
        }
    }
}
