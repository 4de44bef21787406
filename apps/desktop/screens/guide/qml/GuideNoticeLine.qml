import QtQuick
import Nortavine

// The guide's the guide's notice line (placeholder).
Item {
    property Item page: null
}
