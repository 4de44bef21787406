import QtQuick
import Nortavine

// The preview pane's three actions, left-aligned 10 px apart, each as wide as its content + 40
// (a longer label pushes the ones after it; in a column too narrow for the labels the last ones
// show their icon alone):
// "Watch live" / "Watch" / "Fullscreen" raises the page's `watch` (a finished programme that
// cannot be replayed names its channel live; a preview whose stream stopped offers its channel
// live again, not Fullscreen), "From start" its `watchFromStart`, both with the
// selection as it is at that moment, and "Add to favourites" /
// "Favourite" its `toggleFavourite` with the selected channel. Focus positions (0, 0, 0 … 2).
Row {
    id: row
    objectName: "guidePreviewActions"

    property Item page: null

    // The selected records, or empty ones (also while the page is being taken down).
    function recordOf(value) { return value !== null && typeof value === "object" ? value : ({}) }
    readonly property var channel: recordOf(page ? page.selectedChannelData : null)
    readonly property var programme: recordOf(page ? page.selectedProgrammeData : null)
    readonly property bool favourite: !!(channel || {}).favourite
    // A finished programme offers Watch only when it can be replayed; otherwise the channel live.
    readonly property var primary: GuidePreviewRules.primaryAction(
        !!page && page.previewPlaying, page ? page.previewChannel : -1, page ? page.selectedChannel : 0,
        page ? page.selectedProgramme : 0, page ? page.countOf((channel || {}).programmes) : 0, !!(programme || {}).finished,
        !!(programme || {}).hasCatchUp, !!page && page.previewMessage !== "" && !page.previewPaused)
    readonly property string primaryLabel: primary.label
    readonly property string favouriteLabel: GuidePreviewRules.favouriteLabel(favourite)
    // The star and label of the favourite button: dark on its filled body, else the text colour.
    readonly property color favouriteColor: favourite ? "#FF0B0C10" : Theme.text
    readonly property alias watchButton: watchButton
    readonly property alias fromStartButton: fromStartButton
    readonly property alias favouriteButton: favouriteButton

    // The column the row must fit: the last actions show their icon alone when the labels do not.
    property real availableWidth: Infinity
    readonly property int iconOnlyCount: GuidePreviewRules.actionsIconOnly(watchButton.fullWidth, fromStartButton.fullWidth,
                                                                           favouriteButton.fullWidth, 42, availableWidth)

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
        iconOnly: row.iconOnlyCount >= 3
        onActivated: if (row.page) row.page.watch(row.page.selectedChannel, row.primary.programme)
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
        iconOnly: row.iconOnlyCount >= 2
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
        iconOnly: row.iconOnlyCount >= 1
        onActivated: if (row.page) row.page.toggleFavourite(row.page.selectedChannel)
    }
}
