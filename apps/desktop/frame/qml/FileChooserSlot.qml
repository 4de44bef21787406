import QtQuick
import Nortavine

// The window's slot for the file chooser over the source picker: bound to the window's properties,
// its requests passed on as the window's signals. The window loads it by its address when the slot
// is first wanted, so neither this file nor what it uses is read before then.
FileChooser {
    required property Shell shell

    width: shell.windowWidth
    height: shell.windowHeight
    path: shell.fileChooserPath
    rows: shell.fileChooserRows
    startIndex: shell.fileChooserIndex
    listed: shell.fileChooserListed
    loading: shell.fileChooserLoading
    message: shell.fileChooserMessage
    note: shell.fileChooserNote

    onChoose: (row) => shell.fileChooserChoose(row)
    onBack: shell.fileChooserBack()
    onClose: shell.closeFileChooser()
}
