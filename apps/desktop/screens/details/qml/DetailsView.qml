import QtQuick
import QtQuick.Controls
import Nortavine

// A title's details page: the error panel, the loading indicator or the page (header with the
// backdrop, title, ratings, genres, overview and action buttons; then Episodes, the cast and
// "More like this"). It raises its callbacks by the root window's names and never edits the
// record.
//
// The page is one vertical Flickable: the header (DetailsLayout.headerHeight high), then the
// sections column (40 apart) and 64 below it. It follows the shown focus rectangle at once, with
// no animation (DetailsLayout.pageScroll), and returns to its top whenever the keys are in the
// navigation or the action row (DetailsLayout.atTop). The page is hidden, not destroyed, while an
// error or the loading indicator shows, so it keeps its offset.
Item {
    id: detailsView

    // The record (`detailsData`: texts, images and the persistent list models), the error text
    // and the loading flag, bound by the root window.
    property var details: ({})
    property string errorText: ""
    // The error page's button besides Back, when the failure has a way on ("" for none).
    property string wayOnLabel: ""
    property bool detailsLoading: false

    readonly property bool contentReady: !detailsLoading && errorText === ""
    readonly property real contentWidth: width
    readonly property real infoWidth: DetailsLayout.infoWidth(width)
    readonly property real headerHeight: DetailsLayout.headerHeight(height)

    readonly property string playLabel: field("playLabel")
    readonly property string libraryWord: field("libraryWord")
    readonly property bool hasPlay: playLabel !== ""
    readonly property bool isSeries: !!details && !!details.isSeries
    readonly property int relatedCount: details && details.related && details.related.count !== undefined
                                        ? details.related.count : 0
    // The action row's focus numbers: Play 0, the library button next when it is a stop, then the
    // trailers.
    readonly property var actionColumns: DetailsLayout.actionColumns(hasPlay, libraryWord)
    readonly property int libraryColumn: actionColumns.library
    readonly property bool libraryStop: actionColumns.libraryStop
    readonly property int trailerFocusBase: actionColumns.trailerBase

    readonly property bool atTop: DetailsLayout.atTop(FocusState.keyboardActive, FocusState.zone, FocusState.focusGroup)

    readonly property alias page: page
    readonly property alias header: header
    readonly property alias sections: sections

    signal goBack()
    signal openWayOn()
    signal playItem()
    signal playTrailer(int index)
    signal toggleLibrary()
    signal selectSeason(int index)
    signal playEpisode(int position)
    signal openEpisodeMenu(int position)
    signal openRelated(int index)
    signal openRelatedMenu(int index)

    function field(name) {
        return details && details[name] !== undefined && details[name] !== null ? String(details[name]) : ""
    }

    // Brings the shown focus rectangle into the page's detailsView.
    function follow() {
        if (FocusState.zone !== "details") return
        if (atTop) {
            page.contentY = 0
            return
        }
        const top = page.mapToItem(null, 0, 0).y
        const target = DetailsLayout.pageScroll(page.contentY, top, page.height, page.contentHeight,
                                                FocusState.shownY, FocusState.shownHeight)
        if (target !== undefined) page.contentY = target
    }
    onAtTopChanged: if (atTop) page.contentY = 0
    Connections {
        target: FocusState
        function onShownSerialChanged() { detailsView.follow() }
    }

    Component {
        id: castBlock
        DetailsCastBlock {
            view: detailsView
            width: Math.max(detailsView.width - 48, 0)
        }
    }

    Loader {
        id: errorSlot
        objectName: "errorPanel"
        active: detailsView.errorText !== ""
        anchors.fill: parent
        sourceComponent: DetailsErrorPanel { view: detailsView }
    }

    Loader {
        id: loadingSlot
        objectName: "loadingIndicator"
        active: detailsView.detailsLoading && detailsView.errorText === ""
        anchors.fill: parent
        sourceComponent: LoadingPage { color: "#00000000" }
    }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        visible: detailsView.contentReady
        contentWidth: width
        contentHeight: column.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { objectName: "scrollBar"; policy: ScrollBar.AsNeeded }

        Item {
            id: column
            objectName: "contentColumn"
            width: page.width
            height: header.height + sections.height + 64

            DetailsHeader {
                id: header
                objectName: "header"
                view: detailsView
                width: column.width
                height: detailsView.headerHeight
            }

            // The sections, 40 apart: a movie's cast; or a series' Episodes and then its cast; then
            // "More like this" while there are related titles. A cast with nothing to show keeps
            // its place (no height, the spacing stays).
            Item {
                id: sections
                objectName: "sections"
                y: header.height
                width: column.width
                readonly property real castBottom: detailsView.isSeries ? seriesCast.y + seriesCast.height : movieCast.height
                height: relatedSlot.active ? relatedSlot.y + relatedSlot.height : castBottom

                Loader {
                    id: movieCast
                    objectName: "movieCast"
                    active: !detailsView.isSeries
                    visible: active
                    x: 48
                    width: Math.max(column.width - 48, 0)
                    height: item ? item.implicitHeight : 0
                    sourceComponent: castBlock
                }

                Loader {
                    id: episodesSlot
                    objectName: "episodesSlot"
                    active: detailsView.isSeries
                    visible: active
                    x: 48
                    width: Math.max(column.width - 48, 0)
                    height: item ? item.implicitHeight : 0
                    sourceComponent: EpisodesSection {
                        view: detailsView
                        details: detailsView.details
                        width: Math.max(column.width - 48, 0)
                    }
                }
                Loader {
                    id: seriesCast
                    objectName: "seriesCast"
                    active: detailsView.isSeries
                    visible: active
                    x: 48
                    y: episodesSlot.height + 40
                    width: Math.max(column.width - 48, 0)
                    height: item ? item.implicitHeight : 0
                    sourceComponent: castBlock
                }

                Loader {
                    id: relatedSlot
                    objectName: "relatedSlot"
                    active: detailsView.relatedCount > 0
                    visible: active
                    x: 48
                    y: sections.castBottom + 40
                    width: Math.max(column.width - 48, 0)
                    height: item ? item.implicitHeight : 0
                    sourceComponent: DetailsRelatedRow {
                        view: detailsView
                        width: Math.max(column.width - 48, 0)
                    }
                }
            }
        }
    }
}
