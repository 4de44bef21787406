import QtQuick
import Nortavine

// One "Trailer" button per trailer row, after Play and the library button; its focus number is the
// page's first trailer number plus its row, and it plays that row.
DetailsActionButton {
    property Item view: null
    property int trailerIndex: -1

    objectName: "trailerButton" + trailerIndex
    primary: false
    iconName: "play"
    label: "Trailer"
    focusIndex: view && trailerIndex >= 0 ? view.trailerFocusBase + trailerIndex : -1
    onActivated: if (view) view.playTrailer(trailerIndex)
}
