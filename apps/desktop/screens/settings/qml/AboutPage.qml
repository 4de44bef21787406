import QtQuick
import Nortavine

// The About page: the About card of the connection cards (the version, "Check for updates", an
// offered update's install and the privacy note; the kit of the services page's ServiceCard,
// which raises `connectionAction` with its place in the full card list itself), then, 28 below,
// the installed modules. Without an About card (no about module) only the modules show.
FocusScope {
    id: page
    objectName: "aboutSectionPage"

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null

    function stateValue(name) {
        const s = page.settingsState
        return s && s[name] !== undefined && s[name] !== null ? s[name] : undefined
    }

    // The card rows, as an array, whether the settings give an array or a model.
    readonly property var cardRows: {
        const list = stateValue("serviceCards")
        const out = []
        if (!list) return out
        const n = Array.isArray(list) ? list.length : typeof list.count === "number" ? list.count : 0
        for (let i = 0; i < n; ++i) out.push(Array.isArray(list) ? list[i] : list.get(i))
        return out
    }
    readonly property int aboutPlace: AppearancePageRules.aboutCardPlace(
        cardRows.map(r => r && r.service !== undefined && r.service !== null ? String(r.service) : ""))
    readonly property var aboutRow: aboutPlace >= 0 ? cardRows[aboutPlace] : null
    readonly property var moduleLines: AppearancePageRules.texts(stateValue("modules"))

    // Reached by the tests.
    readonly property Item aboutCard: cardLoader.item
    readonly property alias modules: modules

    implicitHeight: column.implicitHeight

    function focusFirst() { return !!cardLoader.item && cardLoader.item.focusFirst() }
    function recoverFocus() { return !!cardLoader.item && cardLoader.item.recoverFocus() }

    Column {
        id: column
        width: page.width
        spacing: 28

        Loader {
            id: cardLoader
            objectName: "aboutCardLoader"
            active: page.aboutPlace >= 0
            visible: active
            width: page.width
            sourceComponent: ServiceCard {
                frame: page.frame
                width: page.width
                service: page.aboutRow
                cardIndex: page.aboutPlace
            }
        }

        AboutModuleList {
            id: modules
            objectName: "aboutModules"
            width: page.width
            lines: page.moduleLines
        }
    }
}
