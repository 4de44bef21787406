import QtQuick
import QtQuick.Window
import Nortavine

Window {
    id: root
    title: "Nortavine"
    minimumWidth: 860
    minimumHeight: 560
    width: 1280
    height: 800
    color: Theme.bg
}
