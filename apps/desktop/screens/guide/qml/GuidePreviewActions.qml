import QtQuick
import Nortavine

// The preview pane's three actions, left-aligned 10 px apart, each as wide as its content + 40
// (a longer label pushes the ones after it; a narrow column lets the row run past its edge):
// "Watch live" / "Watch" / "Fullscreen" raises the page's `watch`, "From start" its
// `watchFromStart`, both with the selection as it is at that moment, and "Add to favourites" /
// "Favourite" its `toggleFavourite` with the selected channel. Focus positions (0, 0, 0 … 2).
Row {
    id: row
    objectName: "guidePreviewActions"

    property Item page: null

    readonly property var channel: page && page.selectedChannelData ? page.selectedChannelData : ({})
    readonly property var programme: page && page.selectedProgrammeData ? page.selectedProgrammeData : ({})
    readonly property bool favourite: !!channel.favourite
    readonly property string primaryLabel: GuidePreviewRules.primaryActionLabel(
        !!page && page.previewPlaying, page ? page.previewChannel : -1, page ? page.selectedChannel : 0,
        !!programme.finished)
    readonly property string favouriteLabel: GuidePreviewRules.favouriteLabel(favourite)
    // The star and label of the favourite button: dark on its filled body, else the text colour.
    readonly property color favouriteColor: favourite ? "#FF0B0C10" : Theme.text
    readonly property alias watchButton: watchButton
    readonly property alias fromStartButton: fromStartButton
    readonly property alias favouriteButton: favouriteButton

    spacing: 10
    height: 42

    GuidePillButton {
        id: watchButton
        objectName: "watchButton"
        label: row.primaryLabel
        iconName: "play"
        kind: "primary"
        textColor: Theme.accentText
        focusGroup: 0
        focusRow: 0
        focusColumn: 0
        onActivated: if (row.page) row.page.watch(row.page.selectedChannel, row.page.selectedProgramme)
    }

    GuidePillButton {
        id: fromStartButton
        objectName: "fromStartButton"
        label: GuidePreviewRules.fromStartLabel
        iconName: "rewind"
        kind: "secondary"
        textColor: Theme.text
        focusGroup: 0
        focusRow: 0
        focusColumn: 1
        onActivated: if (row.page) row.page.watchFromStart(row.page.selectedChannel, row.page.selectedProgramme)
    }

    GuidePillButton {
        id: favouriteButton
        objectName: "favouriteButton"
        label: row.favouriteLabel
        iconName: "star"
        kind: row.favourite ? "selected" : "secondary"
        textColor: row.favouriteColor
        focusGroup: 0
        focusRow: 0
        focusColumn: 2
        onActivated: if (row.page) row.page.toggleFavourite(row.page.selectedChannel)
    }
}
