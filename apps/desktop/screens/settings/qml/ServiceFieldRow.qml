import QtQuick
import QtQuick.Layouts
import Nortavine

// One form field of a connection card: a settings row with the field's label on the left and a
// 340 x 42 text field on the right (masked for a secret); in a card too narrow for both the label
// goes above the field. The field starts with the service's
// value, a secret always empty so only its placeholder shows. Every change the user makes (typing,
// a confirmed on-screen entry, a value from the phone) is passed on with `edited`; Return in the
// field or a confirmed entry also `accepted` (the card then saves). A fresh row for the same field
// (`refresh()`, after the card laid the new values over this one) keeps what the user typed unless
// the service's value changed; text the card sets itself is never passed on as an edit.
Item {
    id: row

    property string fieldId: ""
    property string label: ""
    property string placeholder: ""
    property string value: ""
    property bool secret: false
    // The card's title: the field's phone key is title + "/" + id.
    property string cardTitle: ""
    property var phone: PhoneInput

    signal edited(string text)
    signal accepted()

    readonly property alias field: field
    readonly property alias listRow: listRow
    // The user changed the text since the card last set it.
    property bool touched: false
    // What the field shows as typed went with a Save (the application no longer holds it).
    property bool handedOver: false
    onEdited: row.handedOver = false
    property bool applying: false
    // The value and the secret flag the text was last laid from.
    property string shownValue: ""
    property bool shownSecret: false

    function setText(text) {
        row.applying = true
        field.text = text
        row.applying = false
    }
    // "Save" went: a typed secret does not linger on screen.
    function clearSecret() {
        if (!row.secret) return
        row.setText("")
        row.touched = false
    }
    function refresh() {
        const answer = ServiceCardRules.fieldRefresh({ value: row.shownValue, secret: row.shownSecret },
                                                     { value: row.value, secret: row.secret }, row.touched)
        row.shownValue = row.value
        row.shownSecret = row.secret
        if (!answer.take) return
        row.setText(answer.text)
        row.touched = false
        // The application still holds what was typed: it now holds what the field shows.
        if (answer.report) row.edited(answer.text)
    }
    function focusField() { field.focusField() }

    Component.onCompleted: {
        row.setText(ServiceCardRules.fieldStartText(row.value, row.secret))
        row.shownValue = row.value
        row.shownSecret = row.secret
    }

    // While the card is wide the label sits beside the box; in a narrow card above it.
    readonly property bool stacked: ServiceCardRules.fieldStacked(row.width)

    implicitHeight: row.stacked ? ServiceCardRules.fieldStackedHeight(row.label !== "" ? listRow.titleText.implicitHeight : 0)
                                : listRow.implicitHeight
    height: implicitHeight

    // The divider and the label; its trailing slot only keeps the box's room beside the label.
    SettingsListRow {
        id: listRow
        width: row.width
        title: row.label
        showDivider: true
        minHeight: row.stacked ? 0 : 64

        Item {
            Layout.preferredWidth: row.stacked ? 0 : ServiceCardRules.fieldBoxWidth
            Layout.preferredHeight: row.stacked ? 0 : 42
        }
    }

    SettingsTextField {
        id: field
        objectName: "serviceField"
        x: row.stacked ? 20 : Math.max(row.width - 20 - width, 0)
        y: row.stacked ? 14 + (row.label !== "" ? listRow.titleText.implicitHeight + 8 : 0) : 14
        width: Math.min(ServiceCardRules.fieldBoxWidth, Math.max(row.width - 40, 0))
        // The on-screen entry is headed by the field's name; its example is only the placeholder.
        label: row.label !== "" ? row.label : row.placeholder
        accessibleName: row.label
        placeholder: row.placeholder
        secret: row.secret
        phoneFieldId: ServiceCardRules.phoneKey(row.cardTitle, row.fieldId)
        phone: row.phone
        onTextChanged: {
            if (row.applying) return
            row.touched = true
            row.edited(field.text)
        }
        onAccepted: row.accepted()
    }
}
