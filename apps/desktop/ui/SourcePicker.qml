import QtQuick
import Nortavine

// The source picker: the full-window overlay where the user chooses how to play a title (a
// listed source, a download, a pasted link or a local file).
Item {
    id: picker
    property string title: ""
    property bool loading: false
    property string message: ""
    property var rows: null
    property bool canDownload: false

    signal close()
    signal playRow(int row)
    signal download(int row)
    signal playLink(string link)
    signal openFile()

    // Run by the root right after the slot made the picker: the keys go into the picker.
    function start() { forceActiveFocus() }
}
