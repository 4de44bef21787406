import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Nortavine

// The end of an add-on list: a hairline, "Install an add-on" over "Paste the add-on's manifest
// address." (both wrapping), then the kit's address field (300 wide, narrower only when the column
// leaves no room for the button; no phone entry) and the primary "Install", 8 apart. "Install",
// Return typed into the field and a confirmed on-screen entry all raise `installRequested` with the
// text exactly as it stands; what happens to the text afterwards is the list's. While an add-on
// is being installed (`busy`) none of them sends anything: "Install" is dimmed and, on the list
// that sent it (`installing`), reads "Installing…" beside a turning busy sign. The box's on-screen
// entry is headed by its name, "Add-on address"; the example address is its placeholder.
Item {
    id: form

    signal installRequested(string address)
    // An install runs (from either list): nothing more is sent until it is over.
    property bool busy: false
    // The install that runs was sent from this form.
    property bool installing: false
    readonly property alias field: addressField
    readonly property alias installButton: installButton
    readonly property alias busySign: busySign

    implicitHeight: 16 + headings.height + 12 + Math.max(addressLine.height, 42) + 16

    function install() {
        if (!form.busy)
            form.installRequested(addressField.text)
    }

    Rectangle {
        objectName: "divider"
        x: 20
        y: 0
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: headings
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        spacing: 3

        Text {
            objectName: "heading"
            width: parent.width
            text: AddonListRules.installHeading
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "hint"
            width: parent.width
            text: AddonListRules.installHint
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The box and "Install" on one line; on a column too narrow for both, "Install" goes under it.
    Flow {
        id: addressLine
        objectName: "addressLine"
        x: 20
        y: headings.y + headings.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: addressField
            objectName: "addressField"
            // While the busy sign shows it stands beside "Install", on the same line.
            width: AddonListRules.fieldWidth(form.width, installButton.implicitWidth
                                             + (busySign.visible ? addressLine.spacing + busySign.width : 0))
            height: 42
            label: AddonListRules.addressName
            accessibleName: AddonListRules.addressName
            placeholder: AddonListRules.addressPlaceholder
            onAccepted: form.install()
        }

        AddonSyncButton {
            id: installButton
            objectName: "installButton"
            width: implicitWidth
            label: AddonListRules.installButtonLabel(form.installing)
            kind: "primary"
            busy: form.busy
            onTriggered: form.install()
        }

        // The busy sign: the page's spinner, small, while this form's install runs.
        BusyIndicator {
            id: busySign
            objectName: "busySign"
            width: 42
            height: 42
            padding: 9
            visible: form.installing
            running: visible
            Accessible.role: Accessible.ProgressBar
            Accessible.name: AddonListRules.installButtonLabel(true)

            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 3
                    border.color: "#24FFFFFF"
                }

                Shape {
                    anchors.fill: parent
                    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                    layer.samples: 4
                    ShapePath {
                        strokeWidth: 3
                        strokeColor: Theme.accent
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 12
                            centerY: 12
                            radiusX: 10.5
                            radiusY: 10.5
                            startAngle: -90
                            sweepAngle: 100
                        }
                    }
                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                        running: busySign.running
                    }
                }
            }
        }
    }
}
