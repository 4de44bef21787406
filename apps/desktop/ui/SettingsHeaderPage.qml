import QtQuick
import Nortavine

// A settings-styled page: its header, filters and groups.
Item {
    property Item host: null
}
