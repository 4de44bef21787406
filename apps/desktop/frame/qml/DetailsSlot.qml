import QtQuick
import Nortavine

// The window's slot for the details view of a title: bound to the window's properties, its requests
// passed on as the window's signals. The window loads it by its address when the slot is first
// wanted, so neither this file nor what it uses is read before then.
DetailsView {
    required property Shell shell

    width: shell.contentWidth
    height: shell.contentHeight
    details: shell.detailsData
    errorText: shell.detailsMessage
    wayOnLabel: shell.detailsWayOn
    detailsLoading: shell.detailsLoading

    onGoBack: shell.goBack()
    onOpenWayOn: shell.openDetailsWayOn()
    onPlayItem: shell.playItem()
    onPlayTrailer: (index) => shell.playTrailer(index)
    onToggleLibrary: shell.toggleLibrary()
    onSelectSeason: (index) => shell.selectSeason(index)
    onPlayEpisode: (position) => shell.playEpisode(position)
    onOpenEpisodeMenu: (position) => shell.openEpisodeMenu(position)
    onOpenRelated: (index) => shell.openRelated(index)
    onOpenRelatedMenu: (index) => shell.openRelatedMenu(index)
}
