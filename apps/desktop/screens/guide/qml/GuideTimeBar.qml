import QtQuick
import Nortavine

// The guide's time bar, 32 high over the grid: at the left the 250 px group of "Earlier", "Now"
// and "Later" (focus positions (2, 0, 0 … 2) of the zone "content"), which ask the page for the
// region's step values ("0" for Now) and dim to 40 % and ignore every input while their step is
// empty; 8 px on, the clipped timeline with one time mark per label of the region at its
// 30-minute column (every second or third of them in a grid too narrow for all the labels).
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
    // The compact page's: its time-step buttons as icons ("Now" keeps its word) over its narrower
    // tiles, and its two-hour window.
    readonly property bool compact: !!page && page.compact === true
    readonly property real timelineX: page && page.frame ? page.frame.tileWidth + page.frame.rowSpacing : 258

    implicitHeight: 32

    function step(value) {
        if (page) page.stepTime(value)
    }

    // Drawn over the timeline: labels wider than the group's 250 px (a wide font) push "Later"
    // past it, and the buttons must stay whole and clickable.
    Row {
        id: stepGroup
        objectName: "stepGroup"
        z: 1
        width: bar.page && bar.page.frame ? bar.page.frame.stepGroupWidth : 250
        height: 32
        spacing: bar.compact ? 4 : 6
        // On the folded page Up goes to the bar's search field above, not to the preview.
        Keys.onPressed: (event) => {
            event.accepted = FocusState.focusGroup === 2 && !!bar.page && typeof bar.page.foldedStep === "function" && bar.page.foldedStep(event, false) !== "pass"
        }

        GuidePillButton {
            objectName: "earlierButton"
            label: "Earlier"
            iconName: "back"
            compact: true
            iconOnly: bar.compact
            focusGroup: 2
            focusRow: 0
            focusColumn: 0
            enabled: bar.earlierEnabled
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
            iconOnly: bar.compact
            focusGroup: 2
            focusRow: 0
            focusColumn: 2
            enabled: bar.laterEnabled
            onActivated: if (bar.laterEnabled) bar.step(bar.laterStep)
        }
    }

    // The widest label (by its length in characters: the labels differ only in their weekday),
    // measured in the marks' font, tells how many marks fit side by side.
    readonly property string longestLabel: {
        let longest = ""
        for (let i = 0; i < labels.length; ++i) {
            const text = labels[i] === undefined || labels[i] === null ? "" : String(labels[i])
            if (text.length > longest.length) longest = text
        }
        return longest
    }
    readonly property int tickStride: GuideLayout.tickStride(GuideLayout.tickX(1, gridWidth, compact) - GuideLayout.tickX(0, gridWidth, compact),
                                                             labelMetrics.advanceWidth)
    TextMetrics {
        id: labelMetrics
        text: bar.longestLabel
        font.pixelSize: 11
        font.weight: 600
    }

    Item {
        id: timeline
        objectName: "timeline"
        x: bar.timelineX
        width: Math.max(bar.width - bar.timelineX, 0)
        height: 32
        clip: true

        Repeater {
            model: bar.labels
            delegate: Text {
                required property int index
                required property var modelData
                objectName: "tick" + index
                // In a narrow grid only every few marks show, so that their labels stand apart.
                visible: index % bar.tickStride === 0
                x: GuideLayout.tickX(index, bar.gridWidth, bar.compact)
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
