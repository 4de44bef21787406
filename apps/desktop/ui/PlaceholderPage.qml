import QtQuick
import Nortavine

// The skeleton of For you shown while it loads.
Item {
    property Item host: null
}
