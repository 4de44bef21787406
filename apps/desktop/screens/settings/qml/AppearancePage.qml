import QtQuick
import Nortavine

// The appearance page: one card with three groups, the skin (one chip per skin the settings
// list), the window mode ("Window" or "Full screen") and the card size (the four sizes), and
// under the card, while the settings module is missing, the line that says the choices will not
// be remembered. The current choice of each group is drawn filled.
//
// A choice goes to the frame's `chooseSkin(row)`, `setFullscreen(on)` or `chooseCardSize(id)`.
// A choice is sent only when it changes the value last asked for: the one just sent while it is
// on its way (until a fresh `settingsState` arrives, at most 2 s), else the one the settings
// show. So the current value sends nothing, nor does a second Return or a double click, and going
// back to the shown value while another is on its way is sent. The keys and the focus are the kit
// controls' (Tab order: the skins, "Window", "Full screen", the four sizes).
FocusScope {
    id: page
    objectName: "appearanceSectionPage"

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null

    // ---- what the page reads of the settings
    function stateValue(name) {
        const s = page.settingsState
        return s && s[name] !== undefined && s[name] !== null ? s[name] : undefined
    }
    // The skin names, as texts (an array, or the list of texts the controller hands over).
    readonly property var skinNames: AppearancePageRules.texts(stateValue("skins"))

    // The chips' model, kept in place: a fresh state with the same skins keeps every chip (and
    // the keys on the one just chosen); a changed name is rewritten where it stands.
    ListModel { id: skinModel }
    function syncSkins() {
        const names = page.skinNames
        for (let i = 0; i < names.length; ++i) {
            if (i >= skinModel.count) skinModel.append({ name: names[i] })
            else if (skinModel.get(i).name !== names[i]) skinModel.setProperty(i, "name", names[i])
        }
        if (skinModel.count > names.length) skinModel.remove(names.length, skinModel.count - names.length)
    }
    onSkinNamesChanged: syncSkins()
    Component.onCompleted: syncSkins()
    readonly property int skinIndex: {
        const value = Number(stateValue("skinIndex"))
        return Number.isInteger(value) ? value : -1
    }
    readonly property string cardSize: stateValue("cardSize") !== undefined ? String(stateValue("cardSize")) : ""
    readonly property bool fullScreen: !!stateValue("displayFullScreen")
    readonly property bool settingsModulePresent: !!stateValue("preferencesAvailable")
    // The controller's notice when it gives one, else the page's own from the module's presence.
    readonly property string noticeText: stateValue("appearanceNotice") !== undefined
                                         ? String(stateValue("appearanceNotice"))
                                         : AppearancePageRules.noticeText(settingsModulePresent)

    // ---- what was sent and is on its way: until a fresh settingsState, or the wait runs out
    property int pendingSkin: -1
    property string pendingCardSize: ""
    property int pendingDisplayMode: 0
    property int answerWait: AppearancePageRules.answerWaitMs
    function answered() {
        answerTimer.stop()
        pendingSkin = -1
        pendingCardSize = ""
        pendingDisplayMode = 0
    }
    onSettingsStateChanged: answered()
    Timer {
        id: answerTimer
        interval: page.answerWait
        onTriggered: page.answered()
    }

    function chooseSkin(row) {
        if (!frame || !AppearancePageRules.sendSkin(row, skinNames.length, skinIndex, pendingSkin)) return
        pendingSkin = row
        answerTimer.restart()
        frame.chooseSkin(row)
    }
    function chooseCardSize(id) {
        if (!frame || !AppearancePageRules.sendCardSize(id, cardSize, pendingCardSize)) return
        pendingCardSize = id
        answerTimer.restart()
        frame.chooseCardSize(id)
    }
    function chooseDisplayMode(on) {
        if (!frame || !AppearancePageRules.sendDisplayMode(on, fullScreen, pendingDisplayMode)) return
        pendingDisplayMode = on ? 2 : 1
        answerTimer.restart()
        frame.setFullscreen(on)
    }

    // Reached by the tests.
    readonly property alias card: card
    readonly property alias skinGroup: skinGroup
    readonly property alias displayGroup: displayGroup
    readonly property alias cardSizeGroup: cardSizeGroup
    readonly property alias cardSizeHeader: cardSizeHeader
    readonly property alias windowButton: windowButton
    readonly property alias fullScreenButton: fullScreenButton
    readonly property alias noticeLoader: noticeLoader
    function skinChip(i) { return skinRepeater.itemAt(i) }
    function cardSizeChip(i) { return sizeRepeater.itemAt(i) }

    function chipWidth(own, room) { return room > 0 ? Math.min(own, room) : own }

    // The first control in the tab order takes the keys.
    function focusFirst() {
        const first = skinRepeater.count > 0 ? skinRepeater.itemAt(0) : windowButton
        first.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    implicitHeight: AppearancePageRules.pageHeight(card.height, noticeLoader.active,
                                                   noticeLoader.item ? noticeLoader.item.implicitHeight : 0)

    Rectangle {
        id: card
        objectName: "appearanceCard"
        width: page.width
        height: AppearancePageRules.cardHeight(skinGroup.height, displayGroup.height, cardSizeGroup.height)
        radius: 18
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"

        AppearanceChoiceGroup {
            id: skinGroup
            objectName: "skinGroup"
            y: 6
            width: card.width
            heading: AppearancePageRules.skinHeading
            help: AppearancePageRules.skinHelp

            // Bumped as chips come and go, so the width below is added up again.
            property int chipsRevision: 0
            choicesPreferredWidth: {
                chipsRevision
                let sum = 0
                for (let i = 0; i < skinRepeater.count; ++i) {
                    const chip = skinRepeater.itemAt(i)
                    if (chip) sum += chip.implicitWidth + (i > 0 ? 8 : 0)
                }
                return Math.ceil(sum)
            }

            Repeater {
                id: skinRepeater
                model: skinModel
                delegate: ChoiceChip {
                    required property int index
                    required property string name
                    label: name
                    // On a page narrower than a long name the pill keeps inside the card and its
                    // 20-wide margins give way first.
                    width: page.chipWidth(implicitWidth, skinGroup.choiceFlow.width)
                    selected: AppearancePageRules.skinCurrent(index, page.skinIndex, page.skinNames.length)
                    onActivated: page.chooseSkin(index)
                }
                onItemAdded: skinGroup.chipsRevision = Shared.nextCount(skinGroup.chipsRevision)
                onItemRemoved: skinGroup.chipsRevision = Shared.nextCount(skinGroup.chipsRevision)
            }
        }

        AppearanceChoiceGroup {
            id: displayGroup
            objectName: "displayGroup"
            y: skinGroup.y + skinGroup.height
            width: card.width
            showDivider: true
            heading: AppearancePageRules.displayHeading
            help: AppearancePageRules.displayHelp
            choicesPreferredWidth: Math.ceil(windowButton.implicitWidth + 8 + fullScreenButton.implicitWidth)

            PillButton {
                id: windowButton
                objectName: "windowButton"
                kind: "secondary"
                width: implicitWidth
                label: AppearancePageRules.windowLabel
                selected: !page.fullScreen
                onActivated: page.chooseDisplayMode(false)
            }
            PillButton {
                id: fullScreenButton
                objectName: "fullScreenButton"
                kind: "secondary"
                width: implicitWidth
                label: AppearancePageRules.fullScreenLabel
                selected: page.fullScreen
                onActivated: page.chooseDisplayMode(true)
            }
        }

        Item {
            id: cardSizeGroup
            objectName: "cardSizeGroup"
            y: displayGroup.y + displayGroup.height
            width: card.width
            height: AppearancePageRules.cardSizeGroupHeight(cardSizeHeader.height, sizeFlow.height)

            SettingsGroupDivider {
                objectName: "divider"
                contentWidth: cardSizeGroup.width
            }

            SettingsGroupHeader {
                id: cardSizeHeader
                objectName: "cardSizeHeader"
                y: 16
                contentWidth: cardSizeGroup.width
                title: AppearancePageRules.cardSizeHeading
                description: AppearancePageRules.cardSizeHelp
            }

            // Start-aligned; a page too narrow for the four goes on to a second line.
            Flow {
                id: sizeFlow
                objectName: "cardSizeChoices"
                x: 20
                y: cardSizeHeader.y + cardSizeHeader.height + 12
                width: Math.max(cardSizeGroup.width - 40, 0)
                spacing: 8

                Repeater {
                    id: sizeRepeater
                    model: AppearancePageRules.cardSizeIds
                    delegate: ChoiceChip {
                        required property var modelData
                        readonly property string sizeId: String(modelData)
                        label: AppearancePageRules.cardSizeLabel(sizeId)
                        width: page.chipWidth(implicitWidth, sizeFlow.width)
                        selected: AppearancePageRules.cardSizeCurrent(sizeId, page.cardSize)
                        onActivated: page.chooseCardSize(sizeId)
                    }
                }
            }
        }
    }

    Loader {
        id: noticeLoader
        objectName: "noticeLoader"
        y: card.height + 10
        width: page.width
        active: page.noticeText !== ""
        visible: active
        sourceComponent: Text {
            objectName: "notice"
            width: page.width
            text: page.noticeText
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
