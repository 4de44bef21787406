import QtQuick
import Nortavine

// The guide's one channel: its tile and its programme cells on the minute axis (placeholder).
Item {
    property Item page: null
}
