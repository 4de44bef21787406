import QtQuick
import Nortavine

// The primary button of the action row: the play label the controller wrote ("Play", "Continue
// S1 E4", "Resume from 12:34" ...) with a play icon; always the row's first focus stop (0).
DetailsActionButton {
    property Item view: null

    objectName: "playButton"
    primary: true
    iconName: "play"
    label: view ? view.playLabel : ""
    focusIndex: 0
    onActivated: if (view) view.playItem()
}
