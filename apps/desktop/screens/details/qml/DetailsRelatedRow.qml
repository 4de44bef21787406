import QtQuick
import Nortavine

// "More like this": the browse pages' content row over the record's related titles, its cards at
// focus positions ("details", 3, 0, card). Activating a card opens that title; its menu (the Menu
// key, a held select, a right click) is that title's menu; the row's own menu is not offered here.
ContentRow {
    id: related
    property Item view: null

    objectName: "relatedRow"
    title: "More like this"
    cards: view && view.details && view.details.related ? view.details.related : null
    focusZone: "details"
    focusGroup: 3
    focusRow: 0
    forwardToHost: false
    showMenu: false

    onCardActivated: (index) => { if (view) view.openRelated(index) }
    onCardMenu: (index) => { if (view) view.openRelatedMenu(index) }
}
