import QtQuick
import Nortavine

// The window's slot for the source picker: bound to the window's properties, its requests passed on
// as the window's signals. The window loads it by its address when the slot is first wanted, so
// neither this file nor what it uses is read before then.
SourcePicker {
    required property Shell shell

    width: shell.windowWidth
    height: shell.windowHeight
    covered: shell.fileChooserOpen
    title: shell.sourcePickerTitle
    loading: shell.sourcesLoading
    message: shell.sourcePickerMessage
    rows: shell.sourceRows
    canDownload: shell.sourcesCanDownload

    onClose: shell.closeSourcePicker()
    onPlayRow: (row) => shell.playSource(row)
    onDownload: (row) => shell.startDownload(row)
    onPlayLink: (link) => shell.playLink(link)
    onOpenFile: shell.openLocalFile()
}
