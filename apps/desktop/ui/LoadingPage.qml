import QtQuick
import Nortavine

// The page shown while a page other than For you loads.
Item {
    property Item host: null
}
