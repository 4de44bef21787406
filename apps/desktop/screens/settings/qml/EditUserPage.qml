import QtQuick
import Nortavine

// The Edit User page (an account is signed in): a header that previews how the account appears
// (its icon in a tile, its name large), the name card (the name field, "Save", "QR code") and the
// icon chooser. The field starts with the account's name and keeps what the user types; the
// header follows the typing and the picked icon at once. Nothing is stored until Save, Return in
// the field or a confirmed on-screen entry: then `frame.saveUser(name, icon)` with the field's
// text as typed and the shown icon (the picked one, else the account's). Names are plain text.
// The frame creates the page while its section is current, gives it its width and reads its
// implicitHeight.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})

    readonly property string accountName: textOf(settingsState, "accountNameCopy")
    readonly property string accountIcon: textOf(settingsState, "accountAvatar")
    // The icon picked in the grid; the page never clears it.
    property string pickedIcon: ""
    readonly property string shownIcon: EditUserRules.shownIcon(pickedIcon, accountIcon)
    readonly property string previewName: EditUserRules.previewName(nameField.text, accountName)
    readonly property real sectionWidth: Math.min(width, 900)
    // "QR code" opened the phone form and its panel has not closed yet.
    property bool phoneOpenedHere: false
    // The field follows the account's name until its text is first changed by anything but
    // that (typing, an entry, the phone); from then on it keeps its own text. A plain binding
    // would put the name back over the typing at every settings refresh.
    property bool nameEdited: false
    property bool followingName: false

    readonly property alias nameField: nameField
    readonly property alias saveButton: saveButton
    readonly property alias qrButton: qrButton
    readonly property alias iconChooser: iconChooser

    implicitHeight: column.implicitHeight

    function followAccountName() {
        if (page.nameEdited || nameField.text === page.accountName) return
        page.followingName = true
        nameField.text = page.accountName
        page.followingName = false
    }
    // Changes while the page is being built wait for it to be complete: a handler run inside the
    // header's bindings would loop through them.
    property bool built: false
    onAccountNameChanged: if (built) followAccountName()
    Component.onCompleted: {
        built = true
        followAccountName()
    }
    Connections {
        target: nameField
        function onTextChanged() { if (!page.followingName) page.nameEdited = true }
    }

    function textOf(record, name) {
        if (!record) return ""
        const value = record[name]
        return value === undefined || value === null ? "" : String(value)
    }
    function save(name) {
        const sent = EditUserRules.save(name, page.pickedIcon, page.accountIcon)
        if (page.frame) page.frame.saveUser(sent.name, sent.icon)
    }
    function openPhoneForm() {
        page.phoneOpenedHere = true
        PhoneInput.openPhoneForm(EditUserRules.phoneTitle, [{
            id: EditUserRules.phoneFieldId, label: EditUserRules.fieldLabel, value: nameField.text, secret: false
        }])
    }

    Connections {
        target: PhoneInput
        function onShownChanged() {
            if (PhoneInput.shown || !page.phoneOpenedHere) return
            page.phoneOpenedHere = false
            qrButton.forceActiveFocus()
        }
    }
    // A form that never showed (no network for the phone) is not waited for once the user has
    // moved on to the on-screen keyboard: closing that keyboard's own phone panel leaves the
    // focus where the keyboard puts it.
    Connections {
        target: TextEntry
        function onOpenChanged() { if (TextEntry.open) page.phoneOpenedHere = false }
    }

    Column {
        id: column
        width: page.sectionWidth
        spacing: 28

        // ---- the header: how the account appears
        Row {
            objectName: "header"
            width: column.width
            height: 120
            spacing: 20

            Rectangle {
                objectName: "iconTile"
                width: 120
                height: 120
                radius: 12
                color: "#14FFFFFF"
                border.width: 1
                border.color: "#14FFFFFF"

                Text {
                    objectName: "shownIcon"
                    anchors.centerIn: parent
                    visible: page.shownIcon !== ""
                    text: page.shownIcon
                    textFormat: Text.PlainText
                    font.family: EditUserRules.emojiFont
                    font.pixelSize: 68
                    color: "#FFFFFF"
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.shownIcon
                }
                // An account without an icon that picked none: the name's first letter.
                Text {
                    objectName: "iconStandIn"
                    anchors.centerIn: parent
                    visible: page.shownIcon === ""
                    text: EditUserRules.iconStandIn(page.previewName)
                    textFormat: Text.PlainText
                    font.pixelSize: 56
                    font.weight: 700
                    color: Theme.textMuted
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(column.width - 140, 0)
                spacing: 4

                Text {
                    objectName: "previewName"
                    width: parent.width
                    text: page.previewName
                    textFormat: Text.PlainText
                    font.pixelSize: 34
                    font.weight: 750
                    color: Theme.text
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "subtitle"
                    width: parent.width
                    text: EditUserRules.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    color: Theme.textMuted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // ---- the name card
        Rectangle {
            id: nameCard
            objectName: "nameCard"
            width: column.width
            height: cardContent.implicitHeight + 12
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 18

            Column {
                id: cardContent
                x: 20
                y: 6
                width: nameCard.width - 40
                topPadding: 16
                bottomPadding: 16
                spacing: 12

                Column {
                    objectName: "nameCaption"
                    width: parent.width
                    spacing: 3
                    Text {
                        width: parent.width
                        text: EditUserRules.nameLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.weight: 600
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        text: EditUserRules.nameHint
                        textFormat: Text.PlainText
                        font.pixelSize: 13 // 12.5 rounded
                        color: Theme.textMuted
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                // The field and the two buttons; on a narrow page the buttons wrap under the
                // field instead of running past the card's edge.
                Flow {
                    objectName: "nameRow"
                    width: parent.width
                    spacing: 8

                    SettingsTextField {
                        id: nameField
                        objectName: "nameField"
                        width: Math.min(300, parent.width)
                        height: 42
                        label: EditUserRules.fieldLabel
                        placeholder: EditUserRules.placeholder
                        phoneFieldId: EditUserRules.phoneFieldId
                        onAccepted: page.save(nameField.text)
                    }
                    PillButton {
                        id: saveButton
                        objectName: "saveButton"
                        kind: "primary"
                        label: EditUserRules.saveLabel
                        onActivated: page.save(nameField.text)
                    }
                    PillButton {
                        id: qrButton
                        objectName: "qrButton"
                        kind: "qr"
                        label: EditUserRules.qrLabel
                        onActivated: page.openPhoneForm()
                    }
                }
            }
        }

        // ---- the icons
        IconChooser {
            id: iconChooser
            objectName: "iconChooser"
            width: column.width
            rows: page.settingsState ? page.settingsState.avatarRows : null
            shownIcon: page.shownIcon
            onPicked: (icon) => page.pickedIcon = icon
        }
    }
}
