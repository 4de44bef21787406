import QtQuick
import Nortavine

// The guide's the channel search field (placeholder).
Item {
    property Item page: null
}
