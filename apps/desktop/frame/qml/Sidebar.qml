import QtQuick
import Nortavine

// The navigation chrome of the "sidebar" layout: brand, "BROWSE", one entry per page, then the
// account button and the report-bug button beside it. Every activation ends in `activate(id)`.
// Focus positions in zone "nav": entries 0 .. n - 1, the account button n, the bug button n + 1.
Item {
    id: sidebar
    // NavEntry rows { id, label, available }: a list model with those roles, or an array of objects.
    property var items: []
    property string currentPage: ""
    property string accountName: ""
    // The account's own picture, in place of the person icon ("" for the icon).
    property string accountPicture: ""

    readonly property int entryCount: entries.count
    readonly property string accountAccessibleLabel: "Settings and account menu: " + accountName
    readonly property bool accountFocusWanted: FocusState.keyboardActive && FocusState.zone === "nav"
                                               && FocusState.navIndex === entryCount
    readonly property bool bugFocusWanted: FocusState.keyboardActive && FocusState.zone === "nav"
                                           && FocusState.navIndex === entryCount + 1

    signal activate(string id)

    width: 248
    implicitWidth: 248

    function entryOf(row, rowData) {
        const source = rowData !== undefined && rowData !== null && typeof rowData === "object" ? rowData : row
        return { id: source.id !== undefined ? String(source.id) : "",
                 label: source.label !== undefined ? String(source.label) : "",
                 available: source.available === undefined || !!source.available }
    }

    Rectangle {
        objectName: "navigationList"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.surface }
            GradientStop { position: 1; color: Theme.bg }
        }
        Accessible.role: Accessible.List
        Accessible.name: "Main navigation"
    }

    Rectangle {
        x: 247
        width: 1
        height: parent.height
        color: "#14FFFFFF"
    }

    // The column: x 18, 212 wide, 26 from the top and 18 from the bottom, cells 4 apart.
    readonly property real brandHeight: Math.max(34, brandTitle.implicitHeight)
    readonly property real captionTop: 26 + brandHeight + 4 + 30 + 4
    readonly property real entriesTop: captionTop + caption.implicitHeight + 4 + 6 + 4
    // The last entry, its spacing, the spacer (at least 0) and the spacing before the bottom row.
    readonly property real entriesBottom: entriesTop + entryCount * 48 + 4
    readonly property real bottomRowTop: Math.max(entriesBottom, height - 18 - 58)

    // Brand row: the logo box and the product name, inset 8.
    Item {
        x: 18 + 8
        y: 26
        width: 204
        height: sidebar.brandHeight

        SoftShadow {
            y: (parent.height - 34) / 2
            width: 34
            height: 34
            radius: 10
            blur: 14
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
        }
        AccentFill {
            y: (parent.height - 34) / 2
            width: 34
            height: 34
            radius: 10
            IconGlyph {
                x: 9
                y: 9
                name: "play"
                size: 16
                color: "#FFFFFFFF"
            }
        }
        Text {
            id: brandTitle
            x: 34 + 10
            width: 204 - 34 - 10
            height: parent.height
            text: "Nortavine"
            font.family: "Inter"
            font.pixelSize: 19
            font.weight: 800
            font.letterSpacing: -0.4
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: "Nortavine"
        }
    }

    Text {
        id: caption
        x: 18
        y: sidebar.captionTop
        width: Theme.sidebarWidth - 36
        text: "BROWSE"
        font.family: "Inter"
        font.pixelSize: 11
        font.weight: 700
        font.letterSpacing: 1.4
        color: Qt.rgba(Theme.textMuted.r, Theme.textMuted.g, Theme.textMuted.b, 0.7)
        Accessible.role: Accessible.StaticText
        Accessible.name: "BROWSE"
    }

    Repeater {
        id: entries
        model: sidebar.items
        delegate: SidebarNavItem {
            required property var model
            objectName: "navEntry" + index
            x: 18
            y: sidebar.entriesTop + index * 48
            entry: sidebar.entryOf(model, model.modelData)
            currentPage: sidebar.currentPage
            onClicked: sidebar.activate(entry.id)
        }
    }

    SidebarButton {
        id: accountButton
        objectName: "accountButton"
        x: 18
        y: sidebar.bottomRowTop
        width: Theme.sidebarWidth - 36 - 8 - 58
        focusWanted: sidebar.accountFocusWanted
        Accessible.name: sidebar.accountAccessibleLabel
        onActivated: sidebar.activate("accounts")

        AccentFill {
            x: 10
            y: 10
            width: 38
            height: 38
            radius: 19
            IconGlyph {
                objectName: "accountIcon"
                x: 9
                y: 9
                visible: sidebar.accountPicture === ""
                name: "user"
                size: 20
                color: "#FFFFFFFF"
            }
            Text {
                objectName: "accountPicture"
                anchors.fill: parent
                visible: sidebar.accountPicture !== ""
                text: sidebar.accountPicture
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: "#FFFFFFFF"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
        Column {
            x: 10 + 38 + 12
            width: accountButton.width - x - 10
            y: 10 + (38 - height) / 2
            spacing: 1
            Text {
                width: parent.width
                text: sidebar.accountName
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                width: parent.width
                objectName: "accountCaption"
                text: "Account ▾"
                font.family: "Inter"
                font.pixelSize: 11
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    SidebarButton {
        id: bugButton
        objectName: "bugButton"
        x: 18 + Theme.sidebarWidth - 36 - 58
        y: sidebar.bottomRowTop
        width: 58
        focusWanted: sidebar.bugFocusWanted
        Accessible.name: "Report a bug"
        onActivated: sidebar.activate("report-bug")

        IconGlyph {
            x: 18
            y: 18
            name: "bug"
            size: 22
            color: Theme.text
        }
    }
}
