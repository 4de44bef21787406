import QtQuick
import Nortavine

// The page shown when loading the page failed, with Retry.
Item {
    property Item host: null
}
