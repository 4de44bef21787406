import QtQuick
import Nortavine

// The add-ons page: the catalogue add-ons and the source add-ons, each an AddonList with its
// install form, the add-on sync link, and the website-account card.
//
// One column, 28 between blocks: the catalogue list while its service is there, the source list
// likewise, the cards of the "addons" section (the website account; no place of their own while
// there is none), then the add-on sync block while its service is there and somebody is signed in.
// Each block is made when its condition turns true and dropped, with what was typed into it, when
// it turns false. The page keeps nothing itself: the pieces raise the frame's requests. Up and
// Down from one block to the next land on a control that undoes nothing.
FocusScope {
    id: page
    objectName: "addonsSectionPage"
    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null

    function flag(name) { return !!(settingsState && settingsState[name]) }
    function textOf(name) {
        const value = settingsState ? settingsState[name] : undefined
        return value !== undefined && value !== null ? String(value) : ""
    }
    // The kind of add-on being installed ("catalog", "source"; "" = none).
    readonly property string installingKind: textOf("addonInstalling")
    function listOf(name) {
        const value = settingsState ? settingsState[name] : undefined
        return value !== undefined && value !== null ? value : []
    }
    readonly property var pieces: AddonsPageRules.pieces(pageState)
    readonly property var pageState: ({ catalogAvailable: flag("catalogAddonsAvailable"),
                                        sourceAvailable: flag("sourceAddonsAvailable"),
                                        syncAvailable: flag("addonSyncAvailable"),
                                        signedIn: flag("signedIn"),
                                        syncLinked: flag("addonSyncLinked"),
                                        syncStatus: textOf("addonSyncStatus") })

    // Reached by the tests.
    readonly property Item catalogList: catalogBlock.item
    readonly property Item sourceList: sourceBlock.item
    readonly property alias cardList: cards
    readonly property Item syncBlock: syncBlockLoader.item
    readonly property alias column: column

    // The block that had the keys last: "catalog", "source", "cards", "sync" or "".
    property string focusedPiece: ""

    implicitHeight: column.implicitHeight

    function pieceItem(name) {
        return name === "catalog" ? catalogBlock.item : name === "source" ? sourceBlock.item
             : name === "cards" ? cards : name === "sync" ? syncBlockLoader.item : null
    }
    function piecesInOrder() {
        return [catalogBlock.item, sourceBlock.item, cards.visible ? cards : null, syncBlockLoader.item]
    }

    // The keys go to the page's first control; false when it has none.
    function focusFirst() {
        for (const piece of piecesInOrder())
            if (piece && piece.focusFirst()) return true
        return false
    }
    // Up and Down that leave a block go to the next block that way that can take the keys, at a
    // control that undoes nothing (never "Remove", "Unlink" or "Sign out of website" because it
    // stood nearest); with no block that way they go on.
    function holds(outer, item) {
        for (let p = item; p; p = p.parent)
            if (p === outer) return true
        return false
    }
    Keys.onPressed: event => {
        const down = event.key === Qt.Key_Down
        const w = page.Window.window
        if ((!down && event.key !== Qt.Key_Up) || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) || !w) {
            event.accepted = false
            return
        }
        const blocks = page.piecesInOrder()
        const from = blocks.findIndex(block => !!block && page.holds(block, w.activeFocusItem))
        for (const at of AddonsPageRules.crossOrder(blocks.map(block => !!block), from, down)) {
            FocusState.keyboardActive = true
            if (blocks[at].enterFrom(!down)) {
                event.accepted = true
                return
            }
        }
        event.accepted = false
    }

    // Called by the frame when the focused control went away: true when the page placed the
    // focus itself (on the card or list it belonged to).
    function recoverFocus() {
        const home = AddonsPageRules.focusHome(focusedPiece, pageState, cards.visible)
        const piece = pieceItem(home)
        return piece ? !!piece.recoverFocus() : false
    }

    Column {
        id: column
        width: page.width
        spacing: 28

        Loader {
            id: catalogBlock
            objectName: "catalogBlock"
            width: page.width
            active: page.pieces.catalogList
            visible: active
            sourceComponent: AddonsSectionList {
                width: page.width
                frame: page.frame
                kind: "catalog"
                addons: page.listOf("catalogAddons")
                installingKind: page.installingKind
                onHoldsFocusChanged: if (holdsFocus) page.focusedPiece = "catalog"
            }
        }

        Loader {
            id: sourceBlock
            objectName: "sourceBlock"
            width: page.width
            active: page.pieces.sourceList
            visible: active
            sourceComponent: AddonsSectionList {
                width: page.width
                frame: page.frame
                kind: "source"
                addons: page.listOf("sourceAddons")
                installingKind: page.installingKind
                onHoldsFocusChanged: if (holdsFocus) page.focusedPiece = "source"
            }
        }

        ServiceCardList {
            id: cards
            objectName: "addonsCards"
            frame: page.frame
            section: "addons"
            width: page.width
            // Without a card of this section the group takes no place (no double gap).
            visible: implicitHeight > 0
            onActiveFocusChanged: if (activeFocus) page.focusedPiece = "cards"
        }

        Loader {
            id: syncBlockLoader
            objectName: "syncBlock"
            width: page.width
            active: page.pieces.syncBlock
            visible: active
            sourceComponent: AddonSyncBlock {
                width: page.width
                frame: page.frame
                onActiveFocusChanged: if (activeFocus) page.focusedPiece = "sync"
            }
        }
    }
}
