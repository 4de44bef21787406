import QtQuick
import Nortavine

// The navigation chrome of the "top-bar" layout: the wordmark, one tab per page, then the account
// button and the "Report bug" button at the right. Every activation ends in `activate(id)`.
// Focus positions in zone "nav": tabs 0 .. n - 1, the account button n, the bug button n + 1.
Rectangle {
    id: bar
    // NavEntry rows { id, label, available }: a list model with those roles, or an array of objects.
    property var items: []
    property string currentPage: ""
    property string accountName: ""
    // The account's own picture, in place of the person icon ("" for the icon).
    property string accountPicture: ""

    readonly property int entryCount: tabs.count
    readonly property bool settingsActive: currentPage === "settings"
    readonly property string accountLabel: accountName + "  ▾"
    readonly property bool accountFocusWanted: FocusState.keyboardActive && FocusState.zone === "nav"
                                               && FocusState.navIndex === entryCount
    readonly property bool bugFocusWanted: FocusState.keyboardActive && FocusState.zone === "nav"
                                           && FocusState.navIndex === entryCount + 1

    signal activate(string id)

    height: 68
    gradient: Gradient {
        GradientStop { position: 0; color: "#E6000000" }
        GradientStop { position: 1; color: Theme.bg }
    }
    Accessible.role: Accessible.List
    Accessible.name: "Main navigation"

    function entryOf(row, rowData) {
        const source = rowData !== undefined && rowData !== null && typeof rowData === "object" ? rowData : row
        return { id: source.id !== undefined ? String(source.id) : "",
                 label: source.label !== undefined ? String(source.label) : "",
                 available: source.available === undefined || !!source.available }
    }

    function reportFocus(button) {
        const corner = button.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, button.width, 44)
    }

    // One row from `pagePadding` to `width - pagePadding`, cells 8 apart: wordmark, a 28 gap, the
    // tabs, a flexible gap, the account button, the report button. Only the gap grows; when the row
    // is short the account label gives way first, then the report label, then the wordmark
    // (PageLayout.topBar).
    readonly property real tabsWidth: {
        let total = 0
        for (let i = 0; i < tabs.count; ++i) {
            const tab = tabs.itemAt(i)
            if (tab) total += tab.implicitWidth + 8
        }
        return total
    }
    readonly property var fit: PageLayout.topBar(width, Theme.pagePadding, wordmark.implicitWidth, tabsWidth,
                                                 accountButton.implicitWidth, bugButton.implicitWidth)
    readonly property real tabsLeft: fit.tabsLeft
    readonly property real bugLeft: fit.bugLeft
    readonly property real accountWidth: fit.accountWidth

    Text {
        id: wordmark
        objectName: "wordmark"
        visible: bar.fit.wordmark
        x: Theme.pagePadding
        y: 14
        height: Theme.topBarHeight - 28
        text: "NORTAVINE"
        font.family: "Inter"
        font.pixelSize: 26
        font.weight: 900
        font.letterSpacing: -0.5
        color: Theme.accent
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: "NORTAVINE"
    }

    Repeater {
        id: tabs
        model: bar.items
        delegate: TopBarNavItem {
            required property var model
            required property int index
            readonly property var entry: bar.entryOf(model, model.modelData)
            readonly property var previous: index > 0 ? tabs.itemAt(index - 1) : null
            objectName: "navEntry" + index
            x: previous ? previous.x + previous.width + 8 : bar.tabsLeft
            y: 14
            width: implicitWidth
            label: entry.label
            available: entry.available
            active: bar.currentPage === entry.id
            focusWanted: FocusState.keyboardActive && FocusState.zone === "nav" && FocusState.navIndex === index
            onClicked: bar.activate(entry.id)
        }
    }

    TopBarButton {
        id: accountButton
        objectName: "accountButton"
        x: bar.bugLeft - 8 - width
        y: 14
        width: bar.accountWidth
        height: 44
        iconName: "user"
        picture: bar.accountPicture
        label: bar.accountLabel
        highlighted: bar.settingsActive
        showsIndicator: true
        focusWanted: bar.accountFocusWanted
        onActivated: bar.activate("accounts")
        onFocusGained: bar.reportFocus(accountButton)
    }

    TopBarButton {
        id: bugButton
        objectName: "bugButton"
        x: bar.bugLeft
        y: 14
        width: bar.fit.bugWidth
        height: 44
        iconName: "bug"
        label: "Report bug"
        focusWanted: bar.bugFocusWanted
        onActivated: bar.activate("report-bug")
        onFocusGained: bar.reportFocus(bugButton)
    }
}
