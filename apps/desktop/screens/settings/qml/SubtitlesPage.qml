import QtQuick
import Nortavine

// The settings frame's page for the section "subtitles": how the player draws subtitles. One
// card of two rows: "Size" with Small, Medium and Large, and (under a hairline) "Style" with its
// description and the choices Outline and Dark box; the choices sit at the right of their rows,
// the texts take the rest and wrap. It reads frame.settingsState (`subtitleSize`,
// `subtitleBackground`) and raises `frame.settingsChanged("size", ...)` or
// `frame.settingsChanged("background", "off" | "on")`, only for a choice that is not the stored
// one and while no send of that setting waits for its answer (PlaybackChoiceGate). Five focus
// stops in Tab order; arrow keys are left to the frame and the window.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property var texts: PlaybackPageRules.texts
    readonly property real sectionWidth: Math.min(width, 900)

    readonly property string subtitleSize: {
        const record = page.settingsState
        const value = record ? record.subtitleSize : undefined
        return value === undefined || value === null ? "" : String(value)
    }
    readonly property string background: PlaybackPageRules.onOffValue(!!(page.settingsState && page.settingsState.subtitleBackground))
    onSubtitleSizeChanged: gate.storedChanged("size", subtitleSize)
    onBackgroundChanged: gate.storedChanged("background", background)

    function choose(key, stored, chosen) {
        if (gate.choose(key, stored, chosen) && page.frame) page.frame.settingsChanged(key, chosen)
    }

    readonly property alias gate: gate
    readonly property alias sizeRepeater: sizeRepeater
    readonly property alias sizeRow: sizeRow
    readonly property alias styleRow: styleRow
    readonly property alias outline: outline
    readonly property alias darkBox: darkBox

    implicitHeight: card.height

    function focusFirst() {
        const first = sizeRepeater.itemAt(0)
        if (!first) return false
        first.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    PlaybackChoiceGate { id: gate }

    PlaybackCard {
        id: card
        objectName: "subtitlesCard"
        width: page.sectionWidth

        PlaybackRow {
            id: sizeRow
            objectName: "sizeRow"
            width: card.width
            showDivider: false
            title: page.texts.sizeHeading
            Repeater {
                id: sizeRepeater
                model: PlaybackPageRules.subtitleSizeChoices
                delegate: ChoiceChip {
                    required property string modelData
                    objectName: "subtitleSize_" + modelData
                    label: PlaybackPageRules.subtitleSizeLabel(modelData)
                    selected: page.subtitleSize === modelData
                    onActivated: page.choose("size", page.subtitleSize, modelData)
                }
            }
        }
        PlaybackRow {
            id: styleRow
            objectName: "styleRow"
            width: card.width
            title: page.texts.styleHeading
            detail: page.texts.styleDescription
            ChoiceChip {
                id: outline
                objectName: "outline"
                label: page.texts.outline
                selected: page.background === "off"
                onActivated: page.choose("background", page.background, "off")
            }
            ChoiceChip {
                id: darkBox
                objectName: "darkBox"
                label: page.texts.darkBox
                selected: page.background === "on"
                onActivated: page.choose("background", page.background, "on")
            }
        }
    }
}
