import QtQuick
import QtTest
import Nortavine

// Not a test: shows the root window with the on-screen keyboard in a few states, one after the
// other, at 1920 x 1080 and at the smallest window, so photograph-keyboard can photograph them
// under a virtual display. Each scene is announced as "SCENE <name> <width>x<height>".
TestCase {
    id: look
    name: "KeyboardLook"
    when: windowShown
    width: 1
    height: 1

    Component { id: shellComponent; Shell {} }

    function scene(shell, name) {
        wait(1000)
        console.log("SCENE " + name + " " + shell.width + "x" + shell.height)
        wait(2500)
    }

    function keyboardOf(shell) { return findChild(shell.contentItem, "textEntrySlot").item }

    function photograph(size) {
        const shell = createTemporaryObject(shellComponent, null, { width: size[0], height: size[1], visible: true,
                                                                     pageTitle: "Search" })
        shell.x = 0
        shell.y = 0
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        const tag = size[0] + ""

        TextEntry.openTextEntry("the long nig", "Search", false)
        let keyboard = keyboardOf(shell)
        scene(shell, "letters-" + tag)

        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Right)
        scene(shell, "shift-" + tag)

        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Return)
        scene(shell, "symbols-latched-" + tag)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        scene(shell, "symbols-" + tag)
        keyClick(Qt.Key_Escape)

        TextEntry.openTextEntry("correct horse", "Master password", true)
        scene(shell, "password-" + tag)
        keyClick(Qt.Key_Escape)

        TextEntry.openTextEntry("https://media.example.org/streams/2024/the-long-night/episode-01/master.m3u8?token=abc", "",
                                false)
        keyboard = keyboardOf(shell)
        keyboard.focusedKey = 45
        scene(shell, "long-link-" + tag)
        keyClick(Qt.Key_Escape)
    }

    function test_look() {
        photograph([1920, 1080])
        photograph([860, 560])
    }
}
