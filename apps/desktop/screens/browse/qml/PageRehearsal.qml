import QtQuick
import Nortavine

// For you's pieces drawn once, unseen, while the page's skeleton waits for its data: a hero banner,
// a row with its menu and two cards without pictures, with every letter, digit and sign a page's
// titles usually hold in each of their faces. The process's first page then finds its fonts loaded,
// its glyphs rendered, its pieces' code warmed and the renderer's shaders compiled instead of
// paying for them in its first frame.
//
// The host puts it under the skeleton, which is opaque, and it is cut to a single pixel there: none
// of it is ever seen. It takes no input and no focus (its row answers to a focus zone that does not
// exist, its banner to no region), asks for no picture and tells the host nothing.
Item {
    id: rehearsal

    width: 1
    height: 1
    clip: true
    enabled: false
    Accessible.ignored: true

    readonly property string sample: "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;'\"!?&-()/·"

    HeroBanner {
        width: 1280
        height: 600
        followsPreview: false
        region: ({ hero: { title: rehearsal.sample, overview: rehearsal.sample, meta: rehearsal.sample,
                           imdbRating: "7.5" } })
    }

    ContentRow {
        width: 1280
        focusZone: "rehearsal"
        forwardToHost: false
        region: ({ title: rehearsal.sample, regionId: "rehearsal", cards: cards })
    }

    ListModel {
        id: cards
        ListElement { title: "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"; subtitle: "0123456789 .,:;'\"!?&-()/·" }
        ListElement { title: "abcdefghijklmnopqrstuvwxyz 0123456789"; subtitle: "ABCDEFGHIJKLMNOPQRSTUVWXYZ" }
    }
}
