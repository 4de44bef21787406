import QtQuick
import Nortavine

// The page slot of pages made of settings groups: the settings-styled page filled with the host's
// regions (all of them, a leading "filters" region included), title, second text (as the page's
// notice) and navigation layout, each setting shown as a SettingsGroupSection (its choices as a
// grid of pills). Its requests go to the host unchanged: a chosen option or filter as
// choosePageOption(id, value), Up and Down as focusNextFrame(down), the content side's focus steps
// as settingsFocusRequest(forward) and leaving as focusNavigation().
Item {
    id: slot

    property Item host: null

    readonly property alias page: page

    SettingsGroupPage {
        id: page
        regions: slot.host ? slot.host.pageRegions : null
        pageTitle: slot.host && slot.host.pageTitle ? String(slot.host.pageTitle) : ""
        noticeText: slot.host && slot.host.pageSubtitle ? String(slot.host.pageSubtitle) : ""
        topBarLayout: slot.host ? !!slot.host.topBarLayout : false
        pageWidth: slot.width
        pageHeight: slot.height
        rowComponent: Component { SettingsGroupSection {} }

        onRowActivated: (id, value) => { if (slot.host) slot.host.choosePageOption(id, value) }
        onGroupStep: down => { if (slot.host) slot.host.focusNextFrame(down) }
        onContentFocusRequested: forward => { if (slot.host) slot.host.settingsFocusRequest(forward) }
        onLeave: if (slot.host) slot.host.focusNavigation()
    }
}
