import QtQuick
import Nortavine

// The Live TV guide page (placeholder layout until the page's own lands): the preview pane over
// the category column and the guide grid. The page host binds the inputs and handles the seven
// requests; the pieces read the page and raise its requests themselves.
Item {
    id: page
    objectName: "guidePage"

    // ---- inputs, bound by the page host
    property var region: ({})
    property bool loadingMore: false
    property bool previewPlaying: false
    property int previewChannel: -1
    property string previewStatus: ""

    // ---- the selection: the row and cell the preview pane describes
    property int selectedChannel: 0
    property int selectedProgramme: 0

    function countOf(list) {
        return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
    }
    function rowOf(list, row) {
        if (!list || row < 0 || row >= countOf(list)) return ({})
        return list.get !== undefined ? list.get(row) : list[row]
    }
    readonly property var channels: region && region.channels ? region.channels : null
    readonly property var categories: region && region.categories ? region.categories : null
    readonly property var selectedChannelData: rowOf(channels, selectedChannel)
    readonly property var selectedProgrammeData: rowOf(selectedChannelData ? selectedChannelData.programmes : null, selectedProgramme)
    // The guide grid's width: the minute axis is (gridWidth − 258) / 240 px a minute.
    readonly property real gridWidth: Math.max(width - 2 * 48 - 210 - 24, 0)

    // ---- requests, handled by the page host
    signal watch(int channel, int programme)
    signal watchFromStart(int channel, int programme)
    signal toggleFavourite(int channel)
    signal selectCategory(string id)
    signal stepTime(string value)
    signal searchChannels(string text)
    signal loadMore()

    function select(channel, programme) {
        selectedChannel = channel
        selectedProgramme = programme
    }
    // Run by the page host once the inputs are bound.
    function start() {}

    GuidePreviewPane {
        id: previewPane
        page: page
        x: 48
        y: 24
        width: Math.max(page.width - 2 * 48, 0)
        height: 236
    }

    GuideCategoryColumn {
        id: categoryColumn
        page: page
        x: 48
        y: previewPane.y + previewPane.height + 24
        width: 210
        height: Math.max(page.height - y - 24, 0)
    }

    Item {
        id: grid
        x: categoryColumn.x + categoryColumn.width + 24
        y: categoryColumn.y
        width: page.gridWidth
        height: categoryColumn.height

        GuideTimeBar { id: timeBar; page: page; width: grid.width; height: 32 }
        GuideNoticeLine { id: notice; page: page; y: timeBar.height + 8; width: grid.width }
        GuideChannelList {
            page: page
            y: notice.y + (notice.visible ? notice.height + 8 : 0)
            width: grid.width
            height: Math.max(grid.height - y, 0)
        }
    }
}
