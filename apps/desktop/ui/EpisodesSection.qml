import QtQuick
import Nortavine

// A series' Episodes section: the heading, the season chips and the strip of episode cards of
// the selected season.
Item {
    id: section

    // The details page (its callbacks and derived values) and its record.
    property Item view: null
    property var details: ({})

    implicitHeight: 0
}
