import QtQuick
import Nortavine

// For you's pieces made once, never shown, while the page's skeleton waits for its data: a hero
// banner, a row with its menu and two cards without pictures. The faces that carry most of a page's
// own words (the cards' titles, the rows' titles, the overview and the captions) are given the
// letters and digits those words are written in; the others, the few signs they show. The process's
// first page then finds its fonts loaded, its words' shaping warmed and its pieces' code run once,
// instead of paying for all of it in its first frame.
//
// It is hidden (nothing of it is drawn), takes no input and no focus (its row answers to a focus
// zone that does not exist, its banner to no region), asks for no picture and tells the host
// nothing.
Item {
    id: rehearsal

    visible: false
    enabled: false
    Accessible.ignored: true

    readonly property string letters: "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"
    readonly property string digits: "0123456789 .,:'-&·"

    HeroBanner {
        width: 1280
        height: 600
        followsPreview: false
        region: ({ hero: { title: "Title", overview: rehearsal.letters + " " + rehearsal.digits, meta: rehearsal.digits,
                           imdbRating: "7.5" } })
    }

    ContentRow {
        width: 1280
        focusZone: "rehearsal"
        forwardToHost: false
        region: ({ title: rehearsal.letters, regionId: "rehearsal", cards: cards })
    }

    ListModel {
        id: cards
        ListElement { title: "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"; subtitle: "0123456789 .,:'-&·" }
        ListElement { title: "abcdefghijklmnopqrstuvwxyz 0123456789 .,:'-&"; subtitle: "Movie" }
    }
}
