import QtQuick
import Nortavine

// The window's slot for the bug report dialog: bound to the window's properties, its requests
// passed on as the window's signals. The window loads it by its address when the slot is first
// wanted, so neither this file nor what it uses is read before then.
BugReportDialog {
    required property Shell shell

    availableWidth: shell.windowWidth
    availableHeight: shell.windowHeight
    sending: shell.bugReportSending
    statusText: shell.bugReportStatus
    onCloseDialog: shell.bugReportOpen = false
    onSendReport: (text) => shell.sendBugReport(text)
}
