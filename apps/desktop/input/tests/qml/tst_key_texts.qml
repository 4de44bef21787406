import QtQuick
import QtTest
import Nortavine

TestCase {
    name: "KeyTexts"

    function test_remote_keys_are_the_private_use_texts() {
        for (let i = 0; i < 12; ++i) {
            compare(KeyTexts.remoteKeyText(Qt.Key_F13 + i), String.fromCharCode(0xF710 + i))
        }
        compare(KeyTexts.remoteKeyText(Qt.Key_F12), "")
        compare(KeyTexts.remoteKeyText(Qt.Key_Escape), "")
    }

    function test_key_texts_of_events() {
        compare(KeyTexts.keyText(Qt.Key_Up, "", Qt.NoModifier), "\uF700")
        compare(KeyTexts.keyText(Qt.Key_Back, "", Qt.NoModifier), "\uF748")
        compare(KeyTexts.keyText(Qt.Key_Enter, "\r", Qt.KeypadModifier), "\n")
        compare(KeyTexts.keyText(Qt.Key_Tab, "\t", Qt.ShiftModifier), "\u0019")
        compare(KeyTexts.keyText(Qt.Key_H, "h", Qt.NoModifier), "h")
    }
}
