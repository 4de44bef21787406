import QtQuick
import Nortavine

// The current page: chooses its slots from the first regions and the page values, lays them out and
// scrolls the focused element into view; forwards its callbacks to the root window.
Item {
    property var pageRegions: null
}
