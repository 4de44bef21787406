import QtQuick
import Nortavine

// The guide's the channel rows with their programme cells under the now line, and More channels after the last row (placeholder).
Item {
    property Item page: null
}
