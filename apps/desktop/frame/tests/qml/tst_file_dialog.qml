import QtQuick
import QtTest
import Nortavine

// "Open file…": the root's file dialog, made when asked for, gone again once it closes; a chosen
// file reaches the controller as a file URL, a cancel reaches nothing.
TestCase {
    id: testCase
    name: "FileDialog"
    when: windowShown

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function shownShell() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1280, height: 800 })
        shell.show()
        tryVerify(() => shell.visible)
        return shell
    }

    function dialogSlot(shell) { return findChild(shell.contentItem, "fileDialogSlot") }

    function test_a_cancel_chooses_nothing_and_the_dialog_goes() {
        const shell = shownShell()
        const chosen = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "localFileChosen" })
        const slot = dialogSlot(shell)
        verify(slot !== null)
        compare(slot.item, null, "no dialog before it is asked for")
        shell.openFileDialog()
        tryVerify(() => slot.item !== null && slot.item.visible, 3000, "the dialog shows")
        compare(slot.item.title, "Open a video file")
        compare(slot.item.nameFilters.length, 2)
        slot.item.reject()
        tryVerify(() => slot.item === null, 3000, "the dialog goes")
        compare(chosen.count, 0)
    }

    function test_a_chosen_file_reaches_the_controller_as_a_file_url() {
        const shell = shownShell()
        const chosen = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "localFileChosen" })
        const slot = dialogSlot(shell)
        shell.openFileDialog()
        tryVerify(() => slot.item !== null && slot.item.visible, 3000)
        // A file that exists: the dialog takes no other.
        const file = Qt.resolvedUrl("tst_file_dialog.qml")
        verify(String(file).startsWith("file:///"))
        slot.item.selectedFile = file
        slot.item.accept()
        tryVerify(() => chosen.count === 1, 3000)
        compare(String(chosen.signalArguments[0][0]), String(file))
        tryVerify(() => slot.item === null, 3000, "the dialog goes")
    }
}
