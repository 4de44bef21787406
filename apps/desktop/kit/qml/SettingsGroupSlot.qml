import QtQuick
import Nortavine

// One place in the settings group page's list, for one row of its regions: it holds a
// SettingsGroupTab while the row is a "settings-group" row and is empty (0 high) otherwise. It hands
// the tab's requests to the page; they do nothing once the page is gone.
Item {
    id: slot

    required property int index
    // The row of the page's regions (a PageRegionData record).
    required property var model
    property var page: null

    readonly property string kind: asText(model ? model.kind : undefined)
    readonly property string title: asText(model ? model.title : undefined)
    readonly property string description: asText(model ? model.description : undefined)
    readonly property string icon: asText(model ? model.icon : undefined)
    readonly property string regionId: asText(model ? model.regionId : undefined)
    // The group's preview picture: shown while the group asks for one (`hasPreview`), from its
    // `image` (empty until the picture has landed).
    readonly property bool preview: !!(model && model.hasPreview)
    readonly property url image: model && model.image !== undefined && model.image !== null ? model.image : ""
    readonly property var entries: model && model.settingsEntries !== undefined ? model.settingsEntries : null
    readonly property bool showsTab: kind === "settings-group"
    readonly property alias tab: loader.item

    function asText(value) { return value === undefined || value === null ? "" : String(value) }

    x: 14
    width: page ? page.layoutWidth : 244
    height: showsTab ? 48 : 0
    implicitHeight: height

    // The page's focus serial reaches the tab by assignment, not by a binding: taking focus may
    // select the group, which bumps the serial again while the first change is delivered. Only
    // changes count, so a new tab starts from 0 and does not take focus by being created.
    Connections {
        target: slot.page
        enabled: slot.tab !== null
        function onGroupFocusSerialChanged() { slot.tab.focusRequest = slot.page.groupFocusSerial }
    }

    Loader {
        id: loader
        active: slot.showsTab
        sourceComponent: SettingsGroupTab {
            index: slot.index
            group: ({ icon: slot.icon, regionId: slot.regionId, title: slot.title })
            isFirst: slot.page !== null && slot.index === slot.page.firstGroup
            isLast: slot.page !== null && slot.page.regionCount > 0 && slot.index === slot.page.regionCount - 1
            passesDownAtEnd: slot.page !== null && slot.page.hasFooter
            isCurrent: slot.page !== null && slot.index === slot.page.currentGroup
            topBarLayout: slot.page ? slot.page.topBarLayout : false
            layoutWidth: slot.width

            onSelect: if (slot.page) slot.page.selectGroup(slot.index)
            onMove: delta => { if (slot.page) slot.page.moveGroup(slot.index, delta) }
            onEnter: if (slot.page) slot.page.enterContent()
            onLeave: if (slot.page) slot.page.leave()
        }
    }
}
