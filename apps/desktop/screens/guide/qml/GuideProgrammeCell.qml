import QtQuick
import Nortavine

// The guide's one programme cell (placeholder).
Item {
    property Item page: null
}
