import QtQuick
import Nortavine

// One button per trailer row, after Play and the library button, named by its row ("Official
// trailer", or "Trailer 2" for one without a name); its focus number is the page's first trailer
// number plus its row, and it plays that row.
DetailsActionButton {
    property Item view: null
    property int trailerIndex: -1
    property string trailerName: ""

    objectName: "trailerButton" + trailerIndex
    primary: false
    iconName: "play"
    label: trailerName !== "" ? trailerName : "Trailer"
    focusIndex: view && trailerIndex >= 0 ? view.trailerFocusBase + trailerIndex : -1
    onActivated: if (view) view.playTrailer(trailerIndex)
}
