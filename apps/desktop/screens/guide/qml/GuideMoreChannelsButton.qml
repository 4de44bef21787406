import QtQuick
import Nortavine

// The guide's More channels, after the last channel row (placeholder).
Item {
    property Item page: null
}
