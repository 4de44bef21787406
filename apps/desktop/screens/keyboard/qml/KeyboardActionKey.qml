import QtQuick
import Nortavine

// One key of the on-screen keyboard's action row ("Shift", "#+=", "Space", "Delete", "Clear",
// "Phone", "Done"): a keyboard key whose label is never upper-cased. Every action key, "Phone"
// included, is drawn like the others, so the highlight is the only key that stands out.
KeyboardKey {
}
