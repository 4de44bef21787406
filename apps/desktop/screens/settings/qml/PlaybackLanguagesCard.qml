import QtQuick
import Nortavine

// The languages card of the playback page: "Audio" and "Subtitles" with their fields (280 x 42 at
// the right of their rows), then "Save languages" and "QR code". Each field shows the stored codes
// until it is first changed (typing, a confirmed on-screen entry, the phone) and then keeps its own
// text until the page is made again. Nothing is stored while typing: "Save languages" raises
// `saved(audio, subtitles)` with both texts exactly as they stand (empty too). "QR code" opens the
// phone form "Languages" with both fields; when its panel closes the keys come back to "QR code".
PlaybackCard {
    id: card

    property string storedAudio: ""
    property string storedSubtitles: ""
    // Where phone values come from (tests give a stand-in); the form is opened on PhoneInput.
    property var phone: PhoneInput
    signal saved(string audio, string subtitles)

    readonly property var texts: PlaybackPageRules.texts
    readonly property alias audioField: audioField
    readonly property alias subtitleField: subtitleField
    readonly property alias saveButton: saveButton
    readonly property alias qrButton: qrButton
    readonly property alias audioRow: audioRow
    readonly property alias subtitleRow: subtitleRow
    readonly property alias actionRow: actionRow

    // A field follows the stored codes until its text is first changed by anything but that.
    property bool audioEdited: false
    property bool subtitlesEdited: false
    property bool following: false
    property bool built: false
    // "QR code" opened the phone form and its panel has not closed yet.
    property bool phoneOpenedHere: false

    function follow() {
        card.following = true
        if (!card.audioEdited && audioField.text !== card.storedAudio) audioField.text = card.storedAudio
        if (!card.subtitlesEdited && subtitleField.text !== card.storedSubtitles) subtitleField.text = card.storedSubtitles
        card.following = false
    }
    onStoredAudioChanged: if (built) follow()
    onStoredSubtitlesChanged: if (built) follow()
    Component.onCompleted: {
        built = true
        follow()
    }
    Connections {
        target: audioField
        function onTextChanged() { if (!card.following) card.audioEdited = true }
    }
    Connections {
        target: subtitleField
        function onTextChanged() { if (!card.following) card.subtitlesEdited = true }
    }

    function save() { card.saved(audioField.text, subtitleField.text) }
    function openPhoneForm() {
        card.phoneOpenedHere = true
        PhoneInput.openPhoneForm(card.texts.phoneTitle, [
            { id: card.texts.audioPhoneId, label: card.texts.audioPhoneLabel, value: audioField.text, secret: false },
            { id: card.texts.subtitlePhoneId, label: card.texts.subtitlePhoneLabel, value: subtitleField.text, secret: false },
        ])
    }
    Connections {
        target: PhoneInput
        function onShownChanged() {
            if (PhoneInput.shown || !card.phoneOpenedHere) return
            card.phoneOpenedHere = false
            qrButton.forceActiveFocus()
        }
    }
    // A form whose panel never showed is not waited for once the on-screen keyboard opens: its
    // own phone panel closing leaves the focus where the keyboard puts it.
    Connections {
        target: TextEntry
        function onOpenChanged() { if (TextEntry.open) card.phoneOpenedHere = false }
    }

    PlaybackRow {
        id: audioRow
        objectName: "audioRow"
        width: card.width
        title: card.texts.audioLabel
        showDivider: false
        SettingsTextField {
            id: audioField
            objectName: "audioField"
            implicitWidth: 280
            width: Math.min(280, audioRow.innerWidth)
            label: card.texts.audioFieldName
            accessibleName: card.texts.audioFieldName
            placeholder: card.texts.languagePlaceholder
            phoneFieldId: card.texts.audioPhoneId
            phone: card.phone
        }
    }
    PlaybackRow {
        id: subtitleRow
        objectName: "subtitleRow"
        width: card.width
        title: card.texts.subtitlesLabel
        SettingsTextField {
            id: subtitleField
            objectName: "subtitleField"
            implicitWidth: 280
            width: Math.min(280, subtitleRow.innerWidth)
            label: card.texts.subtitleFieldName
            accessibleName: card.texts.subtitleFieldName
            placeholder: card.texts.languagePlaceholder
            phoneFieldId: card.texts.subtitlePhoneId
            phone: card.phone
        }
    }
    PlaybackRow {
        id: actionRow
        objectName: "actionRow"
        width: card.width
        PillButton {
            id: saveButton
            objectName: "saveLanguages"
            kind: "primary"
            label: card.texts.saveLanguages
            onActivated: card.save()
        }
        PillButton {
            id: qrButton
            objectName: "qrCode"
            kind: "qr"
            label: card.texts.qrCode
            onActivated: card.openPhoneForm()
        }
    }
}
