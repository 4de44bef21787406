import QtQuick
import Nortavine

// The header's action row: Play (while there is a play label), the library button (unless the
// library is unavailable) and a button per trailer row (named by it), 12 apart, 8 below the row's top.
// On a column too narrow for all of them the buttons go on to a second line (12 below), so none
// runs off the page.
Item {
    id: actionRow
    property Item view: null
    readonly property var details: view ? view.details : ({})
    readonly property alias buttons: buttons

    implicitHeight: 8 + Math.max(buttons.height, 42)

    Flow {
        id: buttons
        y: 8
        width: actionRow.width
        spacing: 12

        Loader {
            objectName: "playSlot"
            active: !!actionRow.view && actionRow.view.hasPlay
            visible: active
            sourceComponent: DetailsPlayButton { view: actionRow.view }
        }
        Loader {
            objectName: "librarySlot"
            active: !!actionRow.view && actionRow.view.libraryWord !== "unavailable"
            visible: active
            sourceComponent: DetailsLibraryButton { view: actionRow.view }
        }
        Repeater {
            objectName: "trailerRepeater"
            model: actionRow.details && actionRow.details.trailers ? actionRow.details.trailers : null
            DetailsTrailerButton {
                required property int index
                required property string name
                view: actionRow.view
                trailerIndex: index
                trailerName: name
            }
        }
    }
}
