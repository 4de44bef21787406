import QtQuick
import Nortavine

// One key of the on-screen keyboard's action row ("Shift", "#+=", "Space", "Delete", "Clear",
// "Phone", "Done"): a keyboard key whose label is never upper-cased; "Phone" (index 5) stands out
// in the accent colours.
KeyboardKey {
    accent: index === 5
}
