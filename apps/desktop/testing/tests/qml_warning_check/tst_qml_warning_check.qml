import QtQuick
import QtTest

// The Qt Quick runner's QML warning check, run on its own by desktop_qml_tests.qml_warning_check:
// every test named *_fails must fail, naming its warning; the others must pass.
TestCase {
    id: testCase
    name: "QmlWarningCheck"
    when: windowShown

    Component {
        id: readsNull
        Item {
            property var source: null
            property int size: source.size
        }
    }

    Component {
        id: loops
        Item {
            width: height
            height: width + 1
        }
    }

    function test_type_error_in_a_binding_fails() {
        createTemporaryObject(readsNull, testCase)
    }

    function test_binding_loop_fails() {
        createTemporaryObject(loops, testCase)
    }

    function test_type_error_in_a_function_fails() {
        const item = createTemporaryObject(readsNull, testCase, { source: { size: 2 } })
        item.sourceChanged.connect(() => item.source.size)
        item.source = null
    }

    function test_console_warning_fails() {
        console.warn("a warning from QML")
    }

    function test_ignored_type_error_passes() {
        ignoreWarning(/TypeError: Cannot read property 'size' of null/)
        createTemporaryObject(readsNull, testCase)
    }

    function test_quiet_binding_passes() {
        const item = createTemporaryObject(readsNull, testCase, { source: { size: 2 } })
        compare(item.size, 2)
    }
}
