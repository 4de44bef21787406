import QtQuick
import QtTest
import Nortavine

// "Open file…": the root's file chooser over the source picker, in place of the desktop file
// dialog. It exists while `fileChooserOpen`, shows the root's chooser properties, raises its
// choices as the root's signals, hides the picker beneath (which keeps its cursor) and hands the
// keys back to the picker's "Open file…" once it closes. Back reaching the root while it is open
// goes up a folder, not out of the picker.
TestCase {
    id: testCase
    name: "FileChooserSlot"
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
        shell.requestActivate()
        tryVerify(() => shell.active)
        return shell
    }

    function slot(shell, name) { return findChild(shell.contentItem, name) }
    function spy(shell, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: shell, signalName: signalName })
    }

    function init() { FocusState.keyboardActive = false }
    function cleanup() { init() }

    function test_the_chooser_covers_the_picker_and_hands_the_keys_back() {
        const shell = shownShell()
        const openFile = spy(shell, "openLocalFile")
        const chose = spy(shell, "fileChooserChoose")
        const back = spy(shell, "fileChooserBack")
        const closeChooser = spy(shell, "closeFileChooser")
        const closePicker = spy(shell, "closeSourcePicker")

        shell.sourcePickerOpen = true
        const pickerSlot = slot(shell, "sourcePickerSlot")
        tryVerify(() => pickerSlot.item !== null)
        const picker = pickerSlot.item
        const openFileFocus = findChild(picker.openFileButton, "buttonFocus")
        FocusState.keyboardActive = true
        picker.focusColumn = 2 // the action row of a picker without rows: "Open file…"
        tryVerify(() => openFileFocus.activeFocus)
        keyClick(Qt.Key_Return)
        compare(openFile.count, 1)

        // The controller's answer: the chooser opens on a folder.
        const chooserSlot = slot(shell, "fileChooserSlot")
        compare(chooserSlot.item, null, "no chooser before it is asked for")
        shell.fileChooserOpen = true
        verify(chooserSlot.item !== null)
        const chooser = chooserSlot.item
        verify(!pickerSlot.visible, "the picker waits beneath, hidden")
        tryVerify(() => chooser.keyScope.activeFocus)
        shell.fileChooserPath = "/home/me/Videos"
        shell.fileChooserRows = [{ name: "Films", folder: true }, { name: "Dune (2021).mkv", folder: false }]
        shell.fileChooserIndex = 0
        shell.fileChooserListed += 1
        shell.fileChooserNote = "Only the first 5,000 entries are shown; 2 more are left out."
        compare(findChild(chooser, "pathLine").text, "/home/me/Videos")
        compare(chooser.rowCount, 2)
        compare(findChild(chooser, "noteLine").text, "Only the first 5,000 entries are shown; 2 more are left out.")

        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(chose.count, 1)
        compare(chose.signalArguments[0][0], 1)
        keyClick(Qt.Key_Escape)
        compare(back.count, 1)
        compare(closePicker.count, 0, "Back in the chooser leaves the picker alone")
        mouseClick(findChild(chooser, "closeButton"))
        compare(closeChooser.count, 1)

        // The controller closes it: the picker shows again, the keys back on "Open file…".
        shell.fileChooserOpen = false
        compare(chooserSlot.item, null)
        verify(pickerSlot.visible)
        FocusState.keyboardActive = true
        tryVerify(() => openFileFocus.activeFocus)
        keyClick(Qt.Key_Escape)
        compare(closePicker.count, 1)
        compare(back.count, 1)
    }

    function test_back_at_the_root_goes_up_a_folder_while_the_chooser_is_open() {
        const shell = shownShell()
        const back = spy(shell, "fileChooserBack")
        const closePicker = spy(shell, "closeSourcePicker")
        const goBack = spy(shell, "goBack")
        shell.sourcePickerOpen = true
        shell.fileChooserOpen = true
        for (const key of [Qt.Key_Escape, Qt.Key_Back])
            verify(shell.handleKeyPress(key, "", 0))
        compare(back.count, 2)
        compare(closePicker.count, 0)
        compare(goBack.count, 0)
        shell.fileChooserOpen = false
        verify(shell.handleKeyPress(Qt.Key_Escape, "", 0))
        compare(closePicker.count, 1)
    }

    function test_the_desktop_dialog_is_gone() {
        const shell = createTemporaryObject(shellComponent, null)
        compare(typeof shell.openFileDialog, "undefined")
        compare(typeof shell.localFileChosen, "undefined")
        compare(slot(shell, "fileDialogSlot"), null)
    }
}
