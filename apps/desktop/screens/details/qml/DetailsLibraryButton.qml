import QtQuick
import Nortavine

// The library toggle: "In Library" with a check while the title is saved, "My Library" with a plus
// otherwise. Signed out it reads "Sign in to save", drawn at 0.4, and is no focus stop: it takes
// neither pointer, keys nor focus, and the trailers after it count on from the Play button.
DetailsActionButton {
    property Item view: null
    readonly property string word: view ? view.libraryWord : ""

    objectName: "libraryButton"
    primary: false
    enabled: word !== "signed-out"
    iconName: word === "saved" ? "check" : "plus"
    label: word === "saved" ? "In Library" : word === "signed-out" ? "Sign in to save" : "My Library"
    focusIndex: view && view.libraryStop ? view.libraryColumn : -1
    onActivated: if (view) view.toggleLibrary()
}
