import QtQuick
import Nortavine

// The guide's time bar, 32 high over the grid: at the left the 250 px group of "Earlier", "Now"
// and "Later" (focus positions (2, 0, 0 … 2) of the zone "content"), which ask the page for the
// region's step values ("0" for Now) and dim to 40 % and ignore every input while their step is
// empty; 8 px on, the clipped timeline with one time mark per label of the region at its
// 30-minute column.
Item {
    id: bar

    property Item page: null

    readonly property var region: page && page.region ? page.region : ({})
    readonly property string earlierStep: region.earlierAction !== undefined && region.earlierAction !== null ? String(region.earlierAction) : ""
    readonly property string laterStep: region.laterAction !== undefined && region.laterAction !== null ? String(region.laterAction) : ""
    readonly property bool earlierEnabled: earlierStep !== ""
    readonly property bool laterEnabled: laterStep !== ""
    readonly property var labels: region.timeLabels ? region.timeLabels : []
    readonly property real gridWidth: page ? page.gridWidth : 0

    implicitHeight: 32

    function step(value) {
        if (page) page.stepTime(value)
    }

    Row {
        id: stepGroup
        objectName: "stepGroup"
        width: 250
        height: 32
        spacing: 6

        GuidePillButton {
            objectName: "earlierButton"
            label: "Earlier"
            iconName: "back"
            compact: true
            focusGroup: 2
            focusRow: 0
            focusColumn: 0
            enabled: bar.earlierEnabled
            opacity: enabled ? 1 : 0.4
            onActivated: if (bar.earlierEnabled) bar.step(bar.earlierStep)
        }
        GuidePillButton {
            objectName: "nowButton"
            label: "Now"
            compact: true
            focusGroup: 2
            focusRow: 0
            focusColumn: 1
            onActivated: bar.step("0")
        }
        GuidePillButton {
            objectName: "laterButton"
            label: "Later"
            iconName: "forward"
            compact: true
            focusGroup: 2
            focusRow: 0
            focusColumn: 2
            enabled: bar.laterEnabled
            opacity: enabled ? 1 : 0.4
            onActivated: if (bar.laterEnabled) bar.step(bar.laterStep)
        }
    }

    Item {
        id: timeline
        objectName: "timeline"
        x: 258
        width: Math.max(bar.width - 258, 0)
        height: 32
        clip: true

        Repeater {
            model: bar.labels
            delegate: Text {
                required property int index
                required property var modelData
                objectName: "tick" + index
                x: GuideLayout.tickX(index, bar.gridWidth)
                y: (32 - height) / 2
                text: modelData === undefined || modelData === null ? "" : String(modelData)
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: 600
                color: Theme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
