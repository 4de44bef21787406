import QtQuick
import Nortavine

// The page of settings groups: on the left a card with the page title and one tab per group, on
// the right the current group's title, description and rows in a vertically scrolling pane. Focus
// moves between the tabs and the rows; the page places focus again when its regions change and
// keeps the shown focus rectangle inside the pane.
//
// The rows and the card footer are components of their own, given as `rowComponent` and
// `footerComponent`. A row gets `page`, `entry` (the SettingsItemData row) and `entryIndex`, and
// calls `page.activateRow(id, value)` when one of its options is chosen; the footer gets `page` and
// `region` (region 0) and raises `page.rowActivated` itself. The footer sits under the tabs while
// region 0 is not a settings group; unless given another, it is the filter column of region 0's
// filters. A group that asks for a preview shows its picture above its rows, and the page's notice
// text shows as a muted paragraph under the rows.
Item {
    id: groupPage

    property var regions: null
    property string pageTitle: ""
    property string footnote: ""
    property bool topBarLayout: false
    property real pageWidth: 0
    property real pageHeight: 0
    property Component rowComponent: null
    property Component footerComponent: Component { FilterColumn {} }
    // The page's notice paragraph (shown while not empty) and what screen readers say for it.
    property string noticeText: ""
    property string noticeLabel: noticeText

    signal groupStep(bool down)
    signal contentFocusRequested(bool forward)
    signal leave()
    signal rowActivated(string id, string value)

    // ---- focus state (the tabs read and write some of it)
    property int requestedGroup: 0
    property int groupFocusSerial: 0
    property bool contentActive: false
    property bool contentFocusPending: false
    property bool refocusPending: true

    // ---- the groups
    // Bumped whenever a slot comes or goes, so bindings over the slots see the new ones.
    property int slotGeneration: 0
    readonly property int regionCount: slots.count
    readonly property int firstGroup: {
        slotGeneration
        const first = slots.itemAt(0)
        return first && first.kind === "settings-group" ? 0 : 1
    }
    readonly property int currentGroup: Shared.saturate(Math.max(firstGroup, Math.min(requestedGroup, regionCount - 1)))
    readonly property Item currentSlot: {
        slotGeneration
        return regionCount > 0 ? slots.itemAt(currentGroup) : null
    }
    readonly property var currentRows: currentSlot ? currentSlot.entries : null
    readonly property string groupTitle: currentSlot ? currentSlot.title : ""
    readonly property string groupDescription: currentSlot ? currentSlot.description : ""
    readonly property bool groupPreview: currentSlot ? currentSlot.preview : false
    readonly property url groupImage: currentSlot ? currentSlot.image : ""
    // The footer's room: under the tabs down to 14 above the card's bottom.
    readonly property bool hasFooter: firstGroup === 1 && footerComponent !== null

    // ---- widths at the 900 and 1100 breakpoints
    readonly property bool narrow: pageWidth < 900
    readonly property bool medium: pageWidth < 1100
    readonly property real sidePadding: narrow ? 24 : 48
    readonly property real gap: narrow ? 16 : medium ? 24 : 32
    readonly property real cardWidth: narrow ? 180 : medium ? 232 : 272
    readonly property real cardInnerWidth: cardWidth - 28
    readonly property real layoutWidth: cardInnerWidth
    readonly property real titleWidth: cardWidth - 38
    readonly property real contentWidth: Math.min(scroller.width, 900)

    // Reached by the rows and by tests.
    readonly property alias pageKeys: pageKeys
    readonly property alias groupCard: groupCard
    readonly property alias contentPane: pane
    readonly property alias scroller: scroller
    readonly property alias rowsCard: rowsCard
    readonly property alias contentEntry: contentEntry
    readonly property alias contentExit: contentExit
    readonly property alias footer: footerLoader.item
    readonly property Item previewTile: previewLoader.item
    readonly property Item noticeItem: noticeLoader.item
    function slotAt(i) { return slots.itemAt(i) }

    width: pageWidth
    height: pageHeight
    implicitWidth: 2 * sidePadding + cardWidth + gap + 50
    implicitHeight: pageHeight

    // ---- operations

    function requestGroupFocus() { groupFocusSerial = Shared.nextCount(groupFocusSerial) }

    // Moves keyboard focus into the content side; the entry target then asks the host to focus a row.
    function focusContent() {
        contentFocusPending = true
        contentEntry.forceActiveFocus()
    }

    function selectGroup(index) {
        contentActive = false
        if (requestedGroup !== index) {
            requestedGroup = index
            requestGroupFocus()
        }
    }

    function moveGroup(index, delta) {
        requestedGroup = Shared.saturate(index + delta)
        requestGroupFocus()
    }

    function enterContent() {
        contentActive = true
        focusContent()
    }

    // A row's option was chosen: the content side stays active and the page keeps the keys.
    function activateRow(id, value) {
        contentActive = true
        pageKeys.forceActiveFocus()
        rowActivated(id, value)
    }

    // The content entry target gained focus: asked for by focusContent, or reached by tab
    // navigation, which sends focus back to the current tab.
    function contentEntered() {
        if (!contentFocusPending) {
            contentActive = false
            requestGroupFocus()
            return
        }
        contentFocusPending = false
        contentFocusRequested(true)
    }

    function contentExited() { contentFocusRequested(false) }

    function refocus() {
        refocusPending = false
        if (FocusState.keyboardActive && FocusState.zone === "nav")
            return
        if (contentActive)
            focusContent()
        else
            requestGroupFocus()
    }

    // Brings the shown focus rectangle into the pane with a margin of 24.
    function keepFocusVisible() {
        const origin = scroller.mapToItem(null, 0, 0)
        const fx = FocusState.shownX
        const fy = FocusState.shownY
        const fh = FocusState.shownHeight
        const vh = scroller.height
        const ch = scroller.contentHeight
        const vy = -scroller.contentY
        if (fx < origin.x)
            return
        let next = vy
        if (fy < origin.y + 24) {
            next = Math.min(origin.y + 24 - fy + vy, 0)
        } else if (fy + fh > origin.y + vh - 24) {
            next = Math.max(vy - (fy + fh - (origin.y + vh - 24)), vh - ch)
            if (isNaN(next))
                next = vh - ch
            // Content shorter than the pane stays at its top.
            next = Math.min(next, 0)
        } else {
            return
        }
        scroller.contentY = -next
    }

    onRegionsChanged: refocusPending = true
    onCurrentGroupChanged: scroller.contentY = 0

    Connections {
        target: FocusState
        function onZoneChanged() {
            if (FocusState.zone !== "content")
                return
            groupPage.contentActive = false
            groupPage.refocusPending = true
        }
        function onShownSerialChanged() { groupPage.keepFocusVisible() }
    }

    Timer {
        id: refocusTimer
        interval: 1
        repeat: true
        running: groupPage.refocusPending
        onTriggered: groupPage.refocus()
    }

    Item {
        id: pageKeys
        anchors.fill: parent
        activeFocusOnTab: true

        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Up:
            case Qt.Key_Down:
                FocusState.keyboardActive = true
                groupPage.groupStep(event.key === Qt.Key_Down)
                break
            case Qt.Key_Right:
                FocusState.keyboardActive = true
                groupPage.contentFocusRequested(true)
                break
            case Qt.Key_Left:
                FocusState.keyboardActive = true
                groupPage.contentActive = false
                groupPage.requestGroupFocus()
                break
            default:
                event.accepted = false
                return
            }
            event.accepted = true
        }

        MouseArea {
            // A click on the page's background gives it the keys.
            anchors.fill: parent
            onPressed: pageKeys.forceActiveFocus(Qt.MouseFocusReason)
        }

        Rectangle {
            id: groupCard
            x: groupPage.sidePadding
            y: 32
            width: groupPage.cardWidth
            height: Math.max(groupPage.pageHeight - 64, 0)
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 18

            Column {
                id: cardColumn
                width: parent.width
                topPadding: 22
                spacing: 4

                Item {
                    x: 14
                    width: groupPage.cardInnerWidth
                    height: titleColumn.implicitHeight

                    Column {
                        id: titleColumn
                        width: parent.width
                        bottomPadding: 22
                        spacing: 8

                        Text {
                            x: 10
                            width: groupPage.titleWidth
                            text: groupPage.pageTitle
                            textFormat: Text.PlainText
                            font.pixelSize: 26
                            font.weight: Font.ExtraBold
                            font.letterSpacing: -0.6
                            color: Theme.text
                            wrapMode: Text.NoWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }

                        Text {
                            x: 10
                            width: groupPage.titleWidth
                            text: "Settings"
                            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                            color: Theme.textMuted
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }

                Text {
                    x: 14
                    width: groupPage.cardInnerWidth
                    height: 26
                    text: "PREFERENCES"
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 1.4
                    color: Shared.withAlpha(Theme.textMuted, 0.7)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Repeater {
                    id: slots
                    model: groupPage.regions
                    delegate: SettingsGroupSlot { page: groupPage }
                    onItemAdded: groupPage.slotGeneration = Shared.nextCount(groupPage.slotGeneration)
                    onItemRemoved: groupPage.slotGeneration = Shared.nextCount(groupPage.slotGeneration)
                }
            }

            Loader {
                id: footerLoader
                // Under the tabs, down to 14 above the card's bottom, while region 0 is not a
                // settings group.
                x: 14
                y: cardColumn.y + cardColumn.height
                width: parent.width - 14
                height: Math.max(parent.height - y - 14, 0)
                active: groupPage.hasFooter
                sourceComponent: groupPage.footerComponent
                onLoaded: {
                    item.page = groupPage
                    item.region = Qt.binding(() => {
                        groupPage.slotGeneration
                        const first = slots.itemAt(0)
                        return first ? first.model : null
                    })
                }
            }
        }

        Item {
            id: pane
            x: groupPage.sidePadding + groupPage.cardWidth + groupPage.gap
            y: 32
            width: Math.max(groupPage.pageWidth - 2 * groupPage.sidePadding - groupPage.cardWidth - groupPage.gap, 50)
            height: Math.max(groupPage.pageHeight - 64, 0)

            Item {
                id: contentEntry
                x: pane.width / 2
                y: pane.height / 2
                width: 0
                height: 0
                activeFocusOnTab: true
                // Focus changes made while focus is changing go astray: react on the next turn.
                onActiveFocusChanged: if (activeFocus && !FocusState.holdRect) Later.call(groupPage, groupPage.contentEntered)
            }

            Flickable {
                id: scroller
                width: pane.width
                height: pane.height
                clip: true
                contentWidth: width
                contentHeight: contentColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: contentColumn
                    width: groupPage.contentWidth
                    bottomPadding: 48
                    spacing: 28

                    Column {
                        id: header
                        width: groupPage.contentWidth
                        topPadding: 6
                        spacing: 6

                        Text {
                            width: groupPage.contentWidth
                            text: groupPage.groupTitle
                            textFormat: Text.PlainText
                            font.pixelSize: 34
                            font.weight: Font.ExtraBold
                            font.letterSpacing: -0.8
                            color: Theme.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }

                        Text {
                            width: groupPage.contentWidth
                            text: groupPage.groupDescription
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: Theme.textMuted
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    Column {
                        id: body
                        width: groupPage.contentWidth
                        spacing: 10

                        Loader {
                            id: previewLoader
                            active: groupPage.groupPreview
                            visible: active
                            sourceComponent: PreviewTile {
                                objectName: "previewTile"
                                image: groupPage.groupImage
                                title: groupPage.groupTitle
                                availableWidth: groupPage.contentWidth
                            }
                        }

                        Rectangle {
                            id: rowsCard
                            width: groupPage.contentWidth
                            height: rowsColumn.implicitHeight
                            color: Theme.surface
                            border.width: 1
                            border.color: "#14FFFFFF"
                            radius: 18

                            Column {
                                id: rowsColumn
                                width: parent.width
                                topPadding: 6
                                bottomPadding: 6

                                Repeater {
                                    model: groupPage.rowComponent ? groupPage.currentRows : null
                                    delegate: Loader {
                                        required property int index
                                        required property var model
                                        width: rowsColumn.width
                                        sourceComponent: groupPage.rowComponent
                                        onLoaded: {
                                            item.page = groupPage
                                            item.entry = Qt.binding(() => model)
                                            item.entryIndex = Qt.binding(() => index)
                                        }
                                    }
                                }
                            }
                        }

                        Loader {
                            active: groupPage.footnote !== ""
                            visible: active
                            width: groupPage.contentWidth
                            sourceComponent: Text {
                                objectName: "footnote"
                                width: groupPage.contentWidth
                                text: groupPage.footnote
                                textFormat: Text.PlainText
                                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                                color: Theme.textMuted
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    Loader {
                        id: noticeLoader
                        active: groupPage.noticeText !== ""
                        visible: active
                        width: groupPage.contentWidth
                        sourceComponent: PageNoticeText {
                            objectName: "pageNotice"
                            columnWidth: groupPage.contentWidth
                            text: groupPage.noticeText
                            label: groupPage.noticeLabel
                        }
                    }
                }
            }
            PageScrollBar { flickable: scroller }

            Item {
                id: contentExit
                x: pane.width / 2
                y: pane.height / 2
                width: 0
                height: 0
                activeFocusOnTab: true
                onActiveFocusChanged: if (activeFocus && !FocusState.holdRect) Later.call(groupPage, groupPage.contentExited)
            }
        }
    }
}
