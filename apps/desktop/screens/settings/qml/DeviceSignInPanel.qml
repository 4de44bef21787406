import QtQuick
import Nortavine

// The device-code sign-in of a connection card, while its service waits for the user to approve
// this device on a web page: a hairline, "Open <address> and enter this code", then the QR code of
// the address (160 x 160, drawn pixel for pixel), the code in large accent letters and "Open
// sign-in page", which asks to open the address in this computer's browser. When the row is too
// narrow for the three side by side the button goes under the code. The panel checks nothing:
// the application opens only web addresses.
Item {
    id: panel

    property string address: ""
    property string code: ""
    property string qrCode: ""
    signal openRequested(string address)

    readonly property alias instructionText: instructionText
    readonly property alias qrPicture: qrPicture
    readonly property alias codeText: codeText
    readonly property alias openButton: openButton
    readonly property real rowWidth: Math.max(width - 40, 0)
    readonly property bool stacked: ServiceCardRules.signInRowStacked(rowWidth, codeText.implicitWidth,
                                                                      openButton.implicitWidth)

    implicitHeight: ServiceCardRules.signInPanelHeight(instructionText.implicitHeight)
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(panel.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: instructionText
        objectName: "instruction"
        x: 20
        y: 16
        width: panel.rowWidth
        text: ServiceCardRules.instruction(panel.address)
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        id: codeRow
        objectName: "codeRow"
        x: 20
        y: 16 + instructionText.implicitHeight + 12
        width: panel.rowWidth
        height: ServiceCardRules.qrSide

        Image {
            id: qrPicture
            objectName: "qrPicture"
            width: ServiceCardRules.qrSide
            height: ServiceCardRules.qrSide
            source: panel.qrCode
            // A QR code stays sharp: every module a block of whole pixels.
            smooth: false
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft
            verticalAlignment: Image.AlignTop
            Accessible.role: Accessible.Graphic
            Accessible.name: ServiceCardRules.qrPictureLabel
        }

        Text {
            id: codeText
            objectName: "code"
            x: qrPicture.width + 8
            y: panel.stacked ? Shared.centreIn(codeRow.height, implicitHeight + 12 + openButton.height)
                             : Shared.centreIn(codeRow.height, implicitHeight)
            text: panel.code
            textFormat: Text.PlainText
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            font.letterSpacing: 4
            color: Theme.accent
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: ServiceCardRules.codeLabel(panel.code)
        }

        PillButton {
            id: openButton
            objectName: "openSignInButton"
            kind: "secondary"
            label: ServiceCardRules.openSignInLabel
            width: implicitWidth
            x: panel.stacked ? codeText.x : codeText.x + codeText.implicitWidth + 8
            y: panel.stacked ? codeText.y + codeText.implicitHeight + 12 : 0
            onActivated: panel.openRequested(panel.address)
        }
    }
}
