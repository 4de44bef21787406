import QtQuick
import Nortavine

// The page-level message above the regions.
Item {
    property Item host: null
}
