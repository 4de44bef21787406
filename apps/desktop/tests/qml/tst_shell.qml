import QtQuick
import QtTest
import Nortavine

TestCase {
    name: "Shell"

    Component {
        id: shellComponent
        Shell {}
    }

    function test_window_title_and_minimum_size() {
        const shell = createTemporaryObject(shellComponent, null)
        verify(shell !== null)
        compare(shell.title, "Nortavine")
        compare(shell.minimumWidth, 860)
        compare(shell.minimumHeight, 560)
    }
}
