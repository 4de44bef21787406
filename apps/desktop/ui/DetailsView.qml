import QtQuick
import Nortavine

// A title's details page: the error panel, the loading indicator or the page (header with the
// backdrop, title, ratings, genres, overview and action buttons; then Episodes, the cast and
// "More like this"). It raises its callbacks by the root window's names and never edits the
// record.
Item {
    id: view

    // The record (`detailsData`: texts, images and the persistent list models), the error text
    // and the loading flag, bound by the root window.
    property var details: ({})
    property string errorText: ""
    property bool detailsLoading: false

    readonly property bool contentReady: !detailsLoading && errorText === ""
    readonly property real contentWidth: width
    readonly property real infoWidth: Math.min(width - 96, 720)
    readonly property int libraryColumn: details && details.playLabel ? 1 : 0
    readonly property int trailerFocusBase: details && details.libraryWord !== "unavailable" && details.libraryWord !== "signed-out"
                                            ? libraryColumn + 1 : libraryColumn

    signal goBack()
    signal playItem()
    signal playTrailer(int index)
    signal toggleLibrary()
    signal selectSeason(int index)
    signal playEpisode(int position)
    signal openEpisodeMenu(int position)
    signal openRelated(int index)
}
