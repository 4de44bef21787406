import QtQuick
import QtTest
import Nortavine

// Not a test: shows the root window with the bug report dialog after a failed send, with the
// description focused under keys and then "Send" focused, at the smallest window and at
// 1920 x 1080, so photograph-bug-report can photograph them under a virtual display. Each scene is
// announced as "SCENE <name> <width>x<height>".
TestCase {
    id: look
    name: "BugReportLook"
    when: windowShown
    width: 1
    height: 1

    Component { id: shellComponent; Shell {} }

    function scene(shell, name) {
        wait(1000)
        console.log("SCENE " + name + " " + shell.width + "x" + shell.height)
        wait(2500)
    }

    function photograph(size) {
        const shell = createTemporaryObject(shellComponent, null, { width: size[0], height: size[1], visible: true,
                                                                     pageTitle: "For you" })
        shell.x = 0
        shell.y = 0
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        const tag = size[0] + ""

        FocusState.keyboardActive = true
        shell.bugReportOpen = true
        const dialog = findChild(shell.contentItem, "bugReportSlot").item
        dialog.field.description = "The player froze after I pressed Play on an episode of a series. The picture "
            + "stopped, the sound went on, and Back did nothing until I closed the window."
        shell.bugReportStatus = "The report couldn't be saved (error 500). Try again later."
        scene(shell, "bug-failure-field-" + tag)

        keyClick(Qt.Key_Down)
        scene(shell, "bug-failure-send-" + tag)

        shell.bugReportSending = true
        shell.bugReportStatus = ""
        scene(shell, "bug-sending-" + tag)
        shell.bugReportOpen = false
        FocusState.keyboardActive = false
    }

    function test_photograph() {
        photograph([860, 560])
        photograph([1920, 1080])
    }
}
